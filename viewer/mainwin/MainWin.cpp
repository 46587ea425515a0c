/*
 * Builds and wires the main window of the recipe viewer: menus, tool bar, a left side bar of
 * groups, and a central area where the recipe index sits above or beside the page view. The
 * constructor runs the build steps in a fixed order because later steps use members that earlier
 * ones create. Every recipe tree made here routes its current-item change to BrwTreeViewChange,
 * which moves the store to that row and shows the recipe. The grouping commands reset the two
 * group fields and reload the index from the store. The store arrives later through setStore;
 * until then the index stays empty and showing a recipe does nothing.
 */
#include "MainWin.h"

#include "DataAccess.h"
#include "IndexExpander.h"
#include "IndexTree.h"
#include "LimitedSplitter.h"
#include "ShowCookBook.h"
#include "ShowFrame.h"
#include "SideGroups.h"
#include "SpeechCookbook.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Each build step below may use members set by the steps before it. buildCentre makes
// m_leftSplitter, BrwTreeView and WebFrame, which buildSideBar and buildMenus use. buildSideBar
// makes m_helpButtons, which buildMenus fills. FirstDo comes last, once every widget and command
// it touches exists.
TMainForm::TMainForm(const QString &appDir, QWidget *parent)
    : QMainWindow(parent)
    , AppDir(appDir)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vuvu美食菜谱"));
    buildActions();
    // This must come before buildSideBar, which inserts its panel into m_leftSplitter.
    buildCentre();
    buildSideBar();
    buildLayoutCommands();
    // This comes after buildLayoutCommands, since it adds ShowSideBar, ShowIndex and AlignH/AlignV
    // to the 显示 menu, and after buildSideBar, whose help buttons it fills.
    buildMenus();
    buildToolBar();
    buildSearchPanel();
    buildTodayTable();
    buildHistory();
    buildThemesPanel();
    buildOutputCommands();
    buildWeekMenu();
    buildSpeech();
    buildCookMode();
    FirstDo();
}

TMainForm::~TMainForm()
{
    // The idle check reads members that go before the child widgets do.
    QObject::disconnect(m_idleUpdates);
}

// Every action made here is parented to the window and also recorded in m_namedActions. An empty
// hint leaves the tooltip and status tip unset, so Qt's default tooltip, the caption's text, shows
// instead.
QAction *TMainForm::makeAction(const QString &name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    m_namedActions.append(action);
    return action;
}

// Commands whose behaviour is not built yet stay visible but disabled, so
// nothing pretends to work.
QAction *TMainForm::laterAction(const QString &name, const QString &caption, const QString &hint)
{
    // It goes through makeAction, so it is still recorded in m_namedActions like any other
    // command.
    QAction *action = makeAction(name, caption, hint);
    action->setEnabled(false);
    return action;
}

