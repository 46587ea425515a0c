#include "ConfigForm.h"

#include "ColorSwatch.h"
#include "ControlLook.h"
#include "CssEdit.h"
#include "DataAccess.h"
#include "HtmlFunc_short.h"
#include "MainWin.h"
#include "ShowCookBook.h"
#include "ShowFrame.h"
#include "SideGroups.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "savefile.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The parts of the page the sheet page edits, in the order of PatternList.
struct Pattern
{
    const char *item;
    const char *selector;
    const char *defaultSize;
    const char *defaultLineHeight;
};
const Pattern Patterns[] = {
    {"菜谱标题", "h1", "20", "22"},
    {"菜谱内容", "body", "16", "18"},
    {"项目提示", "b", "16", "18"},
};

const char *const PageSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26"};
const char *const TreeSizes[] = {"8", "9", "10", "12", "14", "16", "18", "20"};

const QColor PanelColor(240, 248, 255);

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
    row.source = StringCryp::ScrambleText(Gbk::encode(QStringLiteral("番茄 2个\n鸡蛋 3个\n葱花、盐、糖 少许")));
    row.cooking = StringCryp::ScrambleText(Gbk::encode(QStringLiteral(
        "鸡蛋打散加少许盐，热油炒至刚凝固，盛出。\n"
        "番茄切块下锅炒出汁，加一小撮糖。\n"
        "倒回鸡蛋翻匀，撒葱花出锅。")));
    return row;
}

QStringList textFontFamilies()
{
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        families << family;
    }
    return families;
}

QWidget *headerBand(const QString &caption, const QString &comment)
{
    auto *band = new QWidget;
    band->setAutoFillBackground(true);
    QPalette p = band->palette();
    p.setColor(QPalette::Window, Qt::white);
    band->setPalette(p);
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    auto *title = new QLabel(caption);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    layout->addWidget(title);
    auto *note = new QLabel(comment);
    note->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(note);
    return band;
}

QWidget *optionPanel()
{
    auto *panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, PanelColor);
    panel->setPalette(p);
    return panel;
}

QComboBox *dropDown(const QString &objectName, const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(items);
    box->setMaxVisibleItems(16);
    return box;
}

QStringList listOf(const char *const *items, std::size_t count)
{
    QStringList list;
    for (std::size_t i = 0; i < count; ++i)
        list << QString::fromLatin1(items[i]);
    return list;
}

// Selects `text`, or nothing when the list does not hold it.
void selectText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

QHBoxLayout *buttonRow(QWidget *owner, QAbstractButton **ok, QAbstractButton **cancel, QAbstractButton **apply)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const struct { QAbstractButton **button; const char *caption; } buttons[] = {
        {ok, "确定"}, {cancel, "取消"}, {apply, "应用"}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), owner);
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        *b.button = button;
        row->addWidget(button);
    }
    return row;
}

} // namespace

TConfigWin::TConfigWin(TMainForm *mainForm, TMainDataModule *store)
    : QDialog(mainForm)
    , m_main(mainForm)
    , m_store(store)
{
    setObjectName(QStringLiteral("ConfigWin"));
    setWindowTitle(QStringLiteral("设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);

    pickColor = [this](const QColor &start) {
        QColorDialog dialog(start, this);
        dialog.setWindowTitle(QStringLiteral("颜色"));
        // Qt's own dialog always shows the custom colours; nothing to expand.
        return dialog.exec() == QDialog::Accepted ? dialog.currentColor() : start;
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, QStringLiteral("设置"), text); };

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
    connect(ConfigTreeView, &QTreeWidget::currentItemChanged, this, &TConfigWin::ConfigTreeViewChange);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ConfigTreeView);
    layout->addWidget(ConfigPages, 1);

    // Laid out for a screen 1024 pixels wide.
    QSize size(700, 560);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int width = screen->size().width();
        if (width != 1024 && width > 0)
            size = QSize(size.width() * width / 1024, size.height() * width / 1024).expandedTo(QSize(640, 520));
    }
    setFixedSize(size);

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

