// Recipe search by name and ingredient, and the ingredient names of a
// recipe, against a real library file.
#include "testfiles.h"
#include "libraryfixture.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace {
using Hits = QList<TMainDataModule::SearchHit>;
} // namespace

// "中文" is D6 D0 CE C4 in GBK, and D0 CE is "形"; "丄" is 81 41, whose
// trail byte is "A". Neither key occurs in those texts.
KS_ON_BOTH_ENGINES(RecipeSearchOnEngines);

TEST_P(RecipeSearchOnEngines, ByNameInTableOrderWholeCharactersAndCase)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator exact = lib.add("鸡");
    lib.add("宫保鸡丁");
    lib.add("麻婆豆腐");
    lib.add("白切鸡");
    lib.add("Tofu");
    lib.add("tofu soup");
    lib.add("中文");
    lib.add("丄");

    const struct { const char *key; QStringList found; } cases[] = {
        {"鸡", {"鸡", "宫保鸡丁", "白切鸡"}},
        {"鸡丁", {"宫保鸡丁"}},
        {"Tofu", {"Tofu"}},
        {"tofu", {"tofu soup"}},
        {" 鸡", {}}, // the store does not trim
        {"", {}},
        {"形", {}},
        {"A", {}},
        {"红烧肉", {}},
    };
    for (const auto &c : cases) {
        Hits hits;
        const bool any = lib.store->SearchCookBookName(QString::fromUtf8(c.key), hits);
        EXPECT_EQ(hitNames(hits), c.found) << c.key;
        EXPECT_EQ(any, !c.found.isEmpty()) << c.key;
    }
    Hits hits;
    lib.store->SearchCookBookName("鸡", hits);
    EXPECT_EQ(hits.first().locator, exact);
}

TEST_P(RecipeSearchOnEngines, BySourceOnlyOnCharacterBoundaries)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator lamb = lib.add("葱爆羊肉", {}, {}, "羊肉 300克\r\n葱 2根");
    lib.add("中文菜", {}, {}, "中文");
    lib.add("丄菜", {}, {}, "丄 1个");
    lib.add("苹果派", {}, {}, "Apple 2个\r\n黄油 50克");
    lib.add("问号", {}, {}, "少许?");
    lib.add("空", {}, {}, "");
    // A long text puts the key far past the first blocks.
    lib.add("长", {}, {}, QString(500, QChar(0x6C34)) + "中文形");

    const struct { QString key; QStringList found; } cases[] = {
        {"羊肉", {"葱爆羊肉"}},
        {"葱爆", {}},           // only in the name
        {"形", {"长"}},         // never across 中文
        {"A", {"苹果派"}},      // never inside 丄
        {"a", {}},
        {"apple", {}},
        {"300克\r\n葱", {"葱爆羊肉"}},
        {"", {}},
        {QString::fromUtf8("🍳"), {}}, // no GBK form: not searched for as '?'
    };
    ASSERT_TRUE(lib.store->moveTo(lamb));
    for (const auto &c : cases) {
        Hits hits;
        EXPECT_TRUE(lib.store->SearchCookBookSource(c.key, hits)) << c.key.toStdString();
        EXPECT_EQ(hitNames(hits), c.found) << c.key.toStdString();
    }
    Hits hits;
    lib.store->SearchCookBookName("菜", hits);
    EXPECT_EQ(lib.store->currentLocator(), lamb);
    EXPECT_EQ(lib.store->currentRecipe().name, QStringLiteral("葱爆羊肉"));
}