void TMainForm::buildActions()
{
    LoadIndexTreeAction = makeAction(QStringLiteral("LoadIndexTree"), QStringLiteral("载入索引"));
    connect(LoadIndexTreeAction, &QAction::triggered, this, &TMainForm::LoadIndexTree);

    // Each row fills the member that `action` points to and fixes the two index fields used by
    // that grouping. For example, GroupByCtype groups first by "ctype", then by "taste"; the other
    // four use "ctype" as their second field.
    struct Grouping { QAction **action; const char *name; const char *caption; const char *hint; const char *first; const char *second; };
    const Grouping groupings[] = {
        {&GroupByStyle, "GroupByStyle", "   按菜系    ", "按菜系，味道分类显示", "style", "ctype"},
        {&GroupByTaste, "GroupByTaste", "   按口味      ", "按口味，烹调方式分类显示", "taste", "ctype"},
        {&GroupByStype, "GroupByStype", "   按食材类别    ", "按食材，烹调方式分类显示", "stype", "ctype"},
        {&GroupByCtype, "GroupByCtype", "   按烹调类别    ", "按烹调方式，口味分类显示", "ctype", "taste"},
        {&GroupBySeason, "GroupBySeason", "   按适宜季节    ", "按适宜季节，烹调方式分类显示", "season", "ctype"},
    };
    for (const Grouping &g : groupings) {
        *g.action = makeAction(QString::fromLatin1(g.name), QString::fromUtf8(g.caption), QString::fromUtf8(g.hint));
        const QString first = QString::fromLatin1(g.first);
        const QString second = QString::fromLatin1(g.second);
        // The lambda captures its own copies of the two field names, so each action keeps its pair
        // after the loop's temporaries are gone.
        connect(*g.action, &QAction::triggered, this, [this, first, second] { setGrouping(first, second); });
    }

    ShowCookBookAction = makeAction(QStringLiteral("ShowCookBook"), QStringLiteral("显示菜谱"));
    connect(ShowCookBookAction, &QAction::triggered, this, &TMainForm::ShowCookBook);
    ShowDetail = makeAction(QStringLiteral("ShowDetail"), QStringLiteral("显示菜谱详细类别"));
    // This only flips the flag. The page on show is not redrawn; the next ShowCookBook call passes
    // the new value.
    connect(ShowDetail, &QAction::triggered, this, [this] { ShowDetails = !ShowDetails; });

    quit = makeAction(QStringLiteral("quit"), QStringLiteral("退出"));
    // Closing through QWidget::close goes through closeEvent, so quitting by this command also
    // saves the settings.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void TMainForm::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));

    QMenu *file = bar->addMenu(QStringLiteral("文件"));
    ShowPackage = makeAction(QStringLiteral("ShowPackage"), QStringLiteral("菜谱包管理"));
    connect(ShowPackage, &QAction::triggered, this, &TMainForm::ShowPackageExecute);
    file->addAction(ShowPackage);
    RunBinderDesk = makeCommand(QStringLiteral("RunBinderDesk"), QStringLiteral("编辑菜谱包"),
                                &TMainForm::RunBinderDeskExecute);
    file->addAction(RunBinderDesk);
    DownLoadPackages = makeCommand(QStringLiteral("DownLoadPackages"), QStringLiteral("下载菜谱包"),
                                   &TMainForm::DownLoadPackagesExecute);
    file->addAction(DownLoadPackages);
    file->addSeparator();
    file->addAction(quit);

    QMenu *query = bar->addMenu(QStringLiteral("查询"));
    QMenu *grouping = query->addMenu(QStringLiteral("分组显示"));
    // These are the same five action objects as the side bar's 分组显示 buttons, so triggering either
    // place runs the same setGrouping call.
    for (QAction *a : {GroupByStyle, GroupByTaste, GroupByStype, GroupByCtype, GroupBySeason})
        grouping->addAction(a);
    // Both only bring back the control bar, where the search boxes are.
    const auto showSideBar = [this] { sideBarPanel()->setVisible(true); };
    SearchnameShow = makeCommand(QStringLiteral("SearchnameShow"), QStringLiteral("查询菜名"), showSideBar);
    query->addAction(SearchnameShow);
    SearchSourceShow = makeCommand(QStringLiteral("SearchSourceShow"), QStringLiteral("查询食材"), showSideBar);
    query->addAction(SearchSourceShow);

    QMenu *show = bar->addMenu(QStringLiteral("显示"));
    show->addAction(ShowSideBar);
    show->addAction(ShowIndex);
    show->addAction(ShowToolBar);
    show->addAction(ShowNaviBar);
    show->addSeparator();
    Showconfig = makeAction(QStringLiteral("Showconfig"), QStringLiteral("设置"),
                            QStringLiteral("设置界面字体，颜色，让它更加符合你的心意"));
    connect(Showconfig, &QAction::triggered, this, &TMainForm::ShowconfigExecute);
    show->addAction(Showconfig);
    ShowSharedLibrary = makeAction(QStringLiteral("ShowSharedLibrary"), QStringLiteral("共享菜谱库…"),
                                   QStringLiteral("几台电脑共用放在服务器上的菜谱库"));
    // SharedLibraryWin may be unset. The command then does nothing; when it is set, the window is
    // opened modally.
    connect(ShowSharedLibrary, &QAction::triggered, this, [this] {
        if (SharedLibraryWin)
            SharedLibraryWin->exec();
    });
    show->addAction(ShowSharedLibrary);
    ShowPhoneView = makeAction(QStringLiteral("ShowPhoneView"), QStringLiteral("手机查看…"),
                               QStringLiteral("在家里的网络上用手机浏览器看菜谱"));
    // Unlike the modal windows, this one is shown without blocking. raise and activateWindow bring
    // it to the front if it is already open behind the main window.
    connect(ShowPhoneView, &QAction::triggered, this, [this] {
        if (PhoneViewWin) {
            PhoneViewWin->show();
            PhoneViewWin->raise();
            PhoneViewWin->activateWindow();
        }
    });
    show->addAction(ShowPhoneView);
    show->addSeparator();
    show->addAction(AlignH);
    show->addAction(AlignV);

    QMenu *output = bar->addMenu(QStringLiteral("输出"));
    SaveAsHtml = makeCommand(QStringLiteral("SaveAsHtml"), QStringLiteral("保存为网页"), &TMainForm::SaveAsHtmlExecute);
    output->addAction(SaveAsHtml);
    SaveAsText = makeCommand(QStringLiteral("SaveAsText"), QStringLiteral("保存为文本"), &TMainForm::SaveAsTextExecute);
    output->addAction(SaveAsText);
    CopyToCip = makeCommand(QStringLiteral("CopyToCip"), QStringLiteral("复制到剪贴板"), &TMainForm::CopyToCipExecute);
    output->addAction(CopyToCip);
    output->addSeparator();
    PrintCookBook = makeCommand(QStringLiteral("PrintCookBook"), QStringLiteral("打印菜谱"),
                                &TMainForm::PrintCookBookExecute);
    output->addAction(PrintCookBook);
    SaveAsPdf = makeCommand(QStringLiteral("SaveAsPdf"), QStringLiteral("保存为PDF"), &TMainForm::SaveAsPdfExecute);
    SaveAsPdf->setToolTip(QStringLiteral("把当前菜谱按打印的样子保存为PDF文件"));
    output->addAction(SaveAsPdf);
    PrintCookBookPreview = makeCommand(QStringLiteral("PrintCookBookPreview"), QStringLiteral("打印预览"),
                                       &TMainForm::PrintCookBookPreviewExecute, QStringLiteral("打印当前菜谱"));
    output->addAction(PrintCookBookPreview);
    output->addSeparator();
    GeneBasket = makeCommand(QStringLiteral("GeneBasket"), QStringLiteral("购物清单"), &TMainForm::GeneBasketExecute,
                             QStringLiteral("用今日餐桌所需要的食材生成购物清单"));
    output->addAction(GeneBasket);

    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    ShowHelp = makeCommand(QStringLiteral("ShowHelp"), QStringLiteral("使用帮助"), [this] { ShowHelpExecute(); },
                           QStringLiteral("看看使用帮助"));
    help->addAction(ShowHelp);
    QAction *showTips = makeAction(QStringLiteral("ShowTips"), QStringLiteral("厨房小窍门"));
    connect(showTips, &QAction::triggered, this, &TMainForm::ShowTipsExecute);
    help->addAction(showTips);
    VisitVuvu = makeCommand(QStringLiteral("VisitVuvu"), QStringLiteral("访问Vuvu网站"), &TMainForm::VisitVuvuExecute);
    help->addAction(VisitVuvu);
    MailToVuvu = makeCommand(QStringLiteral("MailToVuvu"), QStringLiteral("写信给Vuvu"), &TMainForm::MailToVuvuExecute);
    help->addAction(MailToVuvu);
    // The "使用帮助" group of the control bar offers three of them.
    QAction *const helpCommands[] = {ShowHelp, VisitVuvu, showTips};
    // The order here must match the order in which buildSideBar created m_helpButtons: ShowHelp,
    // VisitVuvu, ShowTips.
    for (int i = 0; i < 3; ++i)
        m_helpButtons[i]->setDefaultAction(helpCommands[i]);
    help->addSeparator();
    QAction *showAbout = makeAction(QStringLiteral("ShowAbout"), QStringLiteral("关于Vuvu美食菜谱"));
    connect(showAbout, &QAction::triggered, this, &TMainForm::ShowAboutExecute);
    help->addAction(showAbout);
    QAction *showMerlin = makeAction(QStringLiteral("Showmerlin"), QStringLiteral("梅林！梅林！"));
    connect(showMerlin, &QAction::triggered, this, &TMainForm::ShowmerlinExecute);
    help->addAction(showMerlin);

    // Pop-up menus.
    BrwPopup = new QMenu(this);
    BrwPopup->setObjectName(QStringLiteral("BrwPopup"));
    // "加入今日餐桌" of the index's menu always acts on the index; the
    // result trees' menu has its own item, which acts on the tree it was
    // opened on.
    AddToTodayMenu = makeCommand(QStringLiteral("AddToTodayMenu"), QStringLiteral("加入今日餐桌"),
                                 [this] { AddToTodayMenuExecute(BrwTreeView); });
    BrwPopup->addAction(AddToTodayMenu);
    QMenu *themeMenu = BrwPopup->addMenu(QStringLiteral("加入主题菜谱"));
    themeMenu->setObjectName(QStringLiteral("mnuAddToThemeBrw"));
    themeMenu->setEnabled(false);
    BrwPopup->addSeparator();
    QAction *expandAll = BrwPopup->addAction(QStringLiteral("全部展开"));
    expandAll->setObjectName(QStringLiteral("FullExp"));
    connect(expandAll, &QAction::triggered, this, &TMainForm::FullExpClick);
    QAction *collapseAll = BrwPopup->addAction(QStringLiteral("全部折叠"));
    collapseAll->setObjectName(QStringLiteral("FullCol"));
    connect(collapseAll, &QAction::triggered, this, &TMainForm::FullColClick);
    // With a custom policy the tree only emits a position. For a scroll area that position is in
    // viewport coordinates, so it is mapped from the viewport to place the menu under the pointer.
    BrwTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BrwTreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { BrwPopup->popup(BrwTreeView->viewport()->mapToGlobal(pos)); });

    webpop = new QMenu(this);
    webpop->setObjectName(QStringLiteral("webpop"));
    // A null entry stands for a separator. The casts give the initializer list a single element
    // type, QAction pointer.
    for (QAction *action : {CopyToCip, SaveAsHtml, SaveAsText, static_cast<QAction *>(nullptr), PrintCookBook,
                            SaveAsPdf, PrintCookBookPreview, static_cast<QAction *>(nullptr)}) {
        if (action)
            webpop->addAction(action);
        else
            webpop->addSeparator();
    }
    QMenu *styleMenu = webpop->addMenu(QStringLiteral("显示风格"));
    styleMenu->setObjectName(QStringLiteral("mnuStyle"));
    styleMenu->setEnabled(false);
    webpop->addSeparator();
    SelPicture = makeCommand(QStringLiteral("SelPicture"), QStringLiteral("选择图片"), &TMainForm::SelPictureExecute);
    webpop->addAction(SelPicture);
    webpop->addSeparator();
    webpop->addAction(showMerlin);
    // The page widget reports the position already in global coordinates, so it is passed straight
    // to popup.
    connect(WebFrame, &TWebFrame::contextMenuWanted, this,
            [this](const QPoint &globalPos) { webpop->popup(globalPos); });
}

