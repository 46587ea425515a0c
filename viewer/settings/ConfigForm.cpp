/*
 * A settings dialog whose tree picks one of three stacked pages, by the same index. On the
 * recipe-font page the style sheet of the main window's current style is held as text in CssText
 * and edited one selector at a time. Each dropdown or colour change rewrites one property for
 * CurSelector, writes the text to style/temp.css and renders a recipe with it in WebFrame1.
 * Showing the dialog reloads the sheet, remembers it as m_savedCssText, previews it and only then
 * fills the widgets from it. Saving writes CssText back to the current sheet's file, and done()
 * compares CssText with the saved copy to decide whether to ask before closing.
 */
#include "ConfigForm.h"

#include "ColorSwatch.h"
#include "ConfigFormParts.h"
#include "CssEdit.h"
#include "DataAccess.h"
#include "HtmlFunc_short.h"
#include "MainWin.h"
#include "ScreenPlacement.h"
#include "ShowCookBook.h"
#include "ShowFrame.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "savefile.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ConfigFormParts;

namespace {

// The parts of the page the sheet page edits, in the order of PatternList.
struct Pattern
{
    // item is the caption in PatternList, selector is compared with CurSelector, and the two
    // defaults are point values shown when the sheet sets none for that selector.
    const char *item;
    const char *selector;
    const char *defaultSize;
    const char *defaultLineHeight;
};
// Entry i of this table is entry i of PatternList; PatternListChange indexes it directly by the
// list's current index.
const Pattern Patterns[] = {
    {"菜谱标题", "h1", "20", "22"},
    {"菜谱内容", "body", "16", "18"},
    {"项目提示", "b", "16", "18"},
};

// A selector not in the table falls back to the first entry, so its defaults become h1's 20 and
// 22.
const Pattern &patternOf(const QString &selector)
{
    for (const Pattern &p : Patterns) {
        if (selector == QLatin1String(p.selector))
            return p;
    }
    return Patterns[0];
}

// One list fills both the size and the line-height dropdowns; values carry no unit, and "pt" is
// appended only when a choice is written to the sheet.
const char *const PageSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26"};

// Shown in the preview while no recipe is on the main page, so a style can
// be judged before any recipe was opened.
CookbookRow previewSample()
{
    CookbookRow row;
    row.name = QStringLiteral("番茄炒蛋");
    row.style = QStringLiteral("家常菜");
    row.time = QStringLiteral("10分钟");
    row.stype = QStringLiteral("蛋类");
    row.taste = QStringLiteral("酸甜");
    row.season = QStringLiteral("四季");
    row.ctype = QStringLiteral("炒");
    // Only the ingredients and the method are GBK-encoded and passed through
    // StringCryp::ScrambleText; the other fields stay plain strings.
    row.source = StringCryp::ScrambleText(Gbk::encode(QStringLiteral("番茄 2个\n鸡蛋 3个\n葱花、盐、糖 少许")));
    row.cooking = StringCryp::ScrambleText(Gbk::encode(QStringLiteral(
        "鸡蛋打散加少许盐，热油炒至刚凝固，盛出。\n"
        "番茄切块下锅炒出汁，加一小撮糖。\n"
        "倒回鸡蛋翻匀，撒葱花出锅。")));
    return row;
}

} // namespace