// The library writes 番茄, 蒜薹 and 熘; a cook may type 西红柿, 蒜苔 or 溜,
// and traditional characters as well.
TEST_P(RecipeSearchOnEngines, EitherSpellingOfAWordFindsBoth)
{
    TempLibrary lib(GetParam());
    lib.open();
    lib.add("番茄炒蛋", {}, {}, "番茄 2个\r\n鸡蛋 3个");
    lib.add("西红柿鸡蛋面", {}, {}, "西红柿 1个\r\n面条 200克");
    lib.add("醋熘白菜", {}, {}, "白菜 500克\r\n醋 1勺");
    lib.add("蒜薹炒肉", {}, {}, "蒜薹 300克\r\n猪肉 100克");
    lib.add("凉拌土豆丝", {}, {}, "马铃薯 1个");

    const struct { const char *key; QStringList byName; QStringList bySource; } cases[] = {
        {"番茄", {"番茄炒蛋", "西红柿鸡蛋面"}, {"番茄炒蛋", "西红柿鸡蛋面"}},
        {"西红柿", {"番茄炒蛋", "西红柿鸡蛋面"}, {"番茄炒蛋", "西红柿鸡蛋面"}},
        {"醋溜", {"醋熘白菜"}, {}},
        {"蒜苔", {"蒜薹炒肉"}, {"蒜薹炒肉"}},
        {"蒜薹", {"蒜薹炒肉"}, {"蒜薹炒肉"}},
        {"土豆", {"凉拌土豆丝"}, {"凉拌土豆丝"}},
        {"番茄雞蛋", {"西红柿鸡蛋面"}, {}}, // traditional and another spelling at once
        {"西紅柿", {"番茄炒蛋", "西红柿鸡蛋面"}, {"番茄炒蛋", "西红柿鸡蛋面"}},
        {"茄", {"番茄炒蛋"}, {"番茄炒蛋"}}, // part of a word is no other spelling
    };
    for (const auto &c : cases) {
        Hits byName;
        lib.store->SearchCookBookName(QString::fromUtf8(c.key), byName);
        EXPECT_EQ(hitNames(byName), c.byName) << c.key;
        Hits bySource;
        lib.store->SearchCookBookSource(QString::fromUtf8(c.key), bySource);
        EXPECT_EQ(hitNames(bySource), c.bySource) << c.key;
    }
}

TEST(RecipeSearch, ClosedTablesFindNothing)
{
    TempLibrary lib(false);
    lib.open();
    Hits hits;
    EXPECT_FALSE(lib.store->SearchCookBookName("鸡", hits));
    EXPECT_TRUE(lib.store->SearchCookBookSource("鸡", hits));
    QStringList list;
    EXPECT_TRUE(lib.store->GetCurSourceList(list));
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_TRUE(list.isEmpty());
}

// The order of the index decides which of two overlapping names is listed:
// the one listed first takes its places in the text.
TEST(IngredientList, IndexOrderDecidesOverlappingNames)
{
    TempLibrary lib;
    lib.open();
    for (const char *n : {"白", "葱白", "姜"}) // insertion order is neither index order
        ASSERT_TRUE(lib.store->appendSourceName(QString::fromUtf8(n)));
    const RowLocator dish = lib.add("葱烧海参", {}, {}, "海参 2只\r\n葱白 2段\r\n姜 1块");

    ASSERT_TRUE(lib.store->moveTo(dish));
    QStringList longestFirst;
    EXPECT_TRUE(lib.store->GetCurSourceList(longestFirst));
    EXPECT_EQ(longestFirst, (QStringList{"葱白", "姜"}));

    onLibraryFile(lib.appDir(), {"DROP INDEX namelength",
                       "CREATE INDEX namelength ON sourcelist (length(name) ASC, name)"});
    QStringList shortestFirst;
    lib.store->GetCurSourceList(shortestFirst);
    EXPECT_EQ(shortestFirst, (QStringList{"姜", "白"}));
    EXPECT_EQ(lib.store->currentLocator(), dish);
}

KS_ON_BOTH_ENGINES(IngredientListOnEngines);

TEST_P(IngredientListOnEngines, AcrossRecipesEachNameOnceAtItsFirstPlace)
{
    TempLibrary lib(GetParam());
    lib.open();
    for (const char *n : {"葱白", "白糖", "白", "姜", "糖", "形", "A", "Tofu"})
        ASSERT_TRUE(lib.store->appendSourceName(QString::fromUtf8(n)));
    const RowLocator first = lib.add("一", {}, {}, "葱白 2段\r\n姜 1块");
    // 葱白 is listed already; it still takes its place here, so 白 is
    // not found inside it, nor in 白糖.
    const RowLocator second = lib.add("二", {}, {}, "葱白 1段\r\n白糖 1勺");
    const RowLocator noneKnown = lib.add("三", {}, {}, "中文 丄 tofu");
    const RowLocator empty = lib.add("四");

    QStringList list;
    for (RowLocator l : {first, second, noneKnown, empty}) {
        ASSERT_TRUE(lib.store->moveTo(l));
        EXPECT_TRUE(lib.store->GetCurSourceList(list));
    }
    EXPECT_EQ(list, (QStringList{"葱白", "姜", "白糖"}));

    // A name already held in another case counts as held.
    const RowLocator latin = lib.add("五", {}, {}, "Tofu 1块");
    QStringList seeded{"tofu"};
    EXPECT_TRUE(lib.store->GetSourceListOf(latin, seeded));
    EXPECT_EQ(seeded, QStringList{"tofu"});

    ASSERT_TRUE(lib.store->deleteRecipe(second));
    QStringList untouched{"x"};
    EXPECT_FALSE(lib.store->GetSourceListOf(second, untouched));
    EXPECT_EQ(untouched, QStringList{"x"});
}