void TMainForm::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("ActionToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ActionToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(24, 24));
    watchLayout(m_toolBar);
    QStyle *st = style();

    // Tool bar buttons whose captions differ from their commands'.
    auto addTool = [&](const char *name, const QString &caption, const QString &hint, QStyle::StandardPixmap icon) {
        QAction *a = m_toolBar->addAction(st->standardIcon(icon), caption);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        return a;
    };
    // ShowPackage is the same action as in the 文件 menu; the tool bar button shares its caption,
    // state and trigger.
    ShowPackage->setIcon(st->standardIcon(QStyle::SP_DriveFDIcon));
    m_toolBar->addAction(ShowPackage);
    m_toolBar->addAction(fixedCaptionTwin(ShowIndex, QStringLiteral("索引"), QStringLiteral("显示或隐藏菜谱索引"),
                                          st->standardIcon(QStyle::SP_FileDialogListView)));
    m_toolBar->addAction(fixedCaptionTwin(ShowSideBar, QStringLiteral("控制栏"), QStringLiteral("显示或隐藏左侧的控制栏"),
                                          st->standardIcon(QStyle::SP_FileDialogDetailedView)));
    Showconfig->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));
    m_toolBar->addAction(Showconfig);

    // The arrangement button only opens its drop-down.
    auto *arrange = new QToolButton(m_toolBar);
    arrange->setText(QStringLiteral("窗口排列"));
    arrange->setToolTip(QStringLiteral("改变菜谱索引和菜谱的排列方式"));
    arrange->setIcon(st->standardIcon(QStyle::SP_TitleBarNormalButton));
    arrange->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    arrange->setPopupMode(QToolButton::MenuButtonPopup);
    auto *arrangeMenu = new QMenu(arrange);
    arrangeMenu->addAction(AlignH);
    arrangeMenu->addAction(AlignV);
    arrange->setMenu(arrangeMenu);
    m_toolBar->addWidget(arrange);

    // The print button opens the preview handler, not PrintCookBookExecute.
    PrintTool = addTool("PrintTool", QStringLiteral("打印"), QStringLiteral("打印当前菜谱"), QStyle::SP_DialogSaveButton);
    connect(PrintTool, &QAction::triggered, this, &TMainForm::PrintCookBookPreviewExecute);
    GeneBasket->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    m_toolBar->addAction(GeneBasket);
    QAction *helpTool =
        addTool("HelpTool", QStringLiteral("帮助"), QStringLiteral("看看使用帮助"), QStyle::SP_DialogHelpButton);
    connect(helpTool, &QAction::triggered, this, [this] { ShowHelpExecute(); });
    QAction *visitTool =
        addTool("VisitVuvuTool", QStringLiteral("访问Vuvu"), QStringLiteral("访问Vuvu网站"), QStyle::SP_DirHomeIcon);
    connect(visitTool, &QAction::triggered, this, &TMainForm::VisitVuvuExecute);
    // Its own caption, the command's state: disabled while no address is set.
    visitTool->setEnabled(VisitVuvu->isEnabled());
    // Later changes to the command's enabled state are forwarded, so the button follows the
    // command for as long as both exist.
    connect(VisitVuvu, &QAction::enabledChanged, visitTool, &QAction::setEnabled);
}