// The pages are built before the font lists are filled and IniSelection runs, because those steps
// use widgets the page builders create.
TConfigWin::TConfigWin(TMainForm *mainForm, TMainDataModule *store)
    : QDialog(mainForm)
    , m_main(mainForm)
    , m_store(store)
{
    setObjectName(QStringLiteral("ConfigWin"));
    setWindowTitle(QStringLiteral("设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);

    // On cancel the lambda returns the starting colour, which is why a cancelled pick still writes
    // that colour back into the sheet.
    pickColor = [this](const QColor &start) {
        QColorDialog dialog(start, this);
        dialog.setWindowTitle(QStringLiteral("颜色"));
        // Qt's own dialog always shows the custom colours; nothing to expand.
        return dialog.exec() == QDialog::Accepted ? dialog.currentColor() : start;
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, QStringLiteral("设置"), text); };
    // Yes is the default button, so pressing Enter in the question saves.
    askSave = [this](const QString &question) {
        return QMessageBox::question(this, QStringLiteral("设置"), question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes)
               == QMessageBox::Yes;
    };

    ConfigTreeView = new QTreeWidget;
    ConfigTreeView->setObjectName(QStringLiteral("ConfigTreeView"));
    ConfigTreeView->setHeaderHidden(true);
    ConfigTreeView->setRootIsDecorated(false);
    ConfigTreeView->setFixedWidth(120);
    for (const char *caption : {"菜谱字体", "控制栏字体", "控制栏式样"})
        ConfigTreeView->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromUtf8(caption))));

    ConfigPages = new QStackedWidget;
    ConfigPages->setObjectName(QStringLiteral("ConfigPages"));
    ConfigPages->addWidget(buildRecipeFontPage());
    ConfigPages->addWidget(buildControlFontPage());
    ConfigPages->addWidget(buildControlStylePage());
    ConfigPages->setCurrentIndex(0);
    ConfigTreeView->setCurrentItem(ConfigTreeView->topLevelItem(0));
    // Connected after the first item is made current, so the initial selection does not call the
    // slot; the item's top-level index is the page index.
    connect(ConfigTreeView, &QTreeWidget::currentItemChanged, this, &TConfigWin::ConfigTreeViewChange);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ConfigTreeView);
    layout->addWidget(ConfigPages, 1);

    // Laid out for a screen 1024 pixels wide.
    QSize size(700, 560);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int width = screen->size().width();
        // Scaling keeps the aspect: a 1280-pixel screen gives 875 by 700; an 800-pixel one gives
        // 546 by 437, raised to the 640 by 520 minimum.
        if (width != 1024 && width > 0)
            size = QSize(size.width() * width / 1024, size.height() * width / 1024).expandedTo(QSize(640, 520));
    }
    setFixedSize(size);

    // Both font dropdowns get the same families; the styles are listed and the first pattern
    // selected before the dialog is ever shown.
    const QStringList families = textFontFamilies();
    FontNameList->addItems(families);
    FontNameList2->addItems(families);
    loadStyleList();
    IniSelection();
}

TConfigWin::~TConfigWin() = default;

QWidget *TConfigWin::buildRecipeFontPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerBand(QStringLiteral("菜谱字体"), QStringLiteral("设置菜谱显示的字体。")));

    WebFrame1 = new TWebFrame;
    WebFrame1->setObjectName(QStringLiteral("WebFrame1"));
    layout->addWidget(WebFrame1, 1);

    QWidget *panel = optionPanel();
    auto *grid = new QGridLayout(panel);
    styleList = dropDown(QStringLiteral("styleList"), {});
    PatternList = dropDown(QStringLiteral("PatternList"), {});
    for (const Pattern &p : Patterns)
        PatternList->addItem(QString::fromUtf8(p.item));
    FontNameList = dropDown(QStringLiteral("FontNameList"), {});
    const QStringList sizes = listOf(PageSizes, std::size(PageSizes));
    FontSizeList = dropDown(QStringLiteral("FontSizeList"), sizes);
    LineHeightList = dropDown(QStringLiteral("LineHeightList"), sizes);
    CssColorPanel = new ColorSwatch;
    CssColorPanel->setObjectName(QStringLiteral("CssColorPanel"));

    auto label = [](const char *text) { return new QLabel(QString::fromUtf8(text)); };
    grid->addWidget(label("风格"), 0, 0);
    grid->addWidget(styleList, 0, 1);
    grid->addWidget(label("项目"), 0, 3);
    grid->addWidget(PatternList, 0, 4);
    grid->addWidget(label("字体"), 1, 0);
    grid->addWidget(FontNameList, 1, 1, 1, 4);
    grid->addWidget(label("大小"), 2, 0);
    grid->addWidget(FontSizeList, 2, 1);
    grid->addWidget(label("pt"), 2, 2);
    grid->addWidget(label("行高"), 2, 3);
    grid->addWidget(LineHeightList, 2, 4);
    grid->addWidget(label("pt"), 2, 5);
    grid->addWidget(label("颜色"), 3, 0);
    grid->addWidget(CssColorPanel, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    layout->addWidget(panel);

    // The three buttons come back as save-and-close, cancel and save-and-stay, each wired below.
    QHBoxLayout *buttons = buttonRow(page, &SpeedButton1, &SpeedButton3, &SpeedButton2);
    buttons->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(buttons);

    // Only the user's choices change the sheet: `activated` is not sent
    // when the window itself selects an entry.
    connect(styleList, &QComboBox::activated, this, &TConfigWin::styleListChange);
    connect(PatternList, &QComboBox::activated, this, &TConfigWin::PatternListChange);
    connect(FontNameList, &QComboBox::activated, this, &TConfigWin::FontNameListChange);
    connect(FontSizeList, &QComboBox::activated, this, &TConfigWin::FontSizeListChange);
    connect(LineHeightList, &QComboBox::activated, this, &TConfigWin::LineHeightListChange);
    connect(CssColorPanel, &QPushButton::clicked, this, &TConfigWin::CssColorPanelClick);
    connect(SpeedButton1, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton1Click);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton2Click);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton3Click);
    return page;
}


void TConfigWin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows sent by the window system, such as restoring from minimised, skip reloading, so
    // unsaved edits and the placement survive.
    if (event->spontaneous())
        return;
    ScreenPlacement::centreOn(this, parentWidget());
    FormShow();
}