// A short name that only occurs inside a longer listed name is no entry of
// its own, whichever dish listed the longer one first.
TEST(IngredientList, ShortNamesInsideLongerOnesAreNoEntries)
{
    const struct
    {
        const char *longer;
        const char *shorter;
    } pairs[] = {{"食用油", "油"}, {"干辣椒", "辣椒"}, {"鸡蛋清", "鸡"}, {"白糖", "糖"}};
    for (const auto &p : pairs) {
        SCOPED_TRACE(p.longer);
        TempLibrary lib;
        lib.open();
        const QString longer = QString::fromUtf8(p.longer);
        const QString shorter = QString::fromUtf8(p.shorter);
        ASSERT_TRUE(lib.store->appendSourceName(longer));
        ASSERT_TRUE(lib.store->appendSourceName(shorter));
        const RowLocator first = lib.add("一", {}, {}, longer + " 1勺");
        const RowLocator second = lib.add("二", {}, {}, longer + " 2勺");
        const RowLocator alone = lib.add("三", {}, {}, shorter + " 3勺");
        QStringList list;
        EXPECT_TRUE(lib.store->GetSourceListOf(first, list));
        EXPECT_TRUE(lib.store->GetSourceListOf(second, list));
        EXPECT_EQ(list, QStringList{longer});
        // Written on its own, the short name is an entry.
        EXPECT_TRUE(lib.store->GetSourceListOf(alone, list));
        EXPECT_EQ(list, (QStringList{longer, shorter}));
    }
}

KS_ON_BOTH_ENGINES(RecipeStoreOnEngines);

TEST_P(RecipeStoreOnEngines, LocatorAtFollowsTableOrder)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator a = lib.add("甲");
    const RowLocator b = lib.add("乙");
    const RowLocator c = lib.add("丙");
    ASSERT_TRUE(lib.store->deleteRecipe(b));
    EXPECT_EQ(lib.store->locatorAt(0), a);
    EXPECT_EQ(lib.store->locatorAt(1), c);
    EXPECT_FALSE(lib.store->locatorAt(2));
    EXPECT_FALSE(lib.store->locatorAt(-1));
}

// Removals leave gaps in the ids; the draw must land on existing rows only
// and favour none of them, also when gaps are most of the id range.
TEST_P(RecipeStoreOnEngines, RandomRowIsUniformOverExistingRows)
{
    for (const int keepEvery : {2, 100}) {
        TempLibrary lib(GetParam());
        lib.open();
        QList<RowLocator> kept;
        for (int i = 0; i < 4 * keepEvery; ++i) {
            const RowLocator row = lib.add(QStringLiteral("菜%1").arg(i));
            if (i % keepEvery == keepEvery - 1)
                kept << row;
            else
                ASSERT_TRUE(lib.store->deleteRecipe(row));
        }
        QRandomGenerator random(42);
        QHash<RowLocator, int> hits;
        constexpr int Draws = 2000;
        for (int d = 0; d < Draws; ++d) {
            ASSERT_TRUE(lib.store->moveToRandom(random));
            const RowLocator row = lib.store->currentLocator();
            ASSERT_TRUE(kept.contains(row)) << row;
            EXPECT_EQ(lib.store->currentRecipe().name, lib.store->recipe(row)->name);
            ++hits[row];
        }
        for (const RowLocator row : kept)
            EXPECT_NEAR(hits.value(row), Draws / 4, Draws / 20) << keepEvery << " " << row;
    }
    TempLibrary empty(GetParam());
    empty.open();
    QRandomGenerator random(1);
    EXPECT_FALSE(empty.store->moveToRandom(random));
}
