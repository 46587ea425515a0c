// The search panel, today's table with its basket and shopping list, and
// the reading history, on the real main window over a temporary library.
#include "testfiles.h"
#include "DataAccess.h"
#include "IndexTree.h"
#include "MainWin.h"
#include "RecipeDrop.h"
#include "ShowFrame.h"
#include "Shoplist.h"
#include "ShoplistCodes.h"
#include "WeekMenuWin.h"
#include "libraryfixture.h"
#include "writefailure.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTextDocument>
#include <QTreeWidget>

// Readable failure messages for texts and lists of texts.
namespace {

// Bundles a temporary library with a main window on it. The library opens at construction, but the
// window is built only by start(), so a test can add rows and source names before the window first
// loads them.
struct Viewer
{
    TempLibrary lib;
    // Null until start() runs, so every use of `form` must come after start().
    std::unique_ptr<TMainForm> form;

    // Opening here lets `lib.add` and `store()` be used right away, before any window exists.
    Viewer() { lib.open(); }

    // Builds the window on the library's application folder and hands it the store.
    // DataModuleCreate then runs with a callback that loads the index tree. If DataModuleCreate
    // fails, the ASSERT_TRUE returns only from start(), and the test goes on with a window whose
    // index was never loaded.
    void start()
    {
        form = std::make_unique<TMainForm>(lib.appDir());
        form->setStore(lib.store.get());
        ASSERT_TRUE(lib.store->DataModuleCreate([this] { form->LoadIndexTree(); }));
    }

    // Valid only while `lib.store` is set, which the constructor's `lib.open()` arranges.
    TMainDataModule &store() { return *lib.store; }

    // FillAllKeys runs over the index before findText looks for a node whose caption equals
    // `text`. The node found is what findText returns; a caption that is not in the tree gives
    // whatever findText returns for no match.
    QTreeWidgetItem *indexNode(const QString &text) const
    {
        IndexTree::FillAllKeys(form->BrwTreeView);
        return RecipeDrop::findText(form->BrwTreeView, text);
    }

    // Selecting the node is the same path a user's click takes. The reading-history tests rely on
    // each call showing the recipe and recording it.
    void show(const QString &name) { form->BrwTreeView->setCurrentItem(indexNode(name)); }

    // Opens the result trees' pop-up menu on `tree` and runs its item.
    void runSearchMenuItem(QTreeWidget *tree, const char *itemName)
    {
        // Emitting the signal that a right-click on the tree sends lets the window's own handling
        // of the menu run. The action is then found by its object name inside SearchResultPop and
        // triggered.
        emit tree->customContextMenuRequested(QPoint(5, 5));
        form->SearchResultPop->findChild<QAction *>(QString::fromLatin1(itemName))->trigger();
        // The menu is closed again after each item, so successive calls each start from a hidden
        // menu.
        form->SearchResultPop->hide();
    }
};

// Returns the column-0 captions of the top-level items or, when `parent` is given, of that item's
// direct children, in tree order.
QStringList texts(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
{
    QStringList out;
    // The same index loop serves both cases; only the item count and the item lookup depend on
    // `parent`.
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return out;
}

// Returns the list's texts in row order. Through `allState`, it also reports whether every row is
// checked.
QStringList basket(QListWidget *list, Qt::CheckState *allState = nullptr)
{
    QStringList out;
    // Starting at true means an empty list reports Qt::Checked.
    bool allChecked = true;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
        allChecked = allChecked && list->item(i)->checkState() == Qt::Checked;
    }
    // Written only when the caller passes a pointer, so callers that care only about the texts may
    // omit it.
    if (allState)
        *allState = allChecked ? Qt::Checked : Qt::Unchecked;
    return out;
}

} // namespace

// --- search panel -------------------------------------------------------------

