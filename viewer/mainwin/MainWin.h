#pragma once

#include "CookbookRow.h"
#include "IngredientAmount.h"
#include "IniFileIO.h"
#include "TodayDish.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QToolButton;
class QFileDialog;
class QIcon;
class QPushButton;
class IndexExpander;
class TShoplistWin;
class ShoppingTotals;
class QDialog;
struct ShownTheme;
class LimitedSplitter;
class SideGroup;
class SideGroupBar;
class SpeechCookbook;
class TMainDataModule;
class RecipeRanges;
class TWebFrame;
class THelpWin;
class QUrl;
class CookSession;
class CookWindow;
class WeekMenuWin;
struct PlanDish;

// The viewer's main window: menus, tool bar, the control bar of five
// groups, the recipe index and the page with its navigation bar.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(const QString &appDir, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The data module is created after the window and fills it.
    void setStore(TMainDataModule *store);
    TMainDataModule *store() const { return m_store; }

    // --- state shared with the other parts of the window ----------------
    QString AppDir;
    QString FirstGroupField;
    QString SecondGroupField;
    bool ShowDetails = true;
    QString CurrentCssFile;
    bool MainReady = false;

    // --- controls ----------------------------------------------------------
    QTreeWidget *BrwTreeView = nullptr;
    QTreeWidget *TodayMenuTree = nullptr;
    QListWidget *TodaySourceList = nullptr;
    QTreeWidget *SearchNameTreeView = nullptr;
    QTreeWidget *SearchSourceTreeView = nullptr;
    QTreeWidget *ThemeListTree = nullptr;
    QTreeWidget *ThemeShowTree = nullptr;
    TWebFrame *WebFrame = nullptr;
    QMenu *BrwPopup = nullptr;
    QMenu *webpop = nullptr;
    SideGroupBar *LeftSideGroups = nullptr;

    // --- commands ----------------------------------------------------------
    QAction *LoadIndexTreeAction = nullptr;
    QAction *GroupByStyle = nullptr;
    QAction *GroupByTaste = nullptr;
    QAction *GroupByStype = nullptr;
    QAction *GroupByCtype = nullptr;
    QAction *GroupBySeason = nullptr;
    QAction *ShowCookBookAction = nullptr;
    QAction *ShowDetail = nullptr;
    QAction *quit = nullptr;

    void LoadIndexTree();
    // Drops from every tree, the basket, the history and the page what the
    // recipe table no longer holds (StoreCheck.cpp).
    void CheckAgainstStore();
    // The same for the recipes `gone` names, reading nothing.
    void DropRecipes(const std::function<bool(RowLocator)> &gone);
    // Another client of a shared library changed it (TMainDataModule::
    // Change flags): trees, basket, history, page and theme lists catch up
    // as after a change of this window's own (LibraryUpdates.cpp).
    void LibraryChangedElsewhere(int changes);
    // A read of a shared library failed: says the connection is lost, once
    // for a burst of failures (LibraryUpdates.cpp).
    void LibraryConnectionLost();
    // Recipes another client added or removed: the index and whatever
    // shows them catch up without reading the library again.
    void RecipesAddedElsewhere(const QList<CookbookRow> &rows);
    void RecipesRemovedElsewhere(const RecipeRanges &ids);
    // The commands that change the library follow whether it takes changes.
    void LibraryCommandsUpdate();
    void ShowCookBook();
    // Opens every group and key of the index, in steps (see IndexExpander).
    void FullExpClick();
    void FullColClick();
    IndexExpander *indexExpander() const { return m_expander; }

    // Selection handler shared by every recipe tree.
    void BrwTreeViewChange(QTreeWidget *tree, QTreeWidgetItem *node);

    // First-start steps of the window: settings and start page.
    void FirstDo();

    // ---- search panel, today's table, reading history ---------------------
    // (SearchPanel.cpp, TodayTable.cpp, History.cpp)

    // Search panel: each search adds one key node with its results below.
    QLineEdit *KeyNameEdt = nullptr;
    QLineEdit *KeySourceEdt = nullptr;
    QPushButton *SearchNameBtn = nullptr;
    QPushButton *SearchSourceBtn = nullptr;
    QMenu *SearchResultPop = nullptr;
    QAction *SearchName = nullptr;
    QAction *SearchSource = nullptr;
    QAction *SearchnameShow = nullptr;
    QAction *SearchSourceShow = nullptr;
    void SearchNameExecute();
    void SearchSourceExecute();
    // Empties the result tree the pop-up menu was opened on.
    void mnuClearResultClick(QTreeWidget *tree);

    // Today's table, its basket and the shopping list.
    QMenu *TodayMenuPop = nullptr;
    QAction *AddToTodayMenu = nullptr; // "加入今日餐桌" of the index's menu
    QAction *mnuAddToToday = nullptr;  // the same in the result trees' menu
    QAction *DelFromTodaymenu = nullptr;
    QAction *GeneBasket = nullptr;
    TShoplistWin *ShoplistWin = nullptr;
    // The save dialog of the output commands; it keeps its filter between them.
    QFileDialog *OutPutSaveDialog = nullptr; // made when first used
    QFileDialog *outPutSaveDialog();
    // Adds the selected recipe of `sourceTree` (the tree whose pop-up menu
    // was used) to today's table.
    void AddToTodayMenuExecute(QTreeWidget *sourceTree);
    void DelFromTodaymenuExecute();
    // The drop rule of the recipe lists that take recipes from the index.
    bool TodayMenuTreeDragOver(QObject *dragSource) const;
    // Adds the dragged recipe to `target`; the new node or null.
    QTreeWidgetItem *TodayMenuTreeDragDrop(QTreeWidget *target, QObject *dragSource);
    // Rebuilds the basket from today's table (after every change of it).
    void TodayMenuTreeAddition();
    // The factor a dish of today's table is cooked with (its pop-up menu's
    // "份量"); the basket's totals are made again with it.
    void setDishServings(QTreeWidgetItem *dish, double factor);
    // The basket's entries keep the total each name needs and, for a name
    // several dishes need, which dishes need how much.
    enum BasketRoles { BasketTotalRole = Qt::UserRole + 1, BasketDetailRole };
    void GeneBasketExecute();

    // Reading history: row locators, newest first; HistoryPos is the entry
    // on the page. Empty until a recipe was shown.
    static constexpr int HistoryLimit = 15;
    QList<RowLocator> History;
    int HistoryPos = 0;
    QAction *RandomNavi = nullptr;
    QAction *ForwardCookbook = nullptr;
    QAction *BackwardCookbook = nullptr;
    void AddToHistory();
    void RandomNaviExecute();
    void ForwardCookbookExecute();
    void BackwardCookbookExecute();
    // Shows the history's current recipe again (after a style change).
    void RefreshShow();
    void StartNavi();
    // ---- end of search panel, today's table, reading history -------------

    // ---- the week's menu (WeekMenuCommands.cpp) ----------------------------
    // "一周菜单" of the 显示 menu and tool bar (Ctrl+M); the window is made
    // when first needed.
    QAction *ShowWeekMenu = nullptr;
    // "加入一周菜单…" of the index's, the results', today's table's and the
    // theme's pop-up menus: the selected recipe of the tree the menu was
    // opened on.
    QAction *AddToWeekMenu = nullptr;
    WeekMenuWin *WeekMenu = nullptr;
    WeekMenuWin *weekMenu();
    void ShowWeekMenuExecute();
    void AddToWeekMenuExecute(QTreeWidget *sourceTree);
    // Puts planned dishes on today's table with their factors; a dish it
    // holds already keeps its place.
    void putOnTodayTable(const QList<PlanDish> &dishes);

    // ---- themes panel and package manager -----------------------------------
    // (ThemesPanel.cpp, PackageManegeForm.cpp)

    // Themes: ThemeListTree lists the themes (node data: the theme's row),
    // ThemeShowTree the recipes of the selected one, as recipe nodes.
    QMenu *ThemeListPop = nullptr;
    QMenu *ThemeShowListPop = nullptr;
    QMenu *mnuAddToThemeBrw = nullptr; // "加入主题菜谱" of the index's menu
    QAction *CreateThemeAction = nullptr;
    QAction *EditThemeTitle = nullptr;
    QAction *DeleteThemeAction = nullptr;
    QAction *DelFromThemeAction = nullptr;
    // Asks a question with the buttons Yes and No; true for Yes.
    std::function<bool(const QString &)> confirm;
    // Reports an error of the store with the engine's text.
    std::function<void(const QString &)> showError;

    void LoadThemeList();
    void GeneThemeMenu();
    // The selection of ThemeListTree moves from `previous` to `node`: the
    // theme left is written back, the new one shown.
    void ThemeListTreeChanging(QTreeWidgetItem *previous);
    void ThemeListTreeChange(QTreeWidgetItem *node);
    // A theme item of an "加入主题菜谱" sub-menu was chosen for the
    // selected recipe of `sourceTree`.
    void ThemeMenuClick(QTreeWidget *sourceTree, const QString &themeTitle);
    void CreateTheme();
    void EditThemeTitleClick();
    void ThemeListTreeEdited(QTreeWidgetItem *node);
    void DeleteTheme();
    void DelFromTheme();
    void ThemePnlResize();
    // The selected theme as shown (title, recipe names); nothing when no
    // theme is selected.
    std::optional<ShownTheme> shownTheme() const;
    // Row of a ThemeListTree node; NoLocator for a theme being created.
    static RowLocator themeRowOf(const QTreeWidgetItem *node);

    // Package manager: opened modally; made by makePackageManegeWin when
    // first needed unless one was handed in.
    QDialog *PackageManegeWin = nullptr;
    std::function<QDialog *()> makePackageManegeWin;
    QAction *ShowPackage = nullptr;
    void ShowPackageExecute();
    // ---- end of themes panel and package manager ----------------------------

    // Settings window: opened modally; made like the package manager.
    QDialog *ConfigWin = nullptr;
    // "共享菜谱库…" of the 显示 menu: the window that moves the library to
    // a server and back.
    QDialog *SharedLibraryWin = nullptr;
    QAction *ShowSharedLibrary = nullptr;
    // "手机查看…": serving the library to phones on the home network.
    QDialog *PhoneViewWin = nullptr;
    QAction *ShowPhoneView = nullptr;
    // The dishes on today's table, in order, for the phones' page of it.
    QList<TodayDish> todayDishes() const;
    std::function<QDialog *()> makeConfigWin;
    QAction *Showconfig = nullptr;
    void ShowconfigExecute();
    // ---- output commands, style menu, help and links ------------------------
    // (OutputCommands.cpp)

    // Commands on the recipe on the page: enabled once a recipe was shown.
    QAction *SaveAsHtml = nullptr;
    QAction *SaveAsText = nullptr;
    QAction *SaveAsPdf = nullptr;
    QAction *CopyToCip = nullptr;
    QAction *PrintCookBook = nullptr;
    QAction *PrintCookBookPreview = nullptr;
    QAction *SelPicture = nullptr;
    QAction *PrintTool = nullptr; // the tool bar's "打印": the preview
    QAction *LoadStyleMenuAction = nullptr;
    QMenu *mnuStyle = nullptr;
    // Made when first used: building a file dialog reads a folder.
    QFileDialog *OpenPictureDialog = nullptr;
    QFileDialog *openPictureDialog();
    QAction *RunBinderDesk = nullptr;
    QAction *DownLoadPackages = nullptr;
    QAction *ShowHelp = nullptr;
    QAction *VisitVuvu = nullptr;
    QAction *MailToVuvu = nullptr;
    THelpWin *HelpWin = nullptr;
    // Folder of the executables, where the package editor lies.
    QString ProgramFilesDir;

    // Runs a file dialog; the chosen file, or empty when cancelled.
    std::function<QString(QFileDialog *)> runFileDialog;
    // Hands an address to the system's browser or mail program.
    std::function<bool(const QUrl &)> openUrl;
    // Starts a program detached from the viewer.
    std::function<bool(const QString &)> startProgram;

    void SaveAsHtmlExecute();
    void SaveAsTextExecute();
    void SaveAsPdfExecute();
    void CopyToCipExecute();
    void PrintCookBookExecute();
    void PrintCookBookPreviewExecute();
    void SelPictureExecute();
    void LoadStyleMenu();
    void mnuStyleClick(const QString &title);
    void RunBinderDeskExecute();
    void DownLoadPackagesExecute();
    void ShowHelpExecute(const QString &page = {}, const QString &anchor = {});
    void VisitVuvuExecute();
    void MailToVuvuExecute();
    // Sets what the output commands allow now; runs whenever the program
    // is about to wait for input.
    void OutputCommandsUpdate();
    QString binderProgramPath() const;
    QString outputFolder() const;
    // ---- settings file and window layout -------------------------------------
    // (MainSettings.cpp, WindowLayout.cpp)

    // Start the assistant / show the tips window when the window first shows.
    bool AgentAtStart = true;
    bool TipAtStart = false;

    QAction *ShowSideBar = nullptr;
    QAction *ShowIndex = nullptr;
    QAction *ShowToolBar = nullptr;
    QAction *ShowNaviBar = nullptr;
    QAction *AlignH = nullptr; // index beside the page
    QAction *AlignV = nullptr; // index above the page
    void ShowSideBarExecute();
    void ShowIndexExecute();
    void ShowToolBarExecute();
    void ShowNaviBarExecute();
    void AlignHExecute();
    void AlignVExecute();
    // Menu captions and enabling of the commands above; runs after every
    // change of what they show or hide.
    void LayoutActionsUpdate();
    // Asked while the user drags a splitter (never for sizes the program sets).
    bool LeftSplitterCanResize(int newWidth) const;
    bool RightSplitterCanResize(int newSize) const;
    // The open heights of the side bar's groups, as the settings window
    // sets them with its side bar style.
    void SetGroups();
    // ---- end of settings file and window layout ------------------------------
    // Reading the shown recipe aloud (SpeechCookbook.cpp, MainWinSpeech.cpp).
    SpeechCookbook *Speech = nullptr;
    QAction *SpeechPlay = nullptr;
    QAction *SpeechStop = nullptr;
    QAction *SpeechPause = nullptr;
    // The cooking window and the kitchen timers (CookModeCommands.cpp).
    CookSession *CookMode = nullptr;
    QAction *StartCooking = nullptr;
    void StartCookingExecute();
    // ---- companions: tips, assistant, about box -----------------------------
    // (CompanionCommands.cpp; the windows themselves are handed in by main)
    bool AgentAvailable = false;
    QDialog *TipForm = nullptr;
    std::function<QDialog *()> makeTipForm; // when TipForm is first needed
    QDialog *AboutBox = nullptr;
    // Starts (or welcomes again) the assistant character.
    std::function<void()> StartAssistant;
    void ShowTipsExecute();
    void ShowAboutExecute();
    void ShowmerlinExecute();
    // ---- end of companions ------------------------------------------------------

