/*
 * A modal dialog that edits a recipe package's header: its title, author, language and
 * introduction, and the default values every new recipe starts with. Its two pages sit in a stack
 * next to a tree of page names, and BuildSettingsFrame assembles both into the window with OK,
 * Cancel and Help buttons. Each show that the program asks for copies the document's values into
 * the widgets. OK collects them, checks them through the document module, and either writes them
 * back and closes the dialog, or points the user at the faulty field and keeps the dialog open.
 */
#include "PackConfigWin.h"

#include "EditorWidgets.h"
#include "SettingsFrame.h"

#include "packdata.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The caption and comment at the top of a settings page.
QWidget *pageHeader(const QString &caption, const QString &comment)
{
    auto *header = new QWidget;
    auto *box = new QVBoxLayout(header);
    // The bottom margin of 6 keeps the caption apart from the page content below it.
    box->setContentsMargins(0, 0, 0, 6);
    auto *title = new QLabel(caption);
    QFont bold = title->font();
    bold.setBold(true);
    // The caption is 2 points larger than the label's default font.
    bold.setPointSizeF(bold.pointSizeF() + 2);
    title->setFont(bold);
    box->addWidget(title);
    // An empty comment adds no second label, so the header is then only the caption.
    if (!comment.isEmpty())
        box->addWidget(new QLabel(comment));
    return header;
}

QComboBox *lookupCombo(const char *name, const QStringList &items)
{
    auto *combo = new EditorWidgets::CategoryCombo(name);
    // The items are appended in list order. The document's value is put in later by FormShow,
    // through setEditText.
    combo->addItems(items);
    return combo;
}

QString fromCrLf(QString text)
{
    // CR LF is replaced before a lone CR, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// Builds the widgets only and leaves them empty. They are filled from the document by FormShow, on
// show.
TpackConfigForm::TpackConfigForm(TPackageDataModule *document, const QString &programDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_doc(document)
{
    setObjectName(QStringLiteral("packConfigForm"));
    setWindowTitle(QStringLiteral("菜谱包设置"));
    setModal(true);
    // Plain-text format keeps a message that contains '<' from being read as rich text.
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
    glTreeView1->setFixedWidth(120);
    // The order of these entries must match the order of the pages added to SettingPages. The OK
    // handler uses one index for both.
    glTreeView1->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("菜谱包信息")}));
    glTreeView1->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("选项缺省值")}));

    // Page 1: what the package says about itself.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    EdtTitle = new QLineEdit;
    EdtTitle->setObjectName(QStringLiteral("EdtTitle"));
    EdtArthor = new QLineEdit;
    EdtArthor->setObjectName(QStringLiteral("EdtArthor"));
    EditorWidgets::selectBlankOnEntry(EdtArthor);
    EdtLang = new QLineEdit;
    EdtLang->setObjectName(QStringLiteral("EdtLang"));
    // Shown only: a save writes its own fixed language text.
    EdtLang->setReadOnly(true);
    IntroMemo = new QPlainTextEdit;
    IntroMemo->setObjectName(QStringLiteral("IntroMemo"));
    {
        auto *box = new QVBoxLayout(TabSheet1);
        box->addWidget(pageHeader(QStringLiteral("菜谱包信息"), QStringLiteral("包含在菜谱包中的一些信息。")));
        box->addWidget(new QLabel(QStringLiteral("菜谱包标题")));
        box->addWidget(EdtTitle);
        auto *row = new QGridLayout;
        row->addWidget(new QLabel(QStringLiteral("作者")), 0, 0);
        row->addWidget(new QLabel(QStringLiteral("语言")), 0, 1);
        row->addWidget(EdtArthor, 1, 0);
        row->addWidget(EdtLang, 1, 1);
        box->addLayout(row);
        box->addWidget(new QLabel(QStringLiteral("简介")));
        // Stretch factor 1 gives the introduction box all the spare height of the page.
        box->addWidget(IntroMemo, 1);
    }

    // Page 2: the values every new recipe starts with.
    const SelectionLists lists = SelectionLists::load(programDir);
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    DBLookupStyle = lookupCombo("DBLookupStyle", lists.style);
    DBLookupCtype = lookupCombo("DBLookupCtype", lists.ctype);
    DBLookupStype = lookupCombo("DBLookupStype", lists.stype);
    DBLookupSeason = lookupCombo("DBLookupSeason", lists.season);
    DBLookupTaste = lookupCombo("DBLookupTaste", lists.taste);
    DBLookupTime = lookupCombo("DBLookupTime", lists.time);
    edtFrom = new QLineEdit;
    edtFrom->setObjectName(QStringLiteral("edtFrom"));
    EditorWidgets::selectBlankOnEntry(edtFrom);
    {
        auto *box = new QVBoxLayout(TabSheet2);
        box->addWidget(pageHeader(QStringLiteral("菜谱选项缺省值"),
                                  QStringLiteral("选择适当的选项缺省值，使编辑菜谱更加方便。")));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("菜系"), DBLookupStyle);
        form->addRow(QStringLiteral("烹调类型"), DBLookupCtype);
        form->addRow(QStringLiteral("食材类型"), DBLookupStype);
        form->addRow(QStringLiteral("适宜季节"), DBLookupSeason);
        form->addRow(QStringLiteral("味道"), DBLookupTaste);
        form->addRow(QStringLiteral("烹调时间"), DBLookupTime);
        form->addRow(QStringLiteral("来源"), edtFrom);
        box->addLayout(form);
        // The stretch keeps the form at the top of the page.
        box->addStretch(1);
    }

    SettingPages = new QStackedWidget;
    SettingPages->setObjectName(QStringLiteral("SettingPages"));
    SettingPages->addWidget(TabSheet1);
    SettingPages->addWidget(TabSheet2);

    const SettingsButtons buttons = BuildSettingsFrame(this, glTreeView1, SettingPages);
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    HelpButton = buttons.help;
    // The clicked signal drops the bool result. Only direct callers see it.
    connect(OkButton, &QPushButton::clicked, this, &TpackConfigForm::RzDialogButtons1ClickOk);

    resize(520, 400);
}