TEST(SearchPanel, EnterAndButtonSearchTrimmedKeysEachAsANewBranch)
{
    Viewer v;
    // `add` returns the row's locator, which the checks below compare against the locators stored
    // on tree items.
    const RowLocator gongbao = v.lib.add("宫保鸡丁", "川菜", "麻辣", "鸡胸肉 300克\r\n花生米 50克");
    v.lib.add("葱爆羊肉", "鲁菜", "咸鲜", "羊肉 300克\r\n葱 2根");
    const RowLocator baiqie = v.lib.add("白切鸡", "粤菜", "清淡", "三黄鸡 1只\r\n姜 3片");
    v.start();

    // One row per search tab. The name key is padded with a tab and an ideographic space, and the
    // source key with plain spaces. Both keys must find the same two chicken dishes, in library
    // order.
    const struct { QLineEdit *edit; QPushButton *button; QTreeWidget *tree; const char *key; QStringList found; } tabs[] = {
        {v.form->KeyNameEdt, v.form->SearchNameBtn, v.form->SearchNameTreeView, " \t鸡\u3000", {"宫保鸡丁", "白切鸡"}},
        {v.form->KeySourceEdt, v.form->SearchSourceBtn, v.form->SearchSourceTreeView, "  鸡 ", {"宫保鸡丁", "白切鸡"}},
    };
    for (const auto &tab : tabs) {
        SCOPED_TRACE(tab.tree->objectName().toStdString());
        ASSERT_TRUE(tab.edit->isEnabled() && tab.button->isEnabled());
        tab.edit->setText("   ");
        QTest::keyClick(tab.edit, Qt::Key_Return);
        // A key of spaces alone, sent with Return, adds no branch.
        EXPECT_EQ(tab.tree->topLevelItemCount(), 0); // a blank key does nothing

        tab.edit->setText(QString::fromUtf8(tab.key));
        QTest::keyClick(tab.edit, Qt::Key_Return);
        // Return and the button each run a search, so the same key gives two branches. Both
        // branches are captioned with the trimmed key.
        tab.button->click();
        ASSERT_EQ(texts(tab.tree), (QStringList{"鸡", "鸡"}));
        QTreeWidgetItem *first = tab.tree->topLevelItem(0);
        QTreeWidgetItem *second = tab.tree->topLevelItem(1);
        EXPECT_FALSE(first->isExpanded());
        // Only the newest branch is left expanded; the older one is collapsed.
        EXPECT_TRUE(second->isExpanded());
        EXPECT_EQ(texts(tab.tree, first), tab.found);
        EXPECT_EQ(texts(tab.tree, second), tab.found);
        // A key branch carries no row, while each result carries its recipe's locator.
        EXPECT_EQ(IndexTree::locatorOf(first), NoLocator);
        EXPECT_EQ(IndexTree::locatorOf(second->child(0)), gongbao);
        EXPECT_EQ(IndexTree::locatorOf(second->child(1)), baiqie);
        // Searching shows nothing and selects nothing.
        EXPECT_EQ(tab.tree->currentItem(), nullptr);
    }
    // A key nothing matches still gets its (empty) branch.
    v.form->KeySourceEdt->setText("鲍鱼");
    v.form->SearchSourceBtn->click();
    // The source tab already holds the two "鸡" branches from the loop, so the third top-level item
    // is the branch for "鲍鱼".
    EXPECT_EQ(v.form->SearchSourceTreeView->topLevelItem(2)->childCount(), 0);
    // After all these searches nothing is current and the history is still empty.
    EXPECT_EQ(v.store().currentLocator(), NoLocator);
    EXPECT_TRUE(v.form->History.isEmpty());
}

// Keys typed as pinyin, initials or traditional characters: the branch
// keeps the key as typed, the recipes come as the store finds them.
TEST(SearchPanel, KeysBySoundKeepTheirCaption)
{
    Viewer v;
    v.lib.add("宫保鸡丁", "川菜", "麻辣", "鸡胸肉 300克\r\n花生米 50克");
    v.lib.add("土豆炖牛腩", "家常", "咸鲜", "土豆 2个\r\n牛腩 500克");
    v.lib.add("白切鸡", "粤菜", "清淡", "三黄鸡 1只\r\n姜 3片");
    v.start();

    // Each case gives the typed key, the branch caption expected, and the recipes that must be
    // found. The full-width key loses its surrounding spaces in the caption. The traditional "雞"
    // still finds both simplified "鸡" dishes, and "tu dou" keeps its inner space.
    const struct { QLineEdit *edit; QTreeWidget *tree; const char *key; const char *caption; QStringList found; } cases[] = {
        {v.form->KeyNameEdt, v.form->SearchNameTreeView, " ＧＢｊｉｄｉｎｇ ", "ＧＢｊｉｄｉｎｇ", {"宫保鸡丁"}},
        {v.form->KeyNameEdt, v.form->SearchNameTreeView, "雞", "雞", {"宫保鸡丁", "白切鸡"}},
        {v.form->KeySourceEdt, v.form->SearchSourceTreeView, "tu dou", "tu dou", {"土豆炖牛腩"}},
    };
    for (const auto &c : cases) {
        c.edit->setText(QString::fromUtf8(c.key));
        QTest::keyClick(c.edit, Qt::Key_Return);
        // The branch just added is the last top-level item.
        QTreeWidgetItem *branch = c.tree->topLevelItem(c.tree->topLevelItemCount() - 1);
        EXPECT_EQ(branch->text(0), QString::fromUtf8(c.caption));
        EXPECT_EQ(texts(c.tree, branch), c.found) << c.key;
    }
}

TEST(SearchPanel, KeyNodesShowNothingResultsShowAndAreRecorded)
{
    Viewer v;
    v.lib.add("宫保鸡丁", "川菜", "麻辣");
    const RowLocator baiqie = v.lib.add("白切鸡", "粤菜", "清淡");
    v.start();
    QTreeWidget *tree = v.form->SearchNameTreeView;
    v.form->KeyNameEdt->setText("鸡");
    v.form->SearchName->trigger();

    // The first top-level item is the key branch; making it current changes neither the page nor
    // the history.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(v.store().currentLocator(), NoLocator);
    EXPECT_TRUE(v.form->History.isEmpty());

    // Child 1 of the branch is 白切鸡, because results come in library order. Selecting it makes it
    // current and records it once.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    EXPECT_EQ(v.store().currentLocator(), baiqie);
    EXPECT_EQ(v.form->History, QList<RowLocator>{baiqie});
    // The page's first heading is read with script to show that the recipe really reached the
    // page.
    EXPECT_EQ(RunScript(v.form->WebFrame, "document.querySelector('h1').textContent").toString(),
              QStringLiteral("白切鸡"));
}

