/*
 * Checks IndexTree and IndexExpander. IndexTree fills a QTreeWidget with groups from one field,
 * keys from a second field, and recipe leaves that are loaded only when a key is first filled or
 * opened. Empty, null and 不详 values share the 不详 node. Item data roles carry the row locator, the
 * image indices and the filled state. AddRecipes and DropEmptyKeys update an already built tree
 * from store changes without reloading it. IndexExpander opens the whole tree in steps run from
 * the event loop, and it can be stopped and started again.
 */
#include "IndexExpander.h"
#include "IndexTree.h"
#include "libraryfixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// Collects the column-0 texts of parent's children, or of the top-level items when parent is null.
QStringList childTexts(QTreeWidget &tree, QTreeWidgetItem *parent)
{
    QStringList texts;
    const int n = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < n; ++i)
        texts << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
    return texts;
}

// Read the image indices IndexTree stores in item data roles.
int image(QTreeWidgetItem *item) { return item->data(0, IndexTree::ImageIndexRole).toInt(); }
int selectedImage(QTreeWidgetItem *item) { return item->data(0, IndexTree::SelectedIndexRole).toInt(); }

} // namespace

// Groups and keys keep the order in which each value first occurs in the table, not sorted order.
// 川菜 comes from row 1, 粤菜 from row 2 and 不详 from row 5. X and x stay apart because their case
// differs. The repeated 宫保鸡丁 row becomes a second leaf with its own locator.
TEST(IndexTree, GroupsInOrderOfFirstAppearanceWithUnknownAndDuplicates)
{
    TempLibrary lib;
    lib.open();
    const RowLocator a = lib.add("宫保鸡丁", "川菜", "麻辣");
    lib.add("白切鸡", "粤菜", "清淡");
    lib.add("麻婆豆腐", "川菜", "");
    const RowLocator d1 = lib.add("宫保鸡丁", "川菜", "麻辣");
    lib.add("拍黄瓜", "", "");
    lib.add("凉拌菜", "", "酸辣");
    lib.add("Tofu", "X", "");
    lib.add("tofu", "x", "");

    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    EXPECT_EQ(childTexts(tree, nullptr), (QStringList{"川菜", "粤菜", "不详", "X", "x"}));
    QTreeWidgetItem *chuan = tree.topLevelItem(0);
    EXPECT_EQ(childTexts(tree, chuan), (QStringList{"麻辣", "不详"}));
    QTreeWidgetItem *mala = chuan->child(0);
    // Recipes come below a key when it is first opened.
    EXPECT_EQ(mala->childCount(), 0);
    EXPECT_EQ(mala->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    mala->setExpanded(true);
    EXPECT_EQ(childTexts(tree, mala), (QStringList{"宫保鸡丁", "宫保鸡丁"}));
    EXPECT_EQ(IndexTree::locatorOf(mala->child(0)), a);
    EXPECT_EQ(IndexTree::locatorOf(mala->child(1)), d1);
    // Only leaves carry a locator; group and key nodes give NoLocator.
    EXPECT_EQ(IndexTree::locatorOf(mala), NoLocator);
    EXPECT_EQ(IndexTree::locatorOf(chuan), NoLocator);
    QTreeWidgetItem *unknown = tree.topLevelItem(2);
    // Inside 不详 the keys also follow first appearance: 拍黄瓜's empty taste makes 不详 before 凉拌菜
    // brings 酸辣.
    EXPECT_EQ(childTexts(tree, unknown), (QStringList{"不详", "酸辣"}));
}

// An empty value and the stored text 不详 land in one 不详 group and one key. Filling that key merges
// their recipes in insertion order a, b, c.
TEST(IndexTree, KeysStandingForSeveralStoredValuesMergeTheirRecipesInTableOrder)
{
    TempLibrary lib;
    lib.open();
    const RowLocator a = lib.add("拍黄瓜", "", "");
    const RowLocator b = lib.add("凉面", "不详", "不详");
    const RowLocator c = lib.add("凉粉", "", "不详");
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    ASSERT_EQ(childTexts(tree, nullptr), QStringList{"不详"});
    QTreeWidgetItem *key = tree.topLevelItem(0)->child(0);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    ASSERT_TRUE(IndexTree::FillKeyNode(key));
    ASSERT_EQ(key->childCount(), 3);
    EXPECT_EQ((std::vector<RowLocator>{IndexTree::locatorOf(key->child(0)), IndexTree::locatorOf(key->child(1)),
                                       IndexTree::locatorOf(key->child(2))}),
              (std::vector<RowLocator>{a, b, c}));
    // Filling twice adds nothing.
    EXPECT_TRUE(IndexTree::FillKeyNode(key));
    EXPECT_EQ(key->childCount(), 3);
    // FillKeyNode returns false for a group and for a leaf, so only key nodes are filled.
    EXPECT_FALSE(IndexTree::FillKeyNode(tree.topLevelItem(0)));
    EXPECT_FALSE(IndexTree::FillKeyNode(key->child(0)));
}

// Every recipe of a large library can be reached by browsing, and the page's
// row is left alone while the index is built and filled.
TEST(IndexTree, LargeLibraryBrowsedToItsLastRecipe)
{
    TempLibrary lib;
    lib.open();
    const char *styles[] = {"川菜", "粤菜", "鲁菜", "苏菜"};
    const char *tastes[] = {"麻辣", "咸鲜", "酸甜"};
    // The 20000 inserts are bracketed in one change set, which commitChanges must accept.
    ASSERT_TRUE(lib.store->beginChanges());
    RowLocator last = NoLocator;
    int inLastKey = 0;
    // inLastKey counts the rows where i%4==0 (川菜) and i%3==2 (酸甜). Both hold when i%12==8, that is
    // for 8, 20, and so on up to 19988 and 20000, which makes 1667 rows.
    for (int i = 1; i <= 20000; ++i) {
        last = lib.add(QStringLiteral("菜%1").arg(i), styles[i % 4], tastes[i % 3]);
        inLastKey += i % 4 == 0 && i % 3 == 2;
    }
    ASSERT_TRUE(lib.store->commitChanges());
    // The current row is moved to 7 first, so the check at the end shows that loading and filling
    // leave it there.
    ASSERT_TRUE(lib.store->moveTo(7));

    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    // The last recipe, 菜20000, is 川菜 (20000 % 4 == 0) and 酸甜 (20000 % 3 == 2).
    const std::optional<CookbookRow> row = lib.store->recipe(last);
    ASSERT_TRUE(row);
    QTreeWidgetItem *group = IndexTree::FindChildByText(&tree, nullptr, "川菜");
    ASSERT_TRUE(group);
    QTreeWidgetItem *key = IndexTree::FindChildByText(&tree, group, "酸甜");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->childCount(), 0);
    key->setExpanded(true);
    // Opening the key loads every matching row, so its leaf count equals inLastKey and the last
    // leaf is the last row added.
    ASSERT_EQ(key->childCount(), inLastKey);
    QTreeWidgetItem *node = key->child(key->childCount() - 1);
    EXPECT_EQ(node->text(0), QStringLiteral("菜20000"));
    EXPECT_EQ(IndexTree::locatorOf(node), last);
    EXPECT_EQ(lib.store->currentLocator(), 7);

    int recipes = 0;
    // Filling every key and summing the leaves shows that no recipe is lost or doubled across the
    // groups.
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        for (int k = 0; k < tree.topLevelItem(g)->childCount(); ++k) {
            QTreeWidgetItem *each = tree.topLevelItem(g)->child(k);
            IndexTree::FillKeyNode(each);
            recipes += each->childCount();
        }
    }
    EXPECT_EQ(recipes, 20000);
}

