#pragma once

#include "CookbookRow.h"

#include <QMainWindow>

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
class QPushButton;
class TShoplistWin;
class QDialog;
struct ShownTheme;
class SideGroup;
class SideGroupBar;
class TMainDataModule;
class TWebFrame;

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
    void ShowCookBook();
    void FullExpClick();
    void FullColClick();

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
    QFileDialog *OutPutSaveDialog = nullptr;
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

    // Package manager: created once at start, opened modally.
    QDialog *PackageManegeWin = nullptr;
    QAction *ShowPackage = nullptr;
    void ShowPackageExecute();
    // ---- end of themes panel and package manager ----------------------------

signals:
    // A recipe was brought onto the page from a tree node.
    void recipeShown(RowLocator locator);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &caption, const QString &hint = {});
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
    QSplitter *m_leftSplitter = nullptr;
    QSplitter *m_rightSplitter = nullptr;
    QWidget *m_indexPanel = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_naviBar = nullptr;
    QList<QAction *> m_namedActions;

    // ---- search panel, today's table, reading history ---------------------
    void buildSearchPanel();
    void buildTodayTable();
    void buildHistory();
    void runSearch(QLineEdit *keyBox, QTreeWidget *tree, bool byName);
    void updateTodayActions();
    void updateHistoryActions();
    void stepHistory(int direction);
    // Removes a node whose recipe row is gone, once its selection is over.
    void dropGoneNode(QTreeWidget *tree, QTreeWidgetItem *node);
    QTreeWidget *m_searchPopupTree = nullptr; // where SearchResultPop was opened

    // ---- themes panel and package manager -----------------------------------
    void buildThemesPanel();
    void connectThemeStore();
    void appendPackageTheme(const QString &title, RowLocator row);
    QTreeWidgetItem *newThemeNode(const QString &title, RowLocator row);
    void fillThemeMenu(QMenu *menu, const std::function<QTreeWidget *()> &sourceTree);
    // Set while the program itself changes ThemeListTree, so that only the
    // user's selections and title edits reach the handlers.
    bool m_themeTreeBusy = false;
};