TEST(SearchPanel, PopupItemsAndClearingOneTreeOnly)
{
    Viewer v;
    v.lib.add("宫保鸡丁", "川菜", "麻辣", "鸡胸肉 300克");
    v.start();
    QStringList items;
    // Separators go in as empty strings, so the expected list below pins their positions too.
    for (QAction *a : v.form->SearchResultPop->actions())
        items << (a->isSeparator() ? QString() : a->text());
    EXPECT_EQ(items, (QStringList{"加入今日餐桌", "加入一周菜单…", "", "加入主题菜谱", "", "清除查询结果"}));
    // Index 3 counts the separator at index 2, so this is "加入主题菜谱".
    EXPECT_FALSE(v.form->SearchResultPop->actions()[3]->isEnabled()); // filled by the themes panel

    // Both trees get one "鸡" branch, so clearing one of them can be checked against the other.
    for (QLineEdit *edit : {v.form->KeyNameEdt, v.form->KeySourceEdt}) {
        edit->setText("鸡");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // "mnuClearResult" is run on the name tree only; the source tree must keep its branch.
    v.runSearchMenuItem(v.form->SearchNameTreeView, "mnuClearResult");
    EXPECT_EQ(v.form->SearchNameTreeView->topLevelItemCount(), 0);
    EXPECT_EQ(texts(v.form->SearchSourceTreeView), QStringList{"鸡"});

    // "查询菜名" and "查询食材" only bring back a hidden control bar.
    QWidget *sideBar = v.form->findChild<QWidget *>("LeftMenuPanel");
    // Each action is checked from a hidden bar. The final check confirms that neither action ran a
    // search or cleared anything.
    for (QAction *a : {v.form->SearchnameShow, v.form->SearchSourceShow}) {
        sideBar->setVisible(false);
        a->trigger();
        EXPECT_FALSE(sideBar->isHidden()) << a->objectName().toStdString();
    }
    EXPECT_EQ(texts(v.form->SearchSourceTreeView), QStringList{"鸡"});
}

TEST(SearchPanel, ResultOfARemovedRecipeIsDroppedAndShowsNothing)
{
    Viewer v;
    const RowLocator first = v.lib.add("宫保鸡丁", "川菜", "麻辣");
    const RowLocator gone = v.lib.add("白切鸡", "粤菜", "清淡");
    v.lib.add("口水鸡", "川菜", "麻辣");
    v.start();
    QTreeWidget *tree = v.form->SearchNameTreeView;
    v.form->KeyNameEdt->setText("鸡");
    v.form->SearchName->trigger();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ASSERT_EQ(v.store().currentLocator(), first);

    // The recipe is deleted behind the window's back, while its result is still in the tree.
    ASSERT_TRUE(v.store().deleteRecipe(gone));
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    // Lets anything the selection change queued run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(v.store().currentLocator(), first); // the page stays as it was
    // The stale result is taken out of the branch, and the remaining results keep their order.
    EXPECT_EQ(texts(tree, tree->topLevelItem(0)), (QStringList{"宫保鸡丁", "口水鸡"}));
    EXPECT_EQ(tree->currentItem(), nullptr); // no neighbour took its place and showed
    // The earlier recording of 宫保鸡丁 is the only entry; the removed recipe was never recorded.
    EXPECT_EQ(v.form->History, QList<RowLocator>{first});
}

// --- today's table ------------------------------------------------------------

TEST(TodayTable, MenuAndDragTakeEachRecipeOnceAndNoGroups)
{
    Viewer v;
    v.lib.add("宫保鸡丁", "川菜", "麻辣");
    const RowLocator baiqie = v.lib.add("白切鸡", "粤菜", "清淡");
    v.lib.add("口水鸡", "川菜", "麻辣");
    v.start();
    TMainForm &f = *v.form;
    QTreeWidget *today = f.TodayMenuTree;
    // The toolbar carries the shopping-list action, which starts disabled while the table is
    // empty.
    QToolBar *toolBar = f.findChild<QToolBar *>("ActionToolBar1");
    EXPECT_TRUE(toolBar->actions().contains(f.GeneBasket));
    EXPECT_FALSE(f.GeneBasket->isEnabled());

    // From the index's pop-up menu.
    v.show("宫保鸡丁");
    f.AddToTodayMenu->trigger();
    // The second trigger on the same recipe adds nothing.
    f.AddToTodayMenu->trigger();
    EXPECT_EQ(texts(today), QStringList{"宫保鸡丁"});
    EXPECT_TRUE(f.GeneBasket->isEnabled());
    // The first top-level item of the index is a group, and adding it does nothing.
    f.BrwTreeView->setCurrentItem(f.BrwTreeView->topLevelItem(0));
    f.AddToTodayMenu->trigger();
    EXPECT_EQ(today->topLevelItemCount(), 1);

    // From a result tree's pop-up menu: results yes, key nodes no.
    f.KeyNameEdt->setText("鸡");
    f.SearchName->trigger();
    QTreeWidget *results = f.SearchNameTreeView;
    // The key branch is made current first and must be ignored. Child 1 is 白切鸡, which is added.
    // Child 0 is 宫保鸡丁, which is already on the table.
    results->setCurrentItem(results->topLevelItem(0));
    v.runSearchMenuItem(results, "mnuAddToToday");
    results->setCurrentItem(results->topLevelItem(0)->child(1));
    v.runSearchMenuItem(results, "mnuAddToToday");
    results->setCurrentItem(results->topLevelItem(0)->child(0));
    v.runSearchMenuItem(results, "mnuAddToToday");
    EXPECT_EQ(texts(today), (QStringList{"宫保鸡丁", "白切鸡"}));
    EXPECT_EQ(IndexTree::locatorOf(today->topLevelItem(1)), baiqie);

    // By drag: only recipes of the index, only once.
    EXPECT_TRUE(f.BrwTreeView->dragEnabled());
    EXPECT_EQ(f.BrwTreeView->defaultDropAction(), Qt::CopyAction);
    // Each drag gives the selected index node, the widget the drag starts from, and whether the
    // drop should add a dish.
    struct { QTreeWidgetItem *selected; QObject *source; bool taken; } drags[] = {
        {f.BrwTreeView->topLevelItem(0), f.BrwTreeView, false},           // group, level 0
        {f.BrwTreeView->topLevelItem(0)->child(0), f.BrwTreeView, false}, // group, level 1
        {v.indexNode("白切鸡"), f.BrwTreeView, false},                    // already on the table
        {v.indexNode("口水鸡"), results, false},                          // not from the index
        {v.indexNode("口水鸡"), f.BrwTreeView, true},
        {v.indexNode("口水鸡"), f.BrwTreeView, false},
    };
    for (const auto &d : drags) {
        f.BrwTreeView->setCurrentItem(d.selected);
        // DragOver answers whether the drop would be accepted. DragDrop returns a non-null item
        // only when a dish was really added.
        const bool over = f.TodayMenuTreeDragOver(d.source);
        const bool added = f.TodayMenuTreeDragDrop(today, d.source) != nullptr;
        EXPECT_EQ(added, d.taken) << d.selected->text(0).toStdString();
        if (d.taken) {
            EXPECT_TRUE(over);
        }
        // Acceptance is checked only where it must be refused: groups, meaning levels below 2, and
        // drags from another widget. For the dish already on the table, only the failed drop is
        // checked.
        if (RecipeDrop::level(d.selected) < 2 || d.source != f.BrwTreeView) {
            EXPECT_FALSE(over) << d.selected->text(0).toStdString();
        }
    }
    EXPECT_EQ(texts(today), (QStringList{"宫保鸡丁", "白切鸡", "口水鸡"}));

    // Taking every dish off disables the shopping list again.
    while (today->topLevelItemCount() > 0) {
        today->setCurrentItem(today->topLevelItem(0));
        f.DelFromTodaymenu->trigger();
    }
    EXPECT_FALSE(f.GeneBasket->isEnabled());
    // With no current dish, the removal action must not fail.
    f.DelFromTodaymenu->trigger(); // nothing selected: nothing happens
}

TEST(TodayTable, BasketIsTheUnionInOrderAllCheckedAfterEveryRebuild)
{
    Viewer v;
    // Listed longest first: 五花肉 花生米 鸡胸肉 冰糖 牛奶 姜 葱.
    for (const char *n : {"五花肉", "葱", "姜", "冰糖", "鸡胸肉", "花生米", "牛奶"})
        ASSERT_TRUE(v.store().appendSourceName(QString::fromUtf8(n)));
    // Of all the lines here, only the registered names count. 大米 is not registered, so 白粥 adds
    // nothing to the basket. 姜汁 in 姜撞奶 brings no entry beyond those already listed; 牛奶 is the only
    // one it adds.
    v.lib.add("红烧肉", "家常菜", "咸鲜", "五花肉 500克\r\n葱 2根\r\n姜 3片\r\n冰糖 30克");
    v.lib.add("宫保鸡丁", "川菜", "麻辣", "鸡胸肉 300克\r\n花生米 50克\r\n姜 1块\r\n葱 1根");
    const RowLocator gone = v.lib.add("姜撞奶", "粤菜", "甜", "姜汁 1勺\r\n牛奶 200毫升");
    const RowLocator plain = v.lib.add("白粥", "家常菜", "清淡", "大米 100克");
    v.start();
    TMainForm &f = *v.form;

    for (const char *dish : {"红烧肉", "宫保鸡丁", "姜撞奶"}) {
        f.BrwTreeView->setCurrentItem(v.indexNode(dish));
        f.AddToTodayMenu->trigger();
    }
    Qt::CheckState state;
    EXPECT_EQ(basket(f.TodaySourceList, &state),
              (QStringList{"五花肉", "冰糖", "姜", "葱", "花生米", "鸡胸肉", "牛奶"}));
    EXPECT_EQ(state, Qt::Checked);

    // Rebuilding leaves the page's recipe current.
    v.show("白粥");
    // The rebuild is called directly here, with 白粥 shown but not on the table.
    f.TodayMenuTreeAddition();
    EXPECT_EQ(v.store().currentLocator(), plain);

    // A removed recipe leaves the table at the next rebuild, which also
    // checks every name again.
    f.TodaySourceList->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(v.store().deleteRecipe(gone));
    f.BrwTreeView->setCurrentItem(v.indexNode("白粥"));
    // Adding 白粥 triggers the rebuild. The rebuild drops the deleted 姜撞奶 and, with it, 牛奶, the only
    // name that dish contributed.
    f.AddToTodayMenu->trigger();
    EXPECT_EQ(texts(f.TodayMenuTree), (QStringList{"红烧肉", "宫保鸡丁", "白粥"}));
    EXPECT_EQ(basket(f.TodaySourceList, &state),
              (QStringList{"五花肉", "冰糖", "姜", "葱", "花生米", "鸡胸肉"}));
    EXPECT_EQ(state, Qt::Checked);

    // Taking a dish off takes off what only it needed.
    f.TodayMenuTree->setCurrentItem(f.TodayMenuTree->topLevelItem(0));
    f.DelFromTodaymenu->trigger();
    // Taking off 红烧肉 drops 五花肉 and 冰糖. 姜 and 葱 stay because 宫保鸡丁 still needs them.
    EXPECT_EQ(basket(f.TodaySourceList), (QStringList{"花生米", "鸡胸肉", "姜", "葱"}));
}

TEST(TodayTable, ShoppingListTextAndTheSavedFile)
{
    Viewer v;
    for (const char *n : {"葱", "姜", "羊肉"})
        ASSERT_TRUE(v.store().appendSourceName(QString::fromUtf8(n)));
    v.lib.add("葱爆羊肉", "鲁菜", "咸鲜", "羊肉 300克\r\n葱 2根\r\n姜 1块");
    v.start();
    TMainForm &f = *v.form;
    f.BrwTreeView->setCurrentItem(v.indexNode("葱爆羊肉"));
    f.AddToTodayMenu->trigger();
    TShoplistWin *win = f.ShoplistWin;
    EXPECT_EQ(win->windowTitle(), QStringLiteral("查看购物清单"));
    const QStringList ingredients = basket(f.TodaySourceList);
    // Three registered names, all used by the one dish.
    ASSERT_EQ(ingredients.size(), 3);

    // The expected lines below put 羊肉 at entry 0 and 葱 at entry 2. Unchecking entry 1 therefore
    // leaves 姜 out of the list.
    f.TodaySourceList->item(1)->setCheckState(Qt::Unchecked);
    // A main window low on the screen: the list still opens wholly on it.
    const QRect screen = f.screen()->availableGeometry();
    // The window is placed 250 pixels above the bottom of the usable area and is 240 pixels tall.
    // A list opened below it would run off the screen.
    f.setGeometry(QRect(screen.bottomLeft() - QPoint(0, 250), QSize(500, 240)));
    f.GeneBasket->trigger();
    EXPECT_TRUE(win->isVisible());
    // The whole frame of the list, border included, must lie inside the usable area.
    EXPECT_TRUE(screen.contains(win->frameGeometry()));
    // Each name is followed by what the dishes need of it.
    EXPECT_EQ(win->lines(), (QStringList{"购物清单", "", ingredients[0] + " 300克", ingredients[2] + " 2根"}));

    for (int i = 0; i < f.TodaySourceList->count(); ++i)
        f.TodaySourceList->item(i)->setCheckState(Qt::Unchecked);
    f.GeneBasket->trigger();
    // With nothing checked, only the title and its blank line remain.
    EXPECT_EQ(win->lines(), (QStringList{"购物清单", ""}));

    // Saving: the output folder is made, the proposed name offered, and the
    // memo's text (edits included) written as GBK lines ended by CR LF.
    win->ShopListMemo->setPlainText(QStringLiteral("购物清单\n\n葱 两根\n"));
    const QString folder = v.lib.appDir() + "output";
    // The folder must not exist beforehand, so the save is what creates it.
    ASSERT_FALSE(QFileInfo::exists(folder));
    QStringList asked;
    QString answer = folder + "/list.txt";
    // Replaces the file dialog: it records the folder and name offered, and returns `answer` as if
    // the user had chosen it.
    win->askFileName = [&](const QString &dir, const QString &proposed) {
        asked << QDir(dir).absolutePath() << proposed;
        return answer;
    };
    QStringList errors;
    // Error messages are collected instead of being shown, so the checks can count and read them.
    win->showError = [&](const QString &m) { errors << m; };
    win->SaveButton->click();
    EXPECT_EQ(asked, (QStringList{QDir(folder).absolutePath(), "购物清单.txt"}));
    // Newlines in the memo come out as CR LF, and the text is encoded as GBK.
    EXPECT_EQ(readFile(answer), Gbk::encode(u"购物清单\r\n\r\n葱 两根\r\n"));
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(errors.isEmpty());

    // Cancelled: nothing written, the window closes.
    f.GeneBasket->trigger();
    // An empty answer stands for a cancelled dialog.
    answer.clear();
    win->SaveButton->click();
    EXPECT_FALSE(win->isVisible());
    // The earlier file is the only one in the folder, so the cancelled save wrote nothing.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"list.txt"});

    // Not writable: reported, the window stays.
    f.GeneBasket->trigger();
    // The answer is the folder itself, which cannot be written as a file. One error is reported
    // and the window stays open.
    answer = folder;
    win->SaveButton->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(win->isVisible());

    // The disk refuses the bytes: said so, naming the file, the old list kept.
    answer = folder + "/list.txt";
    // 200 characters give more bytes than the 64-byte limit below lets through.
    win->ShopListMemo->setPlainText(QString(200, QChar(0x8471)));
    {
        // The limit lasts for this block only. Writes past 64 bytes fail inside it.
        const FileSizeLimit limit(64);
        win->SaveButton->click();
    }
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("无法保存购物清单"))) << errors[1].toStdString();
    EXPECT_TRUE(errors[1].contains(QDir::toNativeSeparators(answer))) << errors[1].toStdString();
    // The file keeps the text from the first save, and no other file is left beside it.
    EXPECT_EQ(readFile(answer), Gbk::encode(u"购物清单\r\n\r\n葱 两根\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"list.txt"});
    EXPECT_TRUE(win->isVisible());
    win->CloseButton->click();
    EXPECT_FALSE(win->isVisible());
}

// --- reading history ----------------------------------------------------------

TEST(ReadingHistory, KeepsTheFifteenNewest)
{
    Viewer v;
    QList<RowLocator> rows;
    for (int i = 0; i < 16; ++i)
        rows << v.lib.add(QStringLiteral("菜%1").arg(i), "家常菜", "咸鲜");
    v.start();
    // Sixteen recipes are shown in turn, one more than the history keeps.
    for (int i = 0; i < 16; ++i)
        v.show(QStringLiteral("菜%1").arg(i));
    QList<RowLocator> expected;
    // Newest first: 菜15 down to 菜1. 菜0 is pushed out.
    for (int i = 15; i >= 1; --i)
        expected << rows[i];
    EXPECT_EQ(v.form->History, expected);
    // Position 0 is the newest entry.
    EXPECT_EQ(v.form->HistoryPos, 0);
}

TEST(ReadingHistory, StepBackThenSelectPutsTheNewEntryInFront)
{
    Viewer v;
    const RowLocator a = v.lib.add("甲", "家常菜", "咸鲜");
    const RowLocator b = v.lib.add("乙", "家常菜", "咸鲜");
    const RowLocator c = v.lib.add("丙", "家常菜", "咸鲜");
    const RowLocator d = v.lib.add("丁", "家常菜", "咸鲜");
    v.start();
    TMainForm &f = *v.form;
    EXPECT_FALSE(f.ForwardCookbook->isEnabled());
    EXPECT_FALSE(f.BackwardCookbook->isEnabled());
    EXPECT_TRUE(f.RandomNavi->isEnabled());
    // With no recipe shown yet, refreshing leaves nothing current.
    f.RefreshShow(); // nothing shown yet: the start page stays
    EXPECT_EQ(v.store().currentLocator(), NoLocator);

    for (const char *n : {"甲", "乙", "丙"})
        v.show(QString::fromUtf8(n));
    f.ForwardCookbook->trigger();
    // History runs newest first, and ForwardCookbook steps towards older entries. Two steps from 丙
    // reach 甲 at position 2. That is the oldest entry, so the action turns itself off.
    f.ForwardCookbook->trigger();
    EXPECT_EQ(v.store().currentLocator(), a);
    EXPECT_EQ(RunScript(f.WebFrame, "document.querySelector('h1').textContent").toString(), QStringLiteral("甲"));
    EXPECT_EQ(f.HistoryPos, 2);
    EXPECT_FALSE(f.ForwardCookbook->isEnabled());
    EXPECT_TRUE(f.BackwardCookbook->isEnabled());
    EXPECT_EQ(f.History, (QList<RowLocator>{c, b, a}));

    v.show("丁");
    // A new selection goes in front and the position returns to 0. The older entries that were
    // stepped over are all kept.
    EXPECT_EQ(f.History, (QList<RowLocator>{d, c, b, a}));
    EXPECT_EQ(f.HistoryPos, 0);
    EXPECT_TRUE(f.ForwardCookbook->isEnabled());
    EXPECT_FALSE(f.BackwardCookbook->isEnabled());

    // Selecting a recipe again after another records it again.
    v.show("丙");
    v.show("丁");
    // The first three entries are 丁, 丙, 丁: the earlier 丁 is not removed when 丁 is selected again.
    EXPECT_EQ(f.History.mid(0, 3), (QList<RowLocator>{d, c, d}));
}

TEST(ReadingHistory, StepsSkipRemovedRecipes)
{
    Viewer v;
    const RowLocator a = v.lib.add("甲", "家常菜", "咸鲜");
    const RowLocator b = v.lib.add("乙", "家常菜", "咸鲜");
    const RowLocator c = v.lib.add("丙", "家常菜", "咸鲜");
    v.start();
    TMainForm &f = *v.form;
    for (const char *n : {"甲", "乙", "丙"})
        v.show(QString::fromUtf8(n));
    // 乙 is deleted while it sits between the other two in the history.
    ASSERT_TRUE(v.store().deleteRecipe(b));

    f.ForwardCookbook->trigger();
    EXPECT_EQ(v.store().currentLocator(), a);
    // Stepping from 丙 passes over the removed 乙, drops it from the history, and lands on 甲 at
    // position 1.
    EXPECT_EQ(f.History, (QList<RowLocator>{c, a}));
    EXPECT_EQ(f.HistoryPos, 1);
    EXPECT_FALSE(f.ForwardCookbook->isEnabled());

    ASSERT_TRUE(v.store().deleteRecipe(c));
    // From 甲, the only newer entry, 丙, has been removed. The step drops it and stays on 甲, leaving
    // a single entry.
    f.BackwardCookbook->trigger(); // nothing newer is left
    EXPECT_EQ(f.History, QList<RowLocator>{a});
    EXPECT_EQ(f.HistoryPos, 0);
    EXPECT_FALSE(f.BackwardCookbook->isEnabled());
    EXPECT_EQ(v.store().currentRecipe().name, QStringLiteral("甲"));
}

TEST(ReadingHistory, RandomPageOnOneRowAndOnNone)
{
    {
        Viewer v;
        const RowLocator only = v.lib.add("白粥", "家常菜", "清淡");
        v.start();
        // With one row, every random pick is that row. Each pick is recorded even when it repeats.
        for (int i = 0; i < 3; ++i)
            v.form->RandomNavi->trigger();
        EXPECT_EQ(v.store().currentLocator(), only);
        EXPECT_EQ(v.form->History, (QList<RowLocator>{only, only, only}));
    }
    {
        Viewer v;
        v.start();
        // On an empty library the random page shows nothing and records nothing.
        v.form->RandomNavi->trigger();
        EXPECT_EQ(v.store().currentLocator(), NoLocator);
        EXPECT_TRUE(v.form->History.isEmpty());
    }
}

// Dishes sharing an ingredient: the basket's tooltip and the list add up
// what they need and say which dish needs how much.
TEST(TodayTable, ShoppingListAddsUpSharedIngredients)
{
    Viewer v;
    for (const char *n : {"鸡蛋", "番茄", "米饭", "盐"})
        ASSERT_TRUE(v.store().appendSourceName(QString::fromUtf8(n)));
    v.lib.add("番茄炒蛋", "家常菜", "咸鲜", "番茄 2个\r\n鸡蛋 2个\r\n盐 适量");
    // This recipe uses bare LF line ends and writes "鸡蛋3个" with no space. The amount is still
    // read: 2个 plus 3个 makes the 5个 expected below.
    v.lib.add("蛋炒饭", "家常菜", "咸鲜", "米饭 1碗\n鸡蛋3个\n盐 少许");
    v.start();
    TMainForm &f = *v.form;
    for (const char *dish : {"番茄炒蛋", "蛋炒饭"}) {
        f.BrwTreeView->setCurrentItem(v.indexNode(QString::fromUtf8(dish)));
        f.AddToTodayMenu->trigger();
    }
    const auto entry = [&f](const QString &name) {
        // QList::value(0) gives a null pointer when nothing matches, so the ASSERT_TRUE below
        // catches a missing entry.
        return f.TodaySourceList->findItems(name, Qt::MatchExactly).value(0);
    };
    ASSERT_TRUE(entry("鸡蛋"));
    // The tooltip is the total line, converted from plain text with normal white-space handling.
    EXPECT_EQ(entry("鸡蛋")->toolTip(),
              Qt::convertFromPlainText(QStringLiteral("鸡蛋 5个（番茄炒蛋 2个、蛋炒饭 3个）"), Qt::WhiteSpaceNormal));
    f.GeneBasket->trigger();
    const QStringList lines = f.ShoplistWin->lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("鸡蛋 5个（番茄炒蛋 2个、蛋炒饭 3个）"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("番茄 2个")));
    // Amounts without numbers are not added up. They are joined with 、, each dish's amount is
    // still listed, and 番茄, needed by one dish only, gets no breakdown.
    EXPECT_TRUE(lines.contains(QStringLiteral("盐 适量、少许（番茄炒蛋 适量、蛋炒饭 少许）")));
}

