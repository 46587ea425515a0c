// Starts the real main window on a temporary library, as the program does,
// and reads back what the page view shows.
#include "testfiles.h"
#include "DataAccess.h"
#include "IndexExpander.h"
#include "IndexTree.h"
#include "MainWin.h"
#include "ShowFrame.h"
#include "libraryfixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>

#include <functional>

namespace {

// Finds the first item at any depth whose column 0 matches exactly, or nullptr; only items the
// tree has already created are searched.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Runs script in the page and returns its result as a string.
QString js(TWebFrame *frame, const QString &script)
{
    return RunScript(frame, script).toString();
}

} // namespace

TEST(ViewerEndToEnd, SelectingARecipeShowsItsPage)
{
    TempLibrary lib;
    writeFile(lib.appDir() + "style/softgreen.css", "h1 {\r\n\tcolor: #2E7D32;\r\n}\r\n");
    writeFile(lib.appDir() + "front/front.htm", "<html><body><p id='front'>welcome</p></body></html>");
    lib.open();
    lib.add("宫保鸡丁", "川菜", "麻辣", "鸡胸肉 300克\r\n花生米 50克", "1. 鸡肉切丁。\r\n2. 爆炒。", "炒");
    lib.add("白切鸡", "粤菜", "清淡", "三黄鸡 1只", "煮。", "煮");

    // Built in start-up order: window, store, setStore, then DataModuleCreate, whose callback
    // loads the index tree.
    TMainForm form(lib.appDir());
    TMainDataModule store(lib.appDir());
    form.setStore(&store);
    ASSERT_TRUE(store.DataModuleCreate([&form] { form.LoadIndexTree(); }));
    EXPECT_TRUE(store.StoreReady);
    form.show();
    EXPECT_EQ(js(form.WebFrame, "document.getElementById('front') ? 'front' : ''"), QStringLiteral("front"));

    // Start-up grouping is cuisine, then taste.
    ASSERT_EQ(form.BrwTreeView->topLevelItemCount(), 2);
    // The first top-level node is a cuisine and its first child the taste 麻辣 of 宫保鸡丁.
    EXPECT_EQ(form.BrwTreeView->topLevelItem(0)->child(0)->text(0), QStringLiteral("麻辣"));

    // A group node shows nothing.
    QList<RowLocator> shown;
    QObject::connect(&form, &TMainForm::recipeShown, [&](RowLocator l) { shown << l; });
    form.BrwTreeView->setCurrentItem(form.BrwTreeView->topLevelItem(0));
    EXPECT_TRUE(shown.isEmpty());

    // Recipes come below their key when it is opened.
    EXPECT_FALSE(findNode(form.BrwTreeView, "宫保鸡丁"));
    form.BrwTreeView->topLevelItem(0)->child(0)->setExpanded(true);
    QTreeWidgetItem *node = findNode(form.BrwTreeView, "宫保鸡丁");
    ASSERT_TRUE(node);
    form.BrwTreeView->setCurrentItem(node);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(store.currentRecipe().name, QStringLiteral("宫保鸡丁"));

    EXPECT_EQ(js(form.WebFrame, "document.querySelector('h1').textContent"), QStringLiteral("宫保鸡丁"));
    const QString body = js(form.WebFrame, "document.body.innerText");
    EXPECT_TRUE(body.contains(QStringLiteral("鸡胸肉 300克"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("2. 爆炒。"))) << body.toStdString();
    // The style sheet from the settings' default path was applied.
    EXPECT_EQ(js(form.WebFrame, "getComputedStyle(document.querySelector('h1')).color"),
              QStringLiteral("rgb(46, 125, 50)"));

    // Details are shown at start; a click on the heading hides them and a
    // second click brings them back.
    const QString display = "getComputedStyle(document.getElementById('detail')).display";
    EXPECT_NE(js(form.WebFrame, display), QStringLiteral("none"));
    // The trailing '' makes the script return a string; click itself returns nothing.
    js(form.WebFrame, "document.querySelector('h1').click(); ''");
    EXPECT_EQ(js(form.WebFrame, display), QStringLiteral("none"));
    js(form.WebFrame, "document.querySelector('h1').click(); ''");
    EXPECT_NE(js(form.WebFrame, display), QStringLiteral("none"));
}

TEST(ViewerEndToEnd, GroupingCommandsRebuildTheIndex)
{
    TempLibrary lib;
    lib.open();
    lib.add("宫保鸡丁", "川菜", "麻辣", {}, {}, "炒");
    TMainForm form(lib.appDir());
    TMainDataModule store(lib.appDir());
    form.setStore(&store);
    store.DataModuleCreate([&form] { form.LoadIndexTree(); });

    // Each row: a grouping command, the expected top-level text and the text of its first child;
    // 不详 appears for fields the recipe was added without.
    const struct { QAction *action; const char *first; const char *second; } cases[] = {
        {form.GroupByStyle, "川菜", "炒"},
        {form.GroupByTaste, "麻辣", "炒"},
        {form.GroupByStype, "不详", "炒"},
        {form.GroupByCtype, "炒", "麻辣"},
        {form.GroupBySeason, "不详", "炒"},
    };
    // Every grouping leaves one top-level node, and leaves it collapsed.
    for (const auto &c : cases) {
        c.action->trigger();
        ASSERT_EQ(form.BrwTreeView->topLevelItemCount(), 1);
        QTreeWidgetItem *top = form.BrwTreeView->topLevelItem(0);
        EXPECT_EQ(top->text(0), QString::fromUtf8(c.first)) << c.action->objectName().toStdString();
        EXPECT_EQ(top->child(0)->text(0), QString::fromUtf8(c.second));
        EXPECT_FALSE(top->isExpanded());
    }
    form.FullExpClick();
    EXPECT_TRUE(form.BrwTreeView->topLevelItem(0)->child(0)->isExpanded());
    // The image index follows expansion: 1 after expanding all, 0 after collapsing all.
    EXPECT_EQ(form.BrwTreeView->topLevelItem(0)->data(0, IndexTree::ImageIndexRole).toInt(), 1);
    form.FullColClick();
    EXPECT_FALSE(form.BrwTreeView->topLevelItem(0)->isExpanded());
    EXPECT_EQ(form.BrwTreeView->topLevelItem(0)->data(0, IndexTree::ImageIndexRole).toInt(), 0);
}

TEST(ViewerEndToEnd, MissingLibraryLeavesAnEmptyIndex)
{
    // The false gives a temporary library that DataModuleCreate reports missing with "找不到数据库。",
    // yet still returns true.
    TempLibrary lib(false);
    TMainForm form(lib.appDir());
    TMainDataModule store(lib.appDir());
    QStringList messages;
    store.showMessage = [&](const QString &m) { messages << m; };
    form.setStore(&store);
    EXPECT_TRUE(store.DataModuleCreate([&form] { form.LoadIndexTree(); }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("找不到数据库。")});
    EXPECT_EQ(form.BrwTreeView->topLevelItemCount(), 0);
    // Regrouping with no database builds nothing.
    form.GroupByTaste->trigger();
    EXPECT_EQ(form.BrwTreeView->topLevelItemCount(), 0);
}

TEST(ViewerEndToEnd, CommandsNotBuiltYetAreDisabled)
{
    TempLibrary lib;
    // No store is set; these checks need only the constructed window.
    TMainForm form(lib.appDir());
    for (const char *name : {"SaveAsHtml", "PrintCookBook", "SpeechPlay", "StartCooking"}) {
        QAction *a = form.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vuvu美食菜谱"));
    EXPECT_EQ(form.webpop->actions().size(), 15);
}

// "全部展开" on a large index goes on while the user reads; what rebuilds
// or folds the index stops it, and pressing it again keeps the one run.
TEST(ViewerEndToEnd, ExpandAllStopsForWhatChangesTheIndexOnly)
{
    TempLibrary lib;
    lib.open();
    // 3000 recipes in one batch of changes, cuisines alternating by parity, so expanding all is
    // still running when FullExpClick returns.
    ASSERT_TRUE(lib.store->beginChanges());
    for (int i = 0; i < 3000; ++i)
        lib.add(QStringLiteral("菜%1").arg(i), i % 2 ? "川菜" : "粤菜", QStringLiteral("味%1").arg(i));
    ASSERT_TRUE(lib.store->commitChanges());
    TMainForm form(lib.appDir());
    TMainDataModule store(lib.appDir());
    form.setStore(&store);
    ASSERT_TRUE(store.DataModuleCreate([&form] { form.LoadIndexTree(); }));

    // goesOn: whether the expansion should still be running after act.
    struct Case
    {
        const char *what;
        std::function<void()> act;
        bool goesOn;
    };
    const Case cases[] = {
        {"details shown or hidden", [&form] { form.ShowDetail->trigger(); }, true},
        {"the search menu", [&form] { form.SearchnameShow->trigger(); }, true},
        {"全部展开 again", [&form] { form.FullExpClick(); }, true},
        {"another grouping", [&form] { form.GroupByTaste->trigger(); }, false},
        {"全部折叠", [&form] { form.FullColClick(); }, false},
    };
    // Each case starts its own run and stops it afterwards, so the next case starts from a stopped
    // expander.
    for (const Case &c : cases) {
        form.FullExpClick();
        ASSERT_TRUE(form.indexExpander()->isRunning()) << c.what;
        c.act();
        EXPECT_EQ(form.indexExpander()->isRunning(), c.goesOn) << c.what;
        form.indexExpander()->stop();
    }
}