// The placeholder item is gone after each load, so LoadIndexTree clears the tree even when the
// table gives no groups. All five field names give zero groups here.
TEST(IndexTree, EmptyTableGivesEmptyIndex)
{
    TempLibrary lib;
    lib.open();
    QTreeWidget tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
    for (const char *field : {"style", "taste", "stype", "ctype", "season"}) {
        IndexTree::LoadIndexTree(&tree, *lib.store, field, "ctype");
        EXPECT_EQ(tree.topLevelItemCount(), 0) << field;
    }
}

TEST(IndexTree, ImagesFollowLevelAndExpansion)
{
    TempLibrary lib;
    lib.open();
    lib.add("鱼香肉丝", "川菜", "鱼香");
    QTreeWidget tree;
    // The image changes checked below come from nodeExpanded and nodeCollapsed, which the tree
    // reaches only through these connections.
    QObject::connect(&tree, &QTreeWidget::itemExpanded, [](QTreeWidgetItem *i) { IndexTree::nodeExpanded(i); });
    QObject::connect(&tree, &QTreeWidget::itemCollapsed, [](QTreeWidgetItem *i) { IndexTree::nodeCollapsed(i); });
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    QTreeWidgetItem *top = tree.topLevelItem(0);
    QTreeWidgetItem *mid = top->child(0);
    ASSERT_TRUE(IndexTree::FillKeyNode(mid));
    QTreeWidgetItem *leaf = mid->child(0);
    // A closed group uses image 0 and a closed key uses 2, and opening adds one to each (1 and 3).
    // A leaf uses a separate selected image, 4 beside 5.
    EXPECT_EQ(std::make_pair(image(top), selectedImage(top)), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(image(mid), selectedImage(mid)), std::make_pair(2, 2));
    EXPECT_EQ(std::make_pair(image(leaf), selectedImage(leaf)), std::make_pair(4, 5));

    top->setExpanded(true);
    mid->setExpanded(true);
    EXPECT_EQ(std::make_pair(image(top), selectedImage(top)), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(image(mid), selectedImage(mid)), std::make_pair(3, 3));
    mid->setExpanded(false);
    top->setExpanded(false);
    EXPECT_EQ(image(top), 0);
    EXPECT_EQ(image(mid), 2);
}