QTreeWidget *TMainForm::makeRecipeTree(const QString &objectName, const QString &hint)
{
    // The tree is made without a parent. It becomes owned by whatever layout, tab widget or
    // splitter it is added to.
    auto *tree = new QTreeWidget;
    tree->setObjectName(objectName);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIconSize(QSize(20, 20));
    tree->setUniformRowHeights(true);
    if (!hint.isEmpty())
        tree->setToolTip(hint);
    // Through the palette, not a style sheet: a sheet's background would
    // hide the look the settings window gives the tree.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, QColor(0xF0, 0xF8, 0xFF));
    tree->setPalette(palette);
    // The tree is captured so BrwTreeViewChange knows which tree the node came from; it needs this
    // to remove a node that leads nowhere. Every tree made here shares this handler.
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, tree](QTreeWidgetItem *current) { BrwTreeViewChange(tree, current); });
    return tree;
}

void TMainForm::buildSideBar()
{
    LeftSideGroups = new SideGroupBar;
    LeftSideGroups->setObjectName(QStringLiteral("LeftSideGroups"));

    // 分组显示: the five grouping commands, one per row.
    auto *groupBar = new QWidget;
    groupBar->setObjectName(QStringLiteral("GroupActionbar"));
    auto *groupLayout = new QVBoxLayout(groupBar);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    for (QAction *a : {GroupByStyle, GroupByTaste, GroupByStype, GroupByCtype, GroupBySeason}) {
        auto *button = new QToolButton;
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Every grouping button gets the same icon, image 0 of the index tree's images.
        button->setIcon(IndexTree::treeImage(0));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        groupLayout->addWidget(button);
    }
    groupLayout->addStretch(1);

    // 今日餐桌
    auto *todayTabs = new QTabWidget;
    todayTabs->setTabPosition(QTabWidget::South);
    TodayMenuTree = makeRecipeTree(QStringLiteral("TodayMenuTree"), QStringLiteral("选择适当的菜谱，添加入今日餐桌"));
    TodayMenuTree->setRootIsDecorated(false);
    TodaySourceList = new QListWidget;
    TodaySourceList->setObjectName(QStringLiteral("TodaySourceList"));
    TodaySourceList->setToolTip(QStringLiteral("选择一些菜谱，加入今日餐桌，可以自动生成今日菜篮"));
    todayTabs->addTab(TodayMenuTree, QStringLiteral("餐桌"));
    todayTabs->addTab(TodaySourceList, QStringLiteral("菜篮"));

    // 查询菜谱: the search itself comes with the store's search.
    auto *searchTabs = new QTabWidget;
    searchTabs->setTabPosition(QTabWidget::South);
    // The tree is written through the out pointer, so the member, SearchNameTreeView or
    // SearchSourceTreeView, is set by the time the tab exists.
    auto makeSearchTab = [this](const QString &treeName, const QString &editName, const QString &editHint,
                                const QString &buttonName, QTreeWidget **tree) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        *tree = makeRecipeTree(treeName, QStringLiteral("使用右键菜单，可以有更多功能"));
        layout->addWidget(*tree, 1);
        auto *strip = new QWidget;
        strip->setFixedHeight(35);
        auto *stripLayout = new QHBoxLayout(strip);
        stripLayout->setContentsMargins(2, 2, 5, 2);
        auto *edit = new QLineEdit;
        edit->setObjectName(editName);
        edit->setToolTip(editHint);
        // The edit and its button start disabled; nothing in this file enables them or connects
        // them.
        edit->setEnabled(false);
        auto *button = new QPushButton(QStringLiteral("查询"));
        button->setObjectName(buttonName);
        button->setToolTip(QStringLiteral("查询"));
        button->setEnabled(false);
        stripLayout->addWidget(edit, 1);
        stripLayout->addWidget(button);
        layout->addWidget(strip);
        return page;
    };
    searchTabs->addTab(makeSearchTab(QStringLiteral("SearchNameTreeView"), QStringLiteral("KeyNameEdt"),
                                     QStringLiteral("键入要查询的菜名，按回车开始查找"),
                                     QStringLiteral("SearchNameBtn"), &SearchNameTreeView),
                       QStringLiteral("菜名"));
    searchTabs->addTab(makeSearchTab(QStringLiteral("SearchSourceTreeView"), QStringLiteral("KeySourceEdt"),
                                     QStringLiteral("键入要查询的食材，按回车开始查找"),
                                     QStringLiteral("SearchSourceBtn"), &SearchSourceTreeView),
                       QStringLiteral("食材"));
    // Index 1 is the second tab added, 食材, so the ingredient search is the tab shown first.
    searchTabs->setCurrentIndex(1);

    // 主题菜谱
    auto *themeSplitter = new QSplitter(Qt::Vertical);
    themeSplitter->setHandleWidth(3);
    ThemeListTree = makeRecipeTree(QStringLiteral("ThemeListTree"), {});
    ThemeListTree->setRootIsDecorated(false);
    ThemeShowTree = makeRecipeTree(QStringLiteral("ThemeShowTree"), {});
    ThemeShowTree->setRootIsDecorated(false);
    themeSplitter->addWidget(ThemeListTree);
    themeSplitter->addWidget(ThemeShowTree);

    // 使用帮助
    auto *helpBar = new QWidget;
    auto *helpLayout = new QVBoxLayout(helpBar);
    helpLayout->setContentsMargins(4, 4, 4, 4);
    int helpButton = 0;
    for (const char *name : {"ShowHelp", "VisitVuvu", "ShowTips"}) {
        auto *button = new QToolButton;
        // The commands come with the menus, which are built after this bar.
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        helpLayout->addWidget(button);
        // This fills m_helpButtons in the order of the names above; buildMenus relies on that
        // order when it assigns the commands.
        m_helpButtons[helpButton++] = button;
    }
    helpLayout->addStretch(1);

    LeftSideGroups->addGroup(QStringLiteral("IndexGroup"), QStringLiteral("分组显示"), groupBar, 281, true);
    LeftSideGroups->addGroup(QStringLiteral("TodayGroup"), QStringLiteral("今日餐桌"), todayTabs, 185, false);
    LeftSideGroups->addGroup(QStringLiteral("SearchGroup"), QStringLiteral("查询菜谱"), searchTabs, 204, true);
    LeftSideGroups->addGroup(QStringLiteral("ThemeGroup"), QStringLiteral("主题菜谱"), themeSplitter, 216, false);
    LeftSideGroups->addGroup(QStringLiteral("HelpGroup"), QStringLiteral("使用帮助"), helpBar, 131, false);

    auto *leftPanel = new QWidget;
    leftPanel->setObjectName(QStringLiteral("LeftMenuPanel"));
    auto *leftLayout = new QVBoxLayout(leftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(LeftSideGroups);
    // Inserting at index 0 puts the side bar to the left of m_rightSplitter, which buildCentre had
    // already added.
    m_leftSplitter->insertWidget(0, leftPanel);
}