TEST(TodayTable, EachDishKeepsItsServingsAndTheTotalsFollow)
{
    Viewer v;
    for (const char *n : {"鸡蛋", "番茄"})
        ASSERT_TRUE(v.store().appendSourceName(QString::fromUtf8(n)));
    v.lib.add("番茄炒蛋", "家常菜", "咸鲜", "番茄 2个\r\n鸡蛋 2个");
    v.lib.add("蛋炒饭", "家常菜", "咸鲜", "鸡蛋3个");
    v.start();
    TMainForm &f = *v.form;
    for (const char *dish : {"番茄炒蛋", "蛋炒饭"}) {
        f.BrwTreeView->setCurrentItem(v.indexNode(QString::fromUtf8(dish)));
        f.AddToTodayMenu->trigger();
    }
    // The servings choices live in a submenu of the table's pop-up menu, found by its object name.
    QMenu *servings = f.TodayMenuPop->findChild<QMenu *>(QStringLiteral("TodayServingsMenu"));
    ASSERT_TRUE(servings);
    const auto choose = [&](const char *dish, const QString &label) {
        f.TodayMenuTree->setCurrentItem(f.TodayMenuTree->findItems(QString::fromUtf8(dish), Qt::MatchExactly).value(0));
        // aboutToShow is emitted before the choices are read, as opening the submenu would do,
        // with the dish just made current.
        emit servings->aboutToShow();
        for (QAction *choice : servings->actions()) {
            if (choice->text() == label)
                choice->trigger();
        }
    };
    choose("番茄炒蛋", QStringLiteral("×2"));
    // 番茄炒蛋 at ×2 needs 4个 of each of its ingredients, and 蛋炒饭 at ×½ needs 1.5个 of 鸡蛋. Together
    // that is 5.5个 of 鸡蛋 and 4个 of 番茄.
    choose("蛋炒饭", QStringLiteral("×½"));
    f.GeneBasket->trigger();
    const QStringList lines = f.ShoplistWin->lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("鸡蛋 5.5个（番茄炒蛋 4个、蛋炒饭 1.5个）"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("番茄 4个")));
    // The names stay the recipes' names: the same dish is still not taken twice.
    EXPECT_EQ(texts(f.TodayMenuTree), (QStringList{"番茄炒蛋", "蛋炒饭"}));
    f.BrwTreeView->setCurrentItem(v.indexNode(QStringLiteral("番茄炒蛋")));
    // Re-adding a dish whose servings were changed still finds it already on the table.
    f.AddToTodayMenu->trigger();
    EXPECT_EQ(f.TodayMenuTree->topLevelItemCount(), 2);
}