QWidget *TConfigWin::buildControlFontPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerBand(QStringLiteral("控制栏字体"), QStringLiteral("设置控制栏的字体。")));

    QWidget *panel = optionPanel();
    auto *row = new QHBoxLayout(panel);
    PreviewTree = new QTreeWidget;
    PreviewTree->setObjectName(QStringLiteral("PreviewTree"));
    PreviewTree->setHeaderHidden(true);
    PreviewTree->setRootIsDecorated(false);
    for (const char *name : {"咖喱牛肉", "杏仁豆腐羹", "太极木耳"})
        PreviewTree->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromUtf8(name))));
    row->addWidget(PreviewTree, 1);

    auto *options = new QGroupBox(QStringLiteral("选项"));
    auto *optionLayout = new QVBoxLayout(options);
    ControlSelectionsRadioGroup = new QButtonGroup(this);
    int id = 0;
    for (const char *item : {"菜谱索引", "查询结果", "今日菜谱", "主题菜谱", "菜单字体"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(item));
        ControlSelectionsRadioGroup->addButton(radio, id++);
        optionLayout->addWidget(radio);
    }
    optionLayout->addStretch(1);
    row->addWidget(options);

    auto *fields = new QGridLayout;
    FontNameList2 = dropDown(QStringLiteral("FontNameList2"), {});
    FontSizeList2 = dropDown(QStringLiteral("FontSizeList2"), listOf(TreeSizes, std::size(TreeSizes)));
    TreeBackColorPanel = new ColorSwatch;
    TreeBackColorPanel->setObjectName(QStringLiteral("TreeBackColorPanel"));
    TreeFontColorPanel = new ColorSwatch;
    TreeFontColorPanel->setObjectName(QStringLiteral("TreeFontColorPanel"));
    fields->addWidget(new QLabel(QStringLiteral("字体")), 0, 0);
    fields->addWidget(FontNameList2, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("大小")), 1, 0);
    fields->addWidget(FontSizeList2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("pt")), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("背景颜色")), 2, 0);
    fields->addWidget(TreeBackColorPanel, 2, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("文字颜色")), 3, 0);
    fields->addWidget(TreeFontColorPanel, 3, 1, Qt::AlignLeft);
    fields->setRowStretch(4, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    row->addLayout(right, 1);
    layout->addWidget(panel, 1);

    QHBoxLayout *buttons = buttonRow(page, &SpeedButton4, &SpeedButton6, &SpeedButton5);
    buttons->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(buttons);

    connect(ControlSelectionsRadioGroup, &QButtonGroup::idClicked, this,
            &TConfigWin::ControlSelectionsRadioGroupClick);
    connect(FontNameList2, &QComboBox::activated, this, &TConfigWin::FontNameList2Change);
    connect(FontSizeList2, &QComboBox::activated, this, &TConfigWin::FontSizeList2Change);
    connect(TreeBackColorPanel, &QPushButton::clicked, this, &TConfigWin::TreeBackColorPanelClick);
    connect(TreeFontColorPanel, &QPushButton::clicked, this, &TConfigWin::TreeFontColorPanelClick);
    connect(SpeedButton4, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton4Click);
    connect(SpeedButton5, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton5Click);
    connect(SpeedButton6, &QAbstractButton::clicked, this, &QDialog::reject);
    return page;
}

QWidget *TConfigWin::buildControlStylePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerBand(QStringLiteral("控制栏式样"), QStringLiteral(" ")));

    QWidget *panel = optionPanel();
    auto *panelLayout = new QVBoxLayout(panel);
    auto *box = new QGroupBox(QStringLiteral("控制栏式样"));
    auto *boxLayout = new QVBoxLayout(box);
    SideStyleList = new QButtonGroup(this);
    int id = 0;
    for (const char *item : {"标准式样", "XP 式样"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(item));
        SideStyleList->addButton(radio, id++);
        boxLayout->addWidget(radio);
    }
    panelLayout->addWidget(box);
    panelLayout->addStretch(1);
    layout->addWidget(panel, 1);

    QHBoxLayout *buttons = buttonRow(page, &glSpeedButton1, &glSpeedButton3, &glSpeedButton2);
    buttons->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(buttons);

    connect(glSpeedButton1, &QAbstractButton::clicked, this, &TConfigWin::glSpeedButton1Click);
    connect(glSpeedButton2, &QAbstractButton::clicked, this, &TConfigWin::glSpeedButton2Click);
    connect(glSpeedButton3, &QAbstractButton::clicked, this, &QDialog::reject);
    return page;
}