void TMainForm::buildCentre()
{
    // This splitter is parented to the window at once and becomes the central widget at the end of
    // buildCentre. The side bar is inserted into it later.
    m_leftSplitter = new LimitedSplitter(Qt::Horizontal, this);
    m_leftSplitter->setObjectName(QStringLiteral("LeftSplitter"));
    // Neither pane can be dragged down to nothing, so the index, page and side bar stay reachable.
    m_leftSplitter->setChildrenCollapsible(false);

    m_rightSplitter = new LimitedSplitter(Qt::Vertical);
    m_rightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    m_rightSplitter->setChildrenCollapsible(false);

    m_indexPanel = new QWidget;
    m_indexPanel->setObjectName(QStringLiteral("IndexPanel"));
    auto *indexLayout = new QVBoxLayout(m_indexPanel);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    BrwTreeView = makeRecipeTree(QStringLiteral("BrwTreeView"), QStringLiteral("使用右键菜单，可以有更多功能"));
    // Expanding and collapsing index nodes is handed to IndexTree. The lambdas capture nothing, so
    // they need no tree pointer.
    connect(BrwTreeView, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) { IndexTree::nodeExpanded(item); });
    connect(BrwTreeView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) { IndexTree::nodeCollapsed(item); });
    indexLayout->addWidget(BrwTreeView);

    auto *showPanel = new QWidget;
    showPanel->setObjectName(QStringLiteral("ShowPanel"));
    auto *showLayout = new QVBoxLayout(showPanel);
    showLayout->setContentsMargins(0, 0, 0, 0);
    showLayout->setSpacing(0);
    m_naviBar = new QToolBar(QStringLiteral("NaviBar"));
    m_naviBar->setObjectName(QStringLiteral("NaviBar"));
    m_naviBar->setIconSize(QSize(20, 20));
    m_naviBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *st = style();
    RandomNavi = makeCommand(QStringLiteral("RandomNavi"), QStringLiteral("随便翻翻"), &TMainForm::RandomNaviExecute,
                             QStringLiteral("随便翻开菜谱的一页"));
    RandomNavi->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    m_naviBar->addAction(RandomNavi);
    BackwardCookbook = makeCommand(QStringLiteral("BackwardCookbook"), QStringLiteral("向后"),
                                   &TMainForm::BackwardCookbookExecute);
    BackwardCookbook->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    ForwardCookbook = makeCommand(QStringLiteral("ForwardCookbook"), QStringLiteral("向前"),
                                  &TMainForm::ForwardCookbookExecute);
    ForwardCookbook->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    m_naviBar->addSeparator();
    // The two history commands appear as icon-only buttons; RandomNavi, added as a plain action,
    // keeps its caption beside the icon.
    for (QAction *a : {BackwardCookbook, ForwardCookbook}) {
        auto *button = new QToolButton;
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_naviBar->addWidget(button);
    }
    m_naviBar->addSeparator();
    // Disabled until the reader is there (buildSpeech), which wires them.
    const struct { QAction **action; const char *name; const char *caption; const char *hint; QStyle::StandardPixmap icon; } speech[] = {
        {&SpeechPlay, "SpeechPlay", "朗读菜谱", "朗读现在显示的菜谱", QStyle::SP_MediaPlay},
        {&SpeechStop, "SpeechStop", "停止", "停止朗读菜谱", QStyle::SP_MediaStop},
        {&SpeechPause, "SpeechPause", "暂停", "暂停朗读菜谱", QStyle::SP_MediaPause},
    };
    for (const auto &s : speech) {
        // laterAction creates each speech command disabled. The loop stores it in the member that
        // `action` points to before it is given an icon and a button.
        QAction *a = laterAction(QString::fromLatin1(s.name), QString::fromUtf8(s.caption), QString::fromUtf8(s.hint));
        *s.action = a;
        a->setIcon(st->standardIcon(s.icon));
        auto *button = new QToolButton;
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_naviBar->addWidget(button);
    }
    buildServings();
    showLayout->addWidget(m_naviBar);
    WebFrame = new TWebFrame;
    WebFrame->setObjectName(QStringLiteral("WebFrame"));
    showLayout->addWidget(WebFrame, 1);

    // The index goes on top and the page below, inside the vertical splitter.
    m_rightSplitter->addWidget(m_indexPanel);
    m_rightSplitter->addWidget(showPanel);
    m_leftSplitter->addWidget(m_rightSplitter);
    m_leftSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_leftSplitter);
}

