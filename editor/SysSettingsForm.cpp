/*
 * A modal tool window for choosing the clip area's font family and size against a live preview.
 * When the program shows it, FormShow loads the desk's current clip font into the boxes and the
 * preview. Changing the boxes alters only the preview. On OK the size typed is checked, then the
 * preview's font and text colour are handed to the desk.
 */
#include "SysSettingsForm.h"

#include "SettingsFrame.h"

#include "packeditor.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TSysSettingWin::TSysSettingWin(TBinderDesk *desk)
    : QDialog(desk, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_desk(desk)
{
    setObjectName(QStringLiteral("SysSettingWin"));
    setWindowTitle(QStringLiteral("系统设置"));
    setModal(true);
    // The warning box uses plain text, so the size the user typed is shown as written.
    showMessage = [this](const QString &text) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    };

    glTreeView1 = new QTreeWidget;
    glTreeView1->setObjectName(QStringLiteral("glTreeView1"));
    glTreeView1->setHeaderHidden(true);
    glTreeView1->setRootIsDecorated(false);
    glTreeView1->setFixedWidth(110);
    glTreeView1->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("剪贴区字体")}));

    ClipFontPage = new QWidget;
    ClipFontPage->setObjectName(QStringLiteral("ClipFontPage"));
    Fontlist = new QComboBox;
    Fontlist->setObjectName(QStringLiteral("Fontlist"));
    Fontlist->addItems(QFontDatabase::families());
    FontSizeList = new QComboBox;
    FontSizeList->setObjectName(QStringLiteral("FontSizeList"));
    FontSizeList->setEditable(true);
    // NoInsert keeps typed sizes out of the list.
    FontSizeList->setInsertPolicy(QComboBox::NoInsert);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20})
        FontSizeList->addItem(QString::number(size));
    FontPreviewMemo = new QPlainTextEdit(QStringLiteral("剪贴区字体预览"));
    FontPreviewMemo->setObjectName(QStringLiteral("FontPreviewMemo"));
    {
        auto *box = new QVBoxLayout(ClipFontPage);
        auto *caption = new QLabel(QStringLiteral("设置剪贴区字体"));
        QFont bold = caption->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() + 2);
        caption->setFont(bold);
        box->addWidget(caption);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("剪贴区字体名称"), Fontlist);
        form->addRow(QStringLiteral("剪贴区字体大小"), FontSizeList);
        box->addLayout(form);
        box->addWidget(FontPreviewMemo, 1);
    }

    SettingPages = new QStackedWidget;
    SettingPages->setObjectName(QStringLiteral("SettingPages"));
    SettingPages->addWidget(ClipFontPage);

    const SettingsButtons buttons = BuildSettingsFrame(this, glTreeView1, SettingPages);
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    HelpButton = buttons.help;
    connect(OkButton, &QPushButton::clicked, this, &TSysSettingWin::RzDialogButtons1ClickOk);

    connect(Fontlist, &QComboBox::currentIndexChanged, this, &TSysSettingWin::FontlistChange);
    connect(FontSizeList, &QComboBox::editTextChanged, this, &TSysSettingWin::FontSizeListChange);
    resize(480, 320);
}

void TSysSettingWin::showEvent(QShowEvent *event)
{
    // Only a show started by the program reloads the values. A show sent by the window system, as
    // after minimizing, keeps what the user has chosen so far.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSysSettingWin::FormShow()
{
    const IniFont clip = m_desk->clipFont();
    // Selecting must not touch the preview: it takes the clip font below.
    const QSignalBlocker blockNames(Fontlist);
    const QSignalBlocker blockSizes(FontSizeList);
    // A family that is not in the list gives index -1, which leaves no family selected.
    Fontlist->setCurrentIndex(Fontlist->findText(clip.font.family(), Qt::MatchFixedString));
    const int size = clip.font.pointSize();
    // A font set in pixels reports a point size of -1; it and sizes missing from the list leave
    // the size box empty.
    const int sizeIndex = size > 0 ? FontSizeList->findText(QString::number(size)) : -1;
    FontSizeList->setCurrentIndex(sizeIndex);
    if (sizeIndex < 0)
        FontSizeList->setEditText(QString());
    FontPreviewMemo->setFont(clip.font);
    QPalette palette = FontPreviewMemo->palette();
    palette.setColor(QPalette::Text, clip.color);
    FontPreviewMemo->setPalette(palette);
}

void TSysSettingWin::FontlistChange()
{
    // A cleared family selection leaves the preview's family as it was.
    if (Fontlist->currentIndex() < 0)
        return;
    QFont font = FontPreviewMemo->font();
    font.setFamily(Fontlist->currentText());
    FontPreviewMemo->setFont(font);
}

void TSysSettingWin::FontSizeListChange()
{
    bool ok = false;
    // While the user types, partial or out-of-range sizes are skipped, and the preview keeps its
    // last usable size.
    const int size = FontSizeList->currentText().trimmed().toInt(&ok);
    if (!ok || size < TBinderDesk::MinClipFontSize || size > TBinderDesk::MaxClipFontSize)
        return;
    QFont font = FontPreviewMemo->font();
    font.setPointSize(size);
    FontPreviewMemo->setFont(font);
}

bool TSysSettingWin::RzDialogButtons1ClickOk()
{
    // An empty size box keeps the size; anything typed must be a size the
    // clip box stays usable at.
    const QString typed = FontSizeList->currentText().trimmed();
    // An empty box is accepted and the preview keeps the size it was given.
    bool ok = typed.isEmpty();
    if (!ok) {
        const int size = typed.toInt(&ok);
        ok = ok && size >= TBinderDesk::MinClipFontSize && size <= TBinderDesk::MaxClipFontSize;
    }
    // On a bad size the box is focused with its text selected, the message is shown, and the
    // window stays open.
    if (!ok) {
        FontSizeList->setFocus();
        FontSizeList->lineEdit()->selectAll();
        showMessage(QStringLiteral("剪贴区字体大小“%1”不能用：请选择或输入%2到%3之间的整数。")
                        .arg(typed)
                        .arg(TBinderDesk::MinClipFontSize)
                        .arg(TBinderDesk::MaxClipFontSize));
        return false;
    }
    // The colour comes from the preview's palette, which FormShow set from the clip font, so it
    // passes through unchanged.
    m_desk->setClipFont({FontPreviewMemo->font(), FontPreviewMemo->palette().color(QPalette::Text)});
    accept();
    return true;
}