void TConfigWin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QWidget *main = parentWidget())
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void TConfigWin::FormShow()
{
    LoadCssCode();
    ShowPreview();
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
    if (!m_store)
        return;
    for (const StyleRow &row : m_store->styles())
        styleList->addItem(row.title);
}

void TConfigWin::IniSelection()
{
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
    if (SaveWholeFile(TempCssPath, CssTextToBytes(EndLinesWithCrLf(CssText)), &reason))
        return true;
    showError(QStringLiteral("无法写入预览样式表“%1”：%2。请检查程序文件夹是否可写。")
                  .arg(QDir::toNativeSeparators(TempCssPath), reason));
    return false;
}

void TConfigWin::ShowPreview()
{
    if (!TempSaveCssCode())
        return;
    const bool current = m_store && m_store->currentLocator() != NoLocator;
    ShowRecipePage(WebFrame1, current ? m_store->currentRecipe() : previewSample(), m_main->ShowDetails,
                   TempCssPath, m_main->AppDir);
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
    QString v = GetCssFontFamily(CssText, CurSelector);
    if (v.isEmpty())
        v = QStringLiteral("宋体");
    selectText(FontNameList, v);
}

void TConfigWin::ReadFontSize()
{
    QString v = GetCssFontSize(CssText, CurSelector);
    if (v.isEmpty())
        v = CurSelector == u"h1" ? QStringLiteral("20") : QStringLiteral("16");
    selectText(FontSizeList, v);
}

void TConfigWin::ReadLineHeight()
{
    QString v = GetCssLineHeight(CssText, CurSelector);
    if (v.isEmpty())
        v = CurSelector == u"h1" ? QStringLiteral("22") : QStringLiteral("18");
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
    file = file.mid(qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\')) + 1);
    const QList<StyleRow> rows = m_store->styles();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].cssfile.compare(file, Qt::CaseInsensitive) == 0) {
            styleList->setCurrentIndex(int(i));
            return;
        }
    }
    styleList->setCurrentIndex(styleList->count() > 0 ? 0 : -1);
}

void TConfigWin::PatternListChange()
{
    const int i = PatternList->currentIndex();
    if (i < 0 || i >= int(std::size(Patterns)))
        return;
    CurSelector = QString::fromLatin1(Patterns[i].selector);
    ReadSections();
}

void TConfigWin::FontNameListChange()
{
    if (FontNameList->currentIndex() < 0)
        return;
    CssText = SetCssProperty(CssText, CurSelector, QStringLiteral("font-family"), FontNameList->currentText());
    ShowPreview();
}

void TConfigWin::FontSizeListChange()
{
    if (FontSizeList->currentIndex() < 0)
        return;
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
    for (const StyleRow &row : m_store->styles()) {
        if (row.title != title)
            continue;
        const QString path = ResolveStylePath(m_main->AppDir, QStringLiteral("style/") + row.cssfile);
        // The switch holds for the main window's next page, even when the
        // window is then cancelled.
        if (QFileInfo(path).isFile())
            m_main->CurrentCssFile = path;
        LoadCssCode();
        ShowPreview();
        ReadSections();
        return;
    }
}