void TMainForm::FirstDo()
{
    // MainReady stays false while the settings are read and the front page is requested. It turns
    // true only after both.
    MainReady = false;
    // These defaults are set before Readini runs. The pair style/taste differs from the
    // GroupByStyle command's style/ctype.
    FirstGroupField = QStringLiteral("style");
    SecondGroupField = QStringLiteral("taste");
    ShowDetails = true;
    Readini();
    // The window comes up first; the browser starts once it is drawn.
    OpenPageFileWhenDrawn(WebFrame, QDir(AppDir).filePath(QStringLiteral("front/front.htm")));
    MainReady = true;
    // Speech is set up last, after the window has been marked ready.
    Speech->InitSpeechVoice();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The theme on show keeps its changes in the tree until it is left;
    // closing leaves it too, or a recipe just dropped on it would be lost.
    ThemeListTreeChanging(ThemeListTree->currentItem());
    // Settings are saved after the theme has been left, so any state the theme step changes is
    // included, and the close is then always accepted.
    SaveIni();
    event->accept();
}

void TMainForm::setStore(TMainDataModule *store)
{
    // A null store is accepted. The theme store is still connected, but no library signals are
    // hooked up, and index and page commands return early.
    m_store = store;
    connectThemeStore();
    if (m_store) {
        connect(m_store, &TMainDataModule::changedElsewhere, this, &TMainForm::LibraryChangedElsewhere);
        connect(m_store, &TMainDataModule::connectionLost, this, &TMainForm::LibraryConnectionLost);
        connect(m_store, &TMainDataModule::recipesAddedElsewhere, this, &TMainForm::RecipesAddedElsewhere);
        connect(m_store, &TMainDataModule::recipesRemovedElsewhere, this, &TMainForm::RecipesRemovedElsewhere);
    }
}