TEST(TodayTable, ShoppingListToThePhone)
{
    Viewer v;
    ASSERT_TRUE(v.store().appendSourceName(QStringLiteral("鸡蛋")));
    v.lib.add("蛋炒饭", "家常菜", "咸鲜", "鸡蛋3个");
    v.start();
    TMainForm &f = *v.form;
    f.BrwTreeView->setCurrentItem(v.indexNode(QStringLiteral("蛋炒饭")));
    f.AddToTodayMenu->trigger();
    f.GeneBasket->trigger();
    TShoplistWin *win = f.ShoplistWin;
    // What the user typed into the list goes along.
    win->ShopListMemo->moveCursor(QTextCursor::End);
    win->ShopListMemo->insertPlainText(QStringLiteral("酱油 一瓶\n"));
    // The expected text uses plain LF line ends, unlike the saved file.
    const QString text = QStringLiteral("购物清单\n\n鸡蛋 3个\n酱油 一瓶\n");

    // Clearing the clipboard first ensures that only the copy action can make the check pass.
    QApplication::clipboard()->clear();
    win->CopyShoplist->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    win->PhoneCodes->trigger();
    ASSERT_TRUE(win->CodesWin);
    EXPECT_TRUE(win->CodesWin->isVisible());
    // A list this short fits in one code holding the whole text.
    EXPECT_EQ(win->CodesWin->codes(), QStringList{text});
    EXPECT_FALSE(win->CodesWin->CodeImage->pixmap().isNull());
    win->CodesWin->close();

    // A list long enough for several codes steps through them. Its first
    // code holds the title alone and is the smallest; the lines after it
    // each fill a code.
    QString many = QStringLiteral("购物清单\n\n");
    // Each of the three lines repeats a three-character piece 64 times after its prefix, enough to
    // need several codes.
    for (int i = 0; i < 3; ++i)
        many += QStringLiteral("第%1家：").arg(i + 1) + QStringLiteral("鸡蛋、").repeated(64) + u'\n';
    win->ShopListMemo->setPlainText(many);
    win->PhoneCodes->trigger();
    const int count = int(win->CodesWin->codes().size());
    ASSERT_GT(count, 1);
    EXPECT_FALSE(win->CodesWin->PreviousButton->isEnabled());
    // The window keeps its size over the codes, so 下一张 stays under the
    // pointer.
    QCoreApplication::processEvents();
    const QSize size = win->CodesWin->size();
    const QPoint next = win->CodesWin->NextButton->mapTo(win->CodesWin, QPoint());
    for (int i = 1; i < count; ++i) {
        win->CodesWin->NextButton->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(win->CodesWin->size(), size) << "code " << i + 1;
        EXPECT_EQ(win->CodesWin->NextButton->mapTo(win->CodesWin, QPoint()), next) << "code " << i + 1;
    }
    // Codes are counted from zero, so the last one is `count - 1`.
    EXPECT_EQ(win->CodesWin->currentCode(), count - 1);
    EXPECT_FALSE(win->CodesWin->NextButton->isEnabled());
    // Both %1 take the count, since the last code's number equals the total.
    EXPECT_EQ(win->CodesWin->CodeCaption->text(), QStringLiteral("第%1张，共%1张：请按顺序逐张扫描").arg(count));
    win->CodesWin->close();
}