// m_closingSheetPage is set by the page's own buttons to skip the question. Answering No closes
// and drops the edits; a failed save returns without closing.
void TConfigWin::done(int result)
{
    // Edits of the page's sheet are not lost without a word when the
    // window closes any other way than by that page's own buttons.
    if (isVisible() && !m_closingSheetPage && CssText != m_savedCssText) {
        if (askSave(QStringLiteral("菜谱字体的修改还没有保存，要保存吗？"))) {
            if (!SaveCssCodeToFile())
                return;
            if (!m_main->History.isEmpty())
                m_main->RefreshShow();
        }
    }
    // The flag is cleared on every close, so the next close asks again unless a button sets it
    // anew.
    m_closingSheetPage = false;
    QDialog::done(result);
}

// The saved copy is taken right after loading, so any later change to CssText counts as unsaved.
// If the preview file cannot be written, the dropdowns are left unchanged.
void TConfigWin::FormShow()
{
    LoadCssCode();
    m_savedCssText = CssText;
    if (!ShowPreview())
        return;
    ReadSections();
    IniTreePreview();
    ReadCurCss();
}

void TConfigWin::ConfigTreeViewChange()
{
    if (QTreeWidgetItem *item = ConfigTreeView->currentItem())
        ConfigPages->setCurrentIndex(ConfigTreeView->indexOfTopLevelItem(item));
}

void TConfigWin::loadStyleList()
{
    styleList->clear();
    // Without a store the list stays empty, and ReadCurCss and styleListChange also return early.
    if (!m_store)
        return;
    for (const StyleRow &row : m_store->styles())
        styleList->addItem(row.title);
}

void TConfigWin::IniSelection()
{
    // Starts on the first pattern, h1, and on the first control-selection button.
    PatternList->setCurrentIndex(0);
    CurSelector = QString::fromLatin1(Patterns[0].selector);
    if (QAbstractButton *first = ControlSelectionsRadioGroup->button(0))
        first->setChecked(true);
}

QString TConfigWin::styleFolder() const
{
    return QDir(m_main->AppDir).filePath(QStringLiteral("style"));
}

QString TConfigWin::currentCssPath() const
{
    return ResolveStylePath(m_main->AppDir, m_main->CurrentCssFile);
}

// A missing or unreadable file leaves CssText as it was and returns false; FormShow and
// styleListChange ignore the result and go on with the old text.
bool TConfigWin::LoadCssCode()
{
    QFile file(currentCssPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    CssText = CssTextFromBytes(file.readAll());
    return true;
}

bool TConfigWin::TempSaveCssCode()
{
    TempCssPath = QDir(styleFolder()).filePath(QStringLiteral("temp.css"));
    QString reason;
    // The preview's sheet is the window's own file: a missing style
    // folder is made rather than reported.
    QDir().mkpath(styleFolder());
    // Lines are ended with CR LF before the text is turned into bytes, as SaveCssCodeToFile also
    // does.
    if (SaveWholeFile(TempCssPath, CssTextToBytes(EndLinesWithCrLf(CssText)), &reason))
        return true;
    showError(QStringLiteral("无法写入预览样式表“%1”：%2。请检查程序文件夹是否可写。")
                  .arg(QDir::toNativeSeparators(TempCssPath), reason));
    return false;
}

bool TConfigWin::ShowPreview()
{
    if (!TempSaveCssCode())
        return false;
    // The main window's current recipe is used only when the store has a locator; otherwise the
    // built-in sample is shown.
    const bool current = m_store && m_store->currentLocator() != NoLocator;
    ShowRecipePage(WebFrame1, current ? m_store->currentRecipe() : previewSample(), m_main->ShowDetails,
                   TempCssPath, m_main->AppDir);
    return true;
}

void TConfigWin::ReadSections()
{
    ReadFontName();
    ReadFontSize();
    ReadLineHeight();
    ReadColor();
}

void TConfigWin::ReadFontName()
{
    // A sheet that names no family for the selector shows 宋体.
    QString v = GetCssFontFamily(CssText, CurSelector);
    if (v.isEmpty())
        v = QStringLiteral("宋体");
    selectText(FontNameList, v);
}

void TConfigWin::ReadFontSize()
{
    QString v = GetCssFontSize(CssText, CurSelector);
    // For example, with "b" selected and no font-size in the sheet, "16" is selected.
    if (v.isEmpty())
        v = QString::fromLatin1(patternOf(CurSelector).defaultSize);
    selectText(FontSizeList, v);
}

void TConfigWin::ReadLineHeight()
{
    QString v = GetCssLineHeight(CssText, CurSelector);
    if (v.isEmpty())
        v = QString::fromLatin1(patternOf(CurSelector).defaultLineHeight);
    selectText(LineHeightList, v);
}

void TConfigWin::ReadColor()
{
    // A colour that cannot be read shows black, like a missing one.
    CssColorPanel->setColor(CssColorToColor(GetCssColor(CssText, CurSelector)));
}

void TConfigWin::ReadCurCss()
{
    if (!m_store)
        return;
    QString file = m_main->CurrentCssFile;
    // Either separator ends the folder part, so "style/warm.css" becomes "warm.css", matched
    // without regard to case.
    file = file.mid(qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\')) + 1);
    const QList<StyleRow> rows = m_store->styles();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].cssfile.compare(file, Qt::CaseInsensitive) == 0) {
            styleList->setCurrentIndex(int(i));
            return;
        }
    }
    // Without a matching row the first style is shown, or none when the list is empty.
    styleList->setCurrentIndex(styleList->count() > 0 ? 0 : -1);
}