void TMainForm::setGrouping(const QString &first, const QString &second)
{
    // For example, GroupByTaste sets the fields to "taste" and "ctype", then the whole index is
    // rebuilt with those fields.
    FirstGroupField = first;
    SecondGroupField = second;
    LoadIndexTree();
}

void TMainForm::LoadIndexTree()
{
    // Any expand-all in progress is stopped first, because the tree's items are about to be
    // cleared or replaced.
    if (m_expander)
        m_expander->stop();
    if (!m_store) {
        BrwTreeView->clear();
        return;
    }
    IndexTree::LoadIndexTree(BrwTreeView, *m_store, FirstGroupField, SecondGroupField);
}

void TMainForm::ShowCookBook()
{
    // NoLocator means the store has no current row, so nothing is shown and the page stays as it
    // is.
    if (!m_store || m_store->currentLocator() == NoLocator)
        return;
    // servingsFor runs before the page is built because the page call passes Servings; the style
    // sheet path is resolved against AppDir on each call.
    servingsFor(m_store->currentLocator());
    ShowRecipePage(WebFrame, m_store->currentRecipe(), ShowDetails,
                   ResolveStylePath(AppDir, CurrentCssFile), AppDir, Servings);
}

void TMainForm::BrwTreeViewChange(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // A node whose locator is NoLocator, like one without a recipe, leaves the store and the page
    // untouched.
    const RowLocator locator = IndexTree::locatorOf(node);
    if (!m_store || locator == NoLocator)
        return;
    if (!m_store->moveTo(locator)) {
        // The row is gone with its package: the page stays as it is and
        // the node, which leads nowhere now, goes.
        dropGoneNode(tree, node);
        return;
    }
    // The order matters. The store must be on the new row before the page is drawn, and the
    // history and the recipeShown signal record the recipe actually shown.
    ShowCookBook();
    AddToHistory();
    emit recipeShown(locator);
}