void TpackConfigForm::showEvent(QShowEvent *event)
{
    // Not when the window merely comes back from being minimised: that
    // would throw away what the user typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TpackConfigForm::FormShow()
{
    EdtTitle->setText(m_doc->PackageTitle);
    EdtArthor->setText(m_doc->PackageAuthor);
    EdtLang->setText(m_doc->PackageLanguage);
    // The editor receives line feeds only, whatever line ends the stored introduction uses.
    IntroMemo->setPlainText(fromCrLf(m_doc->PackageIntro));
    DBLookupStyle->setEditText(m_doc->DefStyle);
    DBLookupCtype->setEditText(m_doc->DefCtype);
    DBLookupStype->setEditText(m_doc->DefStype);
    DBLookupSeason->setEditText(m_doc->DefSeason);
    DBLookupTaste->setEditText(m_doc->DefTaste);
    DBLookupTime->setEditText(m_doc->DefTime);
    edtFrom->setText(m_doc->DefFrom);
}

bool TpackConfigForm::RzDialogButtons1ClickOk()
{
    TPackageInfo values;
    values.Title = EdtTitle->text();
    values.Author = EdtArthor->text();
    values.Language = EdtLang->text();
    values.Intro = IntroMemo->toPlainText();
    // The combos give their current text, so a value typed into a combo is also saved.
    values.DefStyle = DBLookupStyle->currentText();
    values.DefCtype = DBLookupCtype->currentText();
    values.DefStype = DBLookupStype->currentText();
    values.DefSeason = DBLookupSeason->currentText();
    values.DefTaste = DBLookupTaste->currentText();
    values.DefTime = DBLookupTime->currentText();
    values.DefFrom = edtFrom->text();

    // An empty field name means that every value passed the check.
    const HeaderValueProblem problem = TPackageDataModule::checkHeaderValues(values);
    if (!problem.field.isEmpty()) {
        // Maps the field names the check reports to their widgets. Language has no entry, so a
        // problem reported for it only shows the message.
        const std::pair<const char *, QWidget *> boxes[] = {
            {"Title", EdtTitle},          {"Author", EdtArthor},         {"Intro", IntroMemo},
            {"DefStyle", DBLookupStyle},  {"DefCtype", DBLookupCtype},   {"DefStype", DBLookupStype},
            {"DefSeason", DBLookupSeason}, {"DefTaste", DBLookupTaste},   {"DefTime", DBLookupTime},
            {"DefFrom", edtFrom},
        };
        for (const auto &[field, box] : boxes) {
            if (problem.field == QLatin1String(field)) {
                // Each widget must sit directly on its page for its parent to be found in the
                // stack. For a widget nested deeper, indexOf returns -1, topLevelItem(-1) gives
                // null, and no tree entry is selected.
                const int page = SettingPages->indexOf(box->parentWidget());
                // Selects the tree entry at the same index as the page, for example entry 1 for
                // DBLookupTaste on TabSheet2.
                glTreeView1->setCurrentItem(glTreeView1->topLevelItem(page));
                box->setFocus();
            }
        }
        showMessage(problem.message);
        // The document stays unchanged and the dialog stays open for another try.
        return false;
    }
    m_doc->setHeaderValues(values);
    // The dialog closes as accepted only after the document holds the new values.
    accept();
    return true;
}