// Opening everything on a huge index goes in steps; Esc or another command
// stops it where it is, and a new start opens the rest.
TEST(IndexExpander, OpensInStepsAndStopsOnEscOrAnotherCommand)
{
    // Every taste 味i is unique and the style alternates, so there are 2 groups of 2500 keys, each
    // key holding one recipe.
    TempLibrary lib;
    lib.open();
    ASSERT_TRUE(lib.store->beginChanges());
    for (int i = 0; i < 5000; ++i)
        lib.add(QStringLiteral("菜%1").arg(i), i % 2 ? "川菜" : "粤菜", QStringLiteral("味%1").arg(i));
    ASSERT_TRUE(lib.store->commitChanges());
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    // Counts the keys whose FilledRole is set, that is, keys whose recipes have been loaded.
    const auto filledKeys = [&tree] {
        int n = 0;
        for (int g = 0; g < tree.topLevelItemCount(); ++g)
            for (int k = 0; k < tree.topLevelItem(g)->childCount(); ++k)
                n += tree.topLevelItem(g)->child(k)->data(0, IndexTree::FilledRole).toBool();
        return n;
    };

    IndexExpander expander(&tree);
    QAction other;
    expander.start({&other});
    ASSERT_TRUE(expander.isRunning());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // No event loop turn happens between start and Esc. A count above zero therefore means start
    // does its first step at once, and Esc to the tree stops the run before it finishes.
    QApplication::sendEvent(&tree, &esc);
    EXPECT_FALSE(expander.isRunning());
    const int afterEsc = filledKeys();
    EXPECT_GT(afterEsc, 0);
    EXPECT_LT(afterEsc, 5000);

    // Triggering any action passed to start also stops the run.
    expander.start({&other});
    QTest::qWait(1);
    other.trigger();
    EXPECT_FALSE(expander.isRunning());

    QSignalSpy done(&expander, &IndexExpander::finished);
    expander.start({&other});
    // finished may already have been emitted before wait is entered, so a run that has stopped
    // also passes.
    ASSERT_TRUE(done.wait(60000) || !expander.isRunning());
    EXPECT_EQ(filledKeys(), 5000);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    // child(2499) is the last key of the second group, 川菜, which holds the 2500 odd-numbered rows.
    EXPECT_TRUE(tree.topLevelItem(1)->child(2499)->isExpanded());
}

// "全部展开" pressed again while it runs keeps the one run going: every
// turn of the event loop does at most one step, and the index ends opened.
TEST(IndexExpander, PressedAgainWhileRunningKeepsOneRun)
{
    TempLibrary lib;
    lib.open();
    ASSERT_TRUE(lib.store->beginChanges());
    for (int i = 0; i < 5000; ++i)
        lib.add(QStringLiteral("菜%1").arg(i), i % 2 ? "川菜" : "粤菜", QStringLiteral("味%1").arg(i));
    ASSERT_TRUE(lib.store->commitChanges());
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");

    IndexExpander expander(&tree);
    int steps = 0;
    QObject::connect(&expander, &IndexExpander::stepped, [&steps] { ++steps; });
    QAction other;
    // Four presses before any event loop turn must still make a single run.
    for (int press = 0; press < 4; ++press)
        expander.start({&other});
    int turns = 0;
    int mostStepsInATurn = 0;
    // Each processEvents call is one turn, and steps counts the stepped signals within it. The
    // loop is capped at 100000 turns.
    while (expander.isRunning() && turns < 100000) {
        steps = 0;
        QCoreApplication::processEvents();
        mostStepsInATurn = std::max(mostStepsInATurn, steps);
        ++turns;
    }
    EXPECT_FALSE(expander.isRunning());
    // A maximum of 1 means no turn ran two steps, as two runs going at once would.
    EXPECT_EQ(mostStepsInATurn, 1);
    EXPECT_TRUE(tree.topLevelItem(1)->child(2499)->isExpanded());
}