signals:
    // A recipe was brought onto the page from a tree node.
    void recipeShown(RowLocator locator);

protected:
    void closeEvent(QCloseEvent *event) override;
    // The first show may start the assistant and the tips window.
    void showEvent(QShowEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint = {});
    // A command wired to its handler where it is made.
    template <typename Handler>
    QAction *makeCommand(const QString &name, const QString &caption, Handler handler, const QString &hint = {})
    {
        QAction *action = makeAction(name, caption, hint);
        connect(action, &QAction::triggered, this, handler);
        return action;
    }
    QAction *laterAction(const QString &name, const QString &caption, const QString &hint = {});
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildSideBar();
    void buildCentre();
    void setGrouping(const QString &first, const QString &second);
    QTreeWidget *makeRecipeTree(const QString &objectName, const QString &hint);
    void Readini();
    void SaveIni();

    TMainDataModule *m_store = nullptr;
    bool m_tellingLoss = false;
    LimitedSplitter *m_leftSplitter = nullptr;
    LimitedSplitter *m_rightSplitter = nullptr;
    QWidget *m_indexPanel = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_naviBar = nullptr;
    QList<QAction *> m_namedActions;
    IndexExpander *m_expander = nullptr;
    // The buttons of the "使用帮助" group, given their commands with the menus.
    QToolButton *m_helpButtons[3] = {};

    // ---- search panel, today's table, reading history ---------------------
    void buildSearchPanel();
    void buildTodayTable();
    void buildHistory();
    void runSearch(QLineEdit *keyBox, QTreeWidget *tree, bool byName);
    void updateTodayActions();
    ShoppingTotals todayTotals(const QStringList &basketNames);
    QHash<RowLocator, QList<IngredientAmount>> m_dishAmounts;
    void updateHistoryActions();
    void stepHistory(int direction);
    // Removes a node whose recipe row is gone, once its selection is over.
    void dropGoneNode(QTreeWidget *tree, QTreeWidgetItem *node);
    QTreeWidget *m_searchPopupTree = nullptr; // where SearchResultPop was opened

    void buildWeekMenu();
    // People, shopping units and staples of the week menu, in cookbook.ini.
    void saveWeekMenuSettings();
    QTreeWidget *m_weekPopupTree = nullptr; // where "加入一周菜单…" was asked

    // ---- output commands ----------------------------------------------------
    void buildOutputCommands();
    // Shows the save dialog on the output folder proposing `proposedName`;
    // the chosen file or empty.
    QString askOutputFile(const QString &proposedName);
    // The current recipe when one was shown, else null.
    const CookbookRow *shownRecipe() const;
    QMetaObject::Connection m_idleUpdates;

    // ---- themes panel and package manager -----------------------------------
    void buildThemesPanel();
    void connectThemeStore();
    void appendPackageTheme(const QString &title, RowLocator row);
    QTreeWidgetItem *newThemeNode(const QString &title, RowLocator row);
    void fillThemeMenu(QMenu *menu, const std::function<QTreeWidget *()> &sourceTree);
    // Set while the program itself changes ThemeListTree, so that only the
    // user's selections and title edits reach the handlers.
    bool m_themeTreeBusy = false;

    // ---- settings file and window layout -------------------------------------
    void buildLayoutCommands();
    // A tool bar button that runs `command` under a caption of its own.
    QAction *fixedCaptionTwin(QAction *command, const QString &caption, const QString &hint, const QIcon &icon);
    // Keeps the layout commands' captions in step when `bar` is shown or hidden.
    void watchLayout(QWidget *bar);
    QList<QWidget *> savedTrees() const;
    QWidget *sideBarPanel() const;
    bool indexAlignTop() const;
    void setIndexAlignTop(bool top);
    // Shown sizes, or the remembered ones while a panel is hidden.
    PanelState sideBarState() const;
    PanelState indexState() const;
    void applySideBarState(const PanelState &state);
    void applyIndexState(const PanelState &state);
    // The sizes a panel had when it was last on screen (the index keeps
    // one width for beside the page and one height for above it).
    PanelState m_sideBar;
    PanelState m_index;
    void buildSpeech();
    void buildCookMode();
    QPointer<CookWindow> m_cookWin;
    bool m_firstShowDone = false;

    // ---- servings of the shown page ------------------------------------------
public:
    // The factor the page's amounts are shown with; back to ×1 whenever
    // another recipe comes on the page. Outputs and speech use it too.
    double Servings = 1;
    QToolButton *ServingsButton = nullptr;
    void setServings(double factor);

private:
    void buildServings();
    void showServings();
    // Called as a recipe is drawn: a different recipe starts at ×1.
    void servingsFor(RowLocator shown);
    RowLocator m_servingsRecipe = NoLocator;
};
