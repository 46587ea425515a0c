#pragma once

#include "CookbookRow.h"

#include <QMainWindow>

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
    void ShowCookBook();
    void FullExpClick();
    void FullColClick();

    // Selection handler shared by every recipe tree.
    void BrwTreeViewChange(QTreeWidget *tree, QTreeWidgetItem *node);

    // First-start steps of the window: settings and start page.
    void FirstDo();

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
};
