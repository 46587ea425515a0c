/*
 * Reads and writes the assistant's size, speak-aloud flag and balloon font in the program's
 * settings file, and offers them in a small dialog. The dialog loads the stored values when it is
 * built, options() gathers what the controls hold at that moment, and accept() saves them, closing
 * the window only when the save succeeds. The size is held to 50–200 percent both when it is read
 * and by the spin box range, so the two paths always agree.
 */
#include "AgentOptions.h"

#include "IniFileIO.h"
#include "ProgramDir.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>

namespace {

const QString Section = QStringLiteral("AgentOptions");
const QString FontSection = QStringLiteral("AgentBalloon");
// The one size range shared by read() and the size spin box, so a hand-edited value of 30 is read
// back as 50 and shown as 50.
constexpr int MinSize = 50;
constexpr int MaxSize = 200;

} // namespace

AgentOptions AgentOptions::read(const QString &appDir)
{
    const IniFile ini(ProgramDir::cookbookIni(appDir));
    AgentOptions o;
    // A missing key gives 100; an out-of-range value is pulled to the nearer end, e.g. 250 becomes
    // 200.
    o.sizePercent = qBound(MinSize, ini.readInteger(Section, QStringLiteral("Size"), 100), MaxSize);
    o.speakAloud = ini.readBool(Section, QStringLiteral("SpeakAloud"), false);
    o.balloonFont = ReadIniFont(ini, FontSection).font;
    return o;
}

bool AgentOptions::write(const QString &appDir) const
{
    IniFile ini(ProgramDir::cookbookIni(appDir));
    ini.writeInteger(Section, QStringLiteral("Size"), sizePercent);
    ini.writeBool(Section, QStringLiteral("SpeakAloud"), speakAloud);
    // The stored font record is read first and only its font is replaced, so whatever else the
    // record holds is written back unchanged.
    IniFont f = ReadIniFont(ini, FontSection);
    f.font = balloonFont;
    WriteIniFont(ini, FontSection, f);
    // Nothing reaches the disk before save(); its result is what accept() checks.
    return ini.save();
}

TAgentOptionsForm::TAgentOptionsForm(const QString &appDir, QWidget *parent)
    : QDialog(parent)
    , m_appDir(appDir)
{
    setObjectName(QStringLiteral("AgentOptionsForm"));
    setWindowTitle(QStringLiteral("高级角色选项"));
    const AgentOptions o = AgentOptions::read(appDir);

    SizeEdit = new QSpinBox(this);
    SizeEdit->setRange(MinSize, MaxSize);
    SizeEdit->setSingleStep(10);
    SizeEdit->setSuffix(QStringLiteral(" %"));
    SizeEdit->setValue(o.sizePercent);

    FontBox = new QFontComboBox(this);
    FontBox->setCurrentFont(o.balloonFont);
    FontSizeEdit = new QSpinBox(this);
    FontSizeEdit->setRange(6, 36);
    // A font set in pixels reports a point size of -1, so 10 points is used then.
    FontSizeEdit->setValue(o.balloonFont.pointSize() > 0 ? o.balloonFont.pointSize() : 10);

    SpeakBox = new QCheckBox(QStringLiteral("说话时同时读出声音"), this);
    SpeakBox->setChecked(o.speakAloud);

    // Our own words: Qt's would be English where its translation is missing.
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("角色大小："), SizeEdit);
    form->addRow(QStringLiteral("对话框字体："), FontBox);
    form->addRow(QStringLiteral("字号："), FontSizeEdit);
    form->addRow(SpeakBox);
    form->addRow(buttons);
}

AgentOptions TAgentOptionsForm::options() const
{
    AgentOptions o;
    o.sizePercent = SizeEdit->value();
    o.balloonFont = FontBox->currentFont();
    // The point size comes from its own spin box and replaces whatever size the chosen family
    // carried.
    o.balloonFont.setPointSize(FontSizeEdit->value());
    o.speakAloud = SpeakBox->isChecked();
    return o;
}

void TAgentOptionsForm::accept()
{
    // On a failed save the dialog stays open with the user's choices intact, so they can try again
    // or cancel.
    if (!options().write(m_appDir)) {
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("无法保存角色选项：写不进设置文件 %1，请检查程序文件夹是否可写。")
                            .arg(ProgramDir::cookbookIni(m_appDir)),
                        QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText); // the path may hold anything
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    QDialog::accept();
}
