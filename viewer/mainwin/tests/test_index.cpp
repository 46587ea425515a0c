#include "IndexTree.h"
#include "libraryfixture.h"

#include <QTreeWidget>

namespace {

QStringList childTexts(QTreeWidget &tree, QTreeWidgetItem *parent)
{
    QStringList texts;
    const int n = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < n; ++i)
        texts << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
    return texts;
}

int image(QTreeWidgetItem *item) { return item->data(0, IndexTree::ImageIndexRole).toInt(); }
int selectedImage(QTreeWidgetItem *item) { return item->data(0, IndexTree::SelectedIndexRole).toInt(); }

} // namespace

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
    EXPECT_EQ(childTexts(tree, mala), (QStringList{"宫保鸡丁", "宫保鸡丁"}));
    EXPECT_EQ(IndexTree::locatorOf(mala->child(0)), a);
    EXPECT_EQ(IndexTree::locatorOf(mala->child(1)), d1);
    EXPECT_EQ(IndexTree::locatorOf(mala), NoLocator);
    EXPECT_EQ(IndexTree::locatorOf(chuan), NoLocator);
    QTreeWidgetItem *unknown = tree.topLevelItem(2);
    EXPECT_EQ(childTexts(tree, unknown), (QStringList{"不详", "酸辣"}));
}

TEST(IndexTree, HoldsTheFirst499RowsOnly)
{
    TempLibrary lib;
    lib.open();
    ASSERT_TRUE(lib.store->beginChanges());
    for (int i = 1; i <= 600; ++i)
        lib.add(QStringLiteral("菜%1").arg(i), "家常菜", "咸鲜");
    ASSERT_TRUE(lib.store->commitChanges());
    ASSERT_TRUE(lib.store->moveTo(7));
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    QTreeWidgetItem *group = tree.topLevelItem(0)->child(0);
    ASSERT_EQ(group->childCount(), 499);
    EXPECT_EQ(group->child(498)->text(0), QStringLiteral("菜499"));
    EXPECT_EQ(lib.store->currentLocator(), 7); // the page's row is left alone
}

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
    QObject::connect(&tree, &QTreeWidget::itemExpanded, [](QTreeWidgetItem *i) { IndexTree::nodeExpanded(i); });
    QObject::connect(&tree, &QTreeWidget::itemCollapsed, [](QTreeWidgetItem *i) { IndexTree::nodeCollapsed(i); });
    IndexTree::LoadIndexTree(&tree, *lib.store, "style", "taste");
    QTreeWidgetItem *top = tree.topLevelItem(0);
    QTreeWidgetItem *mid = top->child(0);
    QTreeWidgetItem *leaf = mid->child(0);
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