namespace {

// Children are visited first, so the whole subtree is collapsed. Only items with children are
// collapsed, so leaves are never touched.
void collapseRecursive(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        collapseRecursive(item->child(i));
    if (item->childCount() > 0)
        item->setExpanded(false);
}

} // namespace

void TMainForm::FullExpClick()
{
    // The expander is made once, on first use, and kept as a child of the window; later calls
    // reuse it.
    if (!m_expander)
        m_expander = new IndexExpander(BrwTreeView, this);
    // What rebuilds or replaces the index stops the filling first (so do
    // Esc and "全部折叠"); reading, searching and the rest may go on.
    m_expander->start({LoadIndexTreeAction, GroupByStyle, GroupByTaste, GroupByStype, GroupByCtype, GroupBySeason,
                       ShowPackage, quit});
}

void TMainForm::FullColClick()
{
    if (m_expander)
        m_expander->stop();
    // Repaints are suspended while each branch collapses and resumed after, so the tree is redrawn
    // once instead of once per item.
    BrwTreeView->setUpdatesEnabled(false);
    for (int i = 0; i < BrwTreeView->topLevelItemCount(); ++i)
        collapseRecursive(BrwTreeView->topLevelItem(i));
    BrwTreeView->setUpdatesEnabled(true);
}

void TMainForm::ShowPackageExecute()
{
    // The window is made on first use by the factory, if one is set, and kept for later calls.
    // With no factory and no window, the command does nothing.
    if (!PackageManegeWin && makePackageManegeWin)
        PackageManegeWin = makePackageManegeWin();
    if (PackageManegeWin)
        PackageManegeWin->exec();
}

void TMainForm::ShowconfigExecute()
{
    // Like the package window, the settings window is made once through its factory, then reused
    // and shown modally on each call.
    if (!ConfigWin && makeConfigWin)
        ConfigWin = makeConfigWin();
    if (ConfigWin)
        ConfigWin->exec();
}