// The week menu from the main window: "加入一周菜单…" and drags take a
// recipe of the index (never a group), and today's planned dishes come to
// today's table with their factors.
TEST(WeekMenuFromTheMainWindow, RecipesGoIntoTheWeekAndTodaysDishesOntoTheTable)
{
    Viewer v;
    v.lib.add("宫保鸡丁", "川菜", "麻辣", "鸡胸肉 300克");
    v.lib.add("口水鸡", "川菜", "麻辣", "鸡腿 2只");
    v.lib.store->appendSourceName(QStringLiteral("鸡腿"));
    v.start();
    TMainForm &f = *v.form;
    EXPECT_EQ(f.ShowWeekMenu->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    f.ShowWeekMenu->trigger();
    WeekMenuWin *week = f.WeekMenu;
    ASSERT_TRUE(week);
    const QDate today = week->today();
    int asked = 0;
    // Replaces the day-and-meal question: it counts the calls and always answers today's dinner.
    week->askDayAndMeal = [&](const QString &) {
        ++asked;
        return std::optional(std::pair{today, int(PlanDish::Dinner)});
    };

    v.show("宫保鸡丁");
    // This is the one call that asks; it plans 宫保鸡丁 for today's dinner.
    f.AddToWeekMenu->trigger();
    // A group of the index is no recipe: nothing is asked or added.
    f.BrwTreeView->setCurrentItem(f.BrwTreeView->topLevelItem(0));
    f.AddToWeekMenu->trigger();
    EXPECT_FALSE(week->draggedRecipe(f.BrwTreeView).has_value());
    // The group selected before made no second call.
    EXPECT_EQ(asked, 1);
    v.show("口水鸡");
    const auto dragged = week->draggedRecipe(f.BrwTreeView);
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(dragged->name, QStringLiteral("口水鸡"));
    // A drag from the basket list gives no recipe.
    EXPECT_FALSE(week->draggedRecipe(f.TodaySourceList).has_value());

    week->setPeople(5);
    // 口水鸡 is planned directly, without being asked about.
    ASSERT_TRUE(week->addRecipe(*dragged, today, PlanDish::Dinner));
    week->TodayToTable->trigger();
    EXPECT_EQ(texts(f.TodayMenuTree), (QStringList{"宫保鸡丁", "口水鸡"}));
    // The factor of five people (×2) rides along into the basket's totals.
    const QList<QListWidgetItem *> legs = f.TodaySourceList->findItems(QStringLiteral("鸡腿"), Qt::MatchExactly);
    ASSERT_EQ(legs.size(), 1);
    // 口水鸡 needs 2只 of 鸡腿, and the factor of ×2 makes the basket total 4只.
    EXPECT_EQ(legs[0]->data(TMainForm::BasketTotalRole).toString(), QStringLiteral("4只"));
    EXPECT_TRUE(f.GeneBasket->isEnabled());
    // Twice is once, as on today's table everywhere.
    week->TodayToTable->trigger();
    // Bringing today's dishes over a second time adds none that are already on the table.
    EXPECT_EQ(f.TodayMenuTree->topLevelItemCount(), 2);
}