bool TConfigWin::SaveCssCodeToFile()
{
    const QString path = currentCssPath();
    QString reason;
    if (SaveWholeFile(path, CssTextToBytes(EndLinesWithCrLf(CssText)), &reason))
        return true;
    showError(QStringLiteral("无法保存样式表“%1”：%2。原来的样式表没有改动，请检查文件夹是否可写。")
                  .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void TConfigWin::SpeedButton1Click()
{
    if (!SaveCssCodeToFile())
        return;
    if (!m_main->History.isEmpty())
        m_main->RefreshShow();
    accept();
}

void TConfigWin::SpeedButton2Click()
{
    if (SaveCssCodeToFile() && !m_main->History.isEmpty())
        m_main->RefreshShow();
}

void TConfigWin::SpeedButton3Click()
{
    reject();
}

// --- 控制栏字体 -----------------------------------------------------------

QList<QWidget *> TConfigWin::chosenControls() const
{
    TMainForm *m = m_main;
    using Controls = QList<QWidget *>;
    switch (ControlSelectionsRadioGroup->checkedId()) {
    case 0: return Controls{m->BrwTreeView};
    case 1: return Controls{m->SearchNameTreeView, m->SearchSourceTreeView};
    case 2: return Controls{m->TodayMenuTree, m->TodaySourceList};
    case 3: return Controls{m->ThemeListTree, m->ThemeShowTree};
    case 4: return Controls{m->menuBar()};
    default: return {};
    }
}

void TConfigWin::IniTreePreview()
{
    applyControlLook(PreviewTree, controlLookOf(m_main->BrwTreeView));
    SetControlSelections();
}

void TConfigWin::SetControlSelections()
{
    const ControlLook look = controlLookOf(PreviewTree);
    selectText(FontNameList2, look.font.font.family());
    const int size = qRound(look.font.font.pointSizeF());
    selectText(FontSizeList2, QString::number(size));
    TreeBackColorPanel->setColor(look.color);
    TreeFontColorPanel->setColor(look.font.color);
}

void TConfigWin::ControlSelectionsRadioGroupClick()
{
    const QList<QWidget *> controls = chosenControls();
    if (controls.isEmpty() || !controls.first())
        return;
    applyControlLook(PreviewTree, controlLookOf(controls.first()));
    SetControlSelections();
}

void TConfigWin::FontNameList2Change()
{
    if (FontNameList2->currentIndex() < 0)
        return;
    ControlLook look = controlLookOf(PreviewTree);
    look.font.font.setFamily(FontNameList2->currentText());
    applyControlLook(PreviewTree, look);
}

void TConfigWin::FontSizeList2Change()
{
    if (FontSizeList2->currentIndex() < 0)
        return;
    ControlLook look = controlLookOf(PreviewTree);
    look.font.font.setPointSize(FontSizeList2->currentText().toInt());
    applyControlLook(PreviewTree, look);
}

void TConfigWin::TreeBackColorPanelClick()
{
    TreeBackColorPanel->setColor(pickColor(TreeBackColorPanel->color()));
    ControlLook look = controlLookOf(PreviewTree);
    look.color = TreeBackColorPanel->color();
    applyControlLook(PreviewTree, look);
}

void TConfigWin::TreeFontColorPanelClick()
{
    TreeFontColorPanel->setColor(pickColor(TreeFontColorPanel->color()));
    ControlLook look = controlLookOf(PreviewTree);
    look.font.color = TreeFontColorPanel->color();
    applyControlLook(PreviewTree, look);
}

void TConfigWin::SaveCtrlPnlSettings()
{
    const ControlLook look = controlLookOf(PreviewTree);
    for (QWidget *control : chosenControls()) {
        if (control)
            applyControlLook(control, look);
    }
}

void TConfigWin::SpeedButton4Click()
{
    SaveCtrlPnlSettings();
    accept();
}

void TConfigWin::SpeedButton5Click()
{
    SaveCtrlPnlSettings();
}

// --- 控制栏式样 -----------------------------------------------------------

void TConfigWin::SaveCtrlPanelStyle()
{
    switch (SideStyleList->checkedId()) {
    case 0:
        m_main->LeftSideGroups->setOneOpenAtATime(true);
        break;
    case 1:
        m_main->LeftSideGroups->setOneOpenAtATime(false);
        m_main->SetGroups();
        break;
    default:
        break;
    }
}

void TConfigWin::glSpeedButton1Click()
{
    SaveCtrlPanelStyle();
    accept();
}

void TConfigWin::glSpeedButton2Click()
{
    SaveCtrlPanelStyle();
}