// Keys never opened hold no recipe nodes; after their recipes leave the
// store they go too, with a group left empty, while the rest stays.
TEST(IndexTree, KeysNotOpenedGoWhenTheirRecipesLeave)
{
    // Deleting the only recipes of 川菜/鱼香 and 粤菜/咸鲜 lets DropEmptyKeys remove both keys, along with
    // the 川菜 group left with none.
    TempLibrary lib;
    lib.open();
    const RowLocator gone = lib.add("鱼香肉丝", "川菜", "鱼香");
    lib.add("白切鸡", "粤菜", "清淡");
    const RowLocator alsoGone = lib.add("烧鹅", "粤菜", "咸鲜");
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    ASSERT_TRUE(lib.store->deleteRecipe(gone));
    ASSERT_TRUE(lib.store->deleteRecipe(alsoGone));
    IndexTree::DropEmptyKeys(&tree);
    EXPECT_EQ(childTexts(tree, nullptr), QStringList{"粤菜"});
    EXPECT_EQ(childTexts(tree, tree.topLevelItem(0)), QStringList{"清淡"});
}

// Recipes another viewer added join the index as the store hands them
// over: below an opened key at once, into a key not opened yet when it
// is, and under new groups; a null value and an empty one share the
// unknown node, and the key then reads both.
TEST(IndexTree, RecipesAddedElsewhereJoinTheirKeysWithoutRebuilding)
{
    TempLibrary lib;
    lib.open();
    lib.add("宫保鸡丁", "川菜", "麻辣");
    lib.add("白切鸡", "粤菜", "清淡");
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    QTreeWidgetItem *mala = tree.topLevelItem(0)->child(0);
    mala->setExpanded(true);

    // Each row carries what the store would hand over for a recipe added elsewhere, including the
    // locator lib.add returned.
    QList<CookbookRow> rows;
    for (const auto &[name, style, taste] : {std::tuple{"水煮鱼", "川菜", "麻辣"}, {"白灼虾", "粤菜", "清淡"},
                                              {"拍黄瓜", "", ""}, {"醋溜土豆丝", "鲁菜", "酸辣"}}) {
        CookbookRow row;
        row.name = QString::fromUtf8(name);
        // Empty, not null, as the store reads an empty value.
        row.style = *style ? QString::fromUtf8(style) : QStringLiteral("");
        row.taste = *taste ? QString::fromUtf8(taste) : QStringLiteral("");
        row.locator = lib.add(row.name, row.style, row.taste);
        rows << row;
    }
    // The unknown taste stored as a null by another program.
    lib.sql({"UPDATE Cookbook SET taste = NULL WHERE name = '拍黄瓜'"});
    // The NULL is set both in the table and in the handed row. Filling the 不详 key later must match
    // the NULL as unknown to find 拍黄瓜, which gives the one child checked below.
    rows[2].taste = QString();
    IndexTree::AddRecipes(&tree, rows);

    // New values add groups after the existing ones, first 不详 and then 鲁菜.
    EXPECT_EQ(childTexts(tree, nullptr), (QStringList{"川菜", "粤菜", "不详", "鲁菜"}));
    // The already opened 麻辣 key gets the new recipe appended at once, with its locator.
    EXPECT_EQ(childTexts(tree, mala), (QStringList{"宫保鸡丁", "水煮鱼"}));
    EXPECT_EQ(IndexTree::locatorOf(mala->child(1)), rows[0].locator);
    QTreeWidgetItem *qingdan = tree.topLevelItem(1)->child(0);
    // 粤菜's 清淡 key was never opened, so it is left unfilled, and its first opening reads both
    // recipes from the store.
    EXPECT_EQ(qingdan->childCount(), 0);
    qingdan->setExpanded(true);
    EXPECT_EQ(childTexts(tree, qingdan), (QStringList{"白切鸡", "白灼虾"}));
    for (int group : {2, 3}) {
        QTreeWidgetItem *key = tree.topLevelItem(group)->child(0);
        key->setExpanded(true);
        EXPECT_EQ(key->childCount(), 1) << group;
    }
    EXPECT_EQ(tree.topLevelItem(3)->child(0)->child(0)->text(0), QStringLiteral("醋溜土豆丝"));
}