void TConfigWin::PatternListChange()
{
    const int i = PatternList->currentIndex();
    // Changing the pattern only refills the widgets from CssText; the sheet itself is not touched.
    if (i < 0 || i >= int(std::size(Patterns)))
        return;
    CurSelector = QString::fromLatin1(Patterns[i].selector);
    ReadSections();
}

void TConfigWin::FontNameListChange()
{
    if (FontNameList->currentIndex() < 0)
        return;
    // The chosen family is written as font-family for the current selector, then the preview is
    // rebuilt from the new text.
    CssText = SetCssProperty(CssText, CurSelector, QStringLiteral("font-family"), FontNameList->currentText());
    ShowPreview();
}

void TConfigWin::FontSizeListChange()
{
    if (FontSizeList->currentIndex() < 0)
        return;
    // For example, choosing 14 writes "14pt" as the font-size of the current selector.
    CssText = SetCssProperty(CssText, CurSelector, QStringLiteral("font-size"),
                             FontSizeList->currentText() + QStringLiteral("pt"));
    ShowPreview();
}

void TConfigWin::LineHeightListChange()
{
    if (LineHeightList->currentIndex() < 0)
        return;
    CssText = SetCssProperty(CssText, CurSelector, QStringLiteral("line-height"),
                             LineHeightList->currentText() + QStringLiteral("pt"));
    ShowPreview();
}

void TConfigWin::CssColorPanelClick()
{
    // Cancelling the dialog still writes the swatch's colour.
    CssColorPanel->setColor(pickColor(CssColorPanel->color()));
    CssText = SetCssProperty(CssText, CurSelector, QStringLiteral("color"), ColorToCssColor(CssColorPanel->color()));
    ShowPreview();
}

void TConfigWin::styleListChange()
{
    if (!m_store)
        return;
    const QString title = styleList->currentText();
    // Only the first row whose title matches is used.
    for (const StyleRow &row : m_store->styles()) {
        if (row.title != title)
            continue;
        const QString path = ResolveStylePath(m_main->AppDir, QStringLiteral("style/") + row.cssfile);
        // The switch holds for the main window's next page, even when the
        // window is then cancelled.
        if (QFileInfo(path).isFile())
            m_main->CurrentCssFile = path;
        LoadCssCode();
        // Resetting the saved copy means edits made before the switch are not offered for saving
        // on close.
        m_savedCssText = CssText;
        if (ShowPreview())
            ReadSections();
        return;
    }
}

bool TConfigWin::SaveCssCodeToFile()
{
    const QString path = currentCssPath();
    QString reason;
    if (SaveWholeFile(path, CssTextToBytes(EndLinesWithCrLf(CssText)), &reason)) {
        // The saved copy moves only on success, so after a failed write done() still sees the
        // edits as unsaved.
        m_savedCssText = CssText;
        return true;
    }
    showError(QStringLiteral("无法保存样式表“%1”：%2。原来的样式表没有改动，请检查文件夹是否可写。")
                  .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void TConfigWin::SpeedButton1Click()
{
    if (!SaveCssCodeToFile())
        return;
    // The main page is redrawn only when it has shown something, which the non-empty History
    // stands for here.
    if (!m_main->History.isEmpty())
        m_main->RefreshShow();
    // Set after a successful save so done() closes without the question.
    m_closingSheetPage = true;
    accept();
}

void TConfigWin::SpeedButton2Click()
{
    // The dialog stays open; the main page is redrawn only when the save succeeded.
    if (SaveCssCodeToFile() && !m_main->History.isEmpty())
        m_main->RefreshShow();
}

void TConfigWin::SpeedButton3Click()
{
    // The page's own "取消" drops its edits, as it says.
    m_closingSheetPage = true;
    // The flag is set before reject so done() closes without asking and CssText is reloaded on the
    // next show.
    reject();
}
