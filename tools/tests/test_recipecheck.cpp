/*
 * Tests of the recipe checker against a small library built in code. lists() supplies the allowed
 * category values, and recipe() builds entries that use the first value of each list.
 * goodLibrary() and smallRules() set up a library that is just inside every rule. Each failing
 * case starts again from that library and breaks one thing, so it should yield exactly one problem
 * message.
 */
#include "recipecheck.h"

#include <gtest/gtest.h>

namespace {

// Category lists keyed by the lower-case field names the recipes use, with at least one allowed
// value each.
CategoryLists lists()
{
    return {
        {QStringLiteral("style"), {QStringLiteral("川菜"), QStringLiteral("家常菜")}},
        {QStringLiteral("ctype"), {QStringLiteral("炒"), QStringLiteral("凉拌")}},
        {QStringLiteral("time"), {QStringLiteral("10分钟")}},
        {QStringLiteral("taste"), {QStringLiteral("咸鲜")}},
        {QStringLiteral("stype"), {QStringLiteral("蔬菜")}},
        {QStringLiteral("season"), {QStringLiteral("四季")}},
    };
}

// A recipe that keeps every rule; `steps` numbered steps, a tip when asked.
RecipeSourceEntry recipe(const QString &name, int steps, bool tip)
{
    // Every category field takes the first value of its list in lists(), and the three source
    // lines each carry an accepted amount or word.
    RecipeSourceEntry r;
    r.name = name;
    r.fields = {{"style", "川菜"}, {"ctype", "炒"}, {"time", "10分钟"}, {"taste", "咸鲜"},
                {"stype", "蔬菜"}, {"season", "四季"}, {"source", "黄瓜 2根\n盐 1小勺\n香油 少许"}};
    QStringList cooking;
    // Steps read "1. 第1步。", "2. 第2步。" and so on, so each counts as a numbered step.
    for (int i = 1; i <= steps; ++i)
        cooking << QStringLiteral("%1. 第%1步。").arg(i);
    r.fields.insert("cooking", cooking.join('\n'));
    if (tip)
        r.fields.insert("tip", QStringLiteral("黄瓜拍开再切，更入味。"));
    return r;
}

// Nine recipes: step counts 3, 3, 3, 5, 5, 5, 8, 8, 8 and tips on four.
QList<RecipeSourceEntry> goodLibrary()
{
    QList<RecipeSourceEntry> all;
    // Each step count is held by 3 of 9 recipes (33.3%), and tips go to recipes 0 to 3 (4 of 9,
    // 44.4%).
    const int steps[] = {3, 3, 3, 5, 5, 5, 8, 8, 8};
    for (int i = 0; i < 9; ++i)
        all << recipe(QStringLiteral("菜%1").arg(i), steps[i], i < 4);
    return all;
}

RecipeRules smallRules()
{
    RecipeRules rules;
    // Exactly the nine recipes of goodLibrary(), so raising this by one breaks the count rule.
    rules.minRecipes = 9;
    rules.minPackageRecipes = 1;
    rules.maxPackageRecipes = 2;
    return rules;
}

} // namespace

TEST(RecipeCheck, ALibraryThatKeepsTheRulesPasses)
{
    EXPECT_EQ(CheckLibrary(goodLibrary(), lists(), smallRules()), QStringList());
}

TEST(RecipeCheck, EachBrokenRuleIsReported)
{
    struct Case
    {
        const char *what;
        std::function<void(QList<RecipeSourceEntry> &, RecipeRules &)> breakIt;
        // Matched against the single reported problem with contains(), after decoding from UTF-8.
        const char *expected; // a piece of the one problem reported
    };
    const Case cases[] = {
        {"too few", [](auto &, auto &rules) { rules.minRecipes = 10; }, "9 recipes, at least 10"},
        {"empty category", [](auto &all, auto &) { all[0].fields.remove("season"); }, "菜0: season is empty"},
        {"value off the list", [](auto &all, auto &) { all[1].fields["style"] = "京菜"; }, "style \"京菜\" is not in Style.txt"},
        {"same name twice", [](auto &all, auto &) { all[2].name = "菜3"; }, "菜3: the name is used twice"},
        {"one step count too common", [](auto &all, auto &) { all[3] = recipe("菜3", 3, true); }, "4 recipes (44.4%) have exactly 3 steps"},
        {"too few tips", [](auto &all, auto &) { all[0].fields.remove("tip"); }, "3 recipes (33.3%) have a tip"},
        {"no steps", [](auto &all, auto &) { all[8].fields["cooking"] = "炒熟即可。"; }, "菜8: no numbered steps"},
        {"unread amount", [](auto &all, auto &) { all[4].fields["source"] = "桂皮 1小段"; }, "no amount read from \"桂皮 1小段\""},
        {"spoon word", [](auto &all, auto &) { all[5].fields["source"] = "生抽 1汤匙"; }, "write spoons as 勺 or 小勺"},
    };
    for (const Case &c : cases) {
        // Fresh copies each time, so one case's change never reaches the next.
        QList<RecipeSourceEntry> all = goodLibrary();
        RecipeRules rules = smallRules();
        c.breakIt(all, rules);
        const QStringList problems = CheckLibrary(all, lists(), rules);
        ASSERT_EQ(problems.size(), 1) << c.what << ": " << problems.join(" / ").toStdString();
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.expected))) << c.what << ": " << problems[0].toStdString();
    }
}

TEST(RecipeCheck, IngredientLines)
{
    for (const char *good : {"鸡胸肉 300克", "盐 1小勺", "生抽 1勺，料酒 2勺", "胡椒粉 少许", "五花肉", "鸡蛋 2个（打散）"})
        EXPECT_EQ(IngredientLineProblems(QString::fromUtf8(good)), QStringList()) << good;
    // Centimetres, 大勺 and 茶匙 each give one problem.
    for (const char *bad : {"姜 3厘米", "老抽 1大勺", "糖 2茶匙"})
        EXPECT_EQ(IngredientLineProblems(QString::fromUtf8(bad)).size(), 1) << bad;
}

TEST(RecipeCheck, PackagesAreSizedAndBringNewNames)
{
    RecipeSourceFile package;
    package.header.insert("title", QStringLiteral("小炒"));
    package.recipes = {recipe("菜0", 3, false), recipe("新菜", 4, false)};
    // `seen` holds the names already in the library; CheckPackage adds the package's new names to
    // it.
    QSet<QString> seen = {QStringLiteral("菜0")};
    const QStringList problems = CheckPackage("a.txt", package, lists(), &seen, smallRules());
    ASSERT_EQ(problems.size(), 1) << problems.join(" / ").toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("菜0 is already in the library")));
    EXPECT_TRUE(seen.contains(QStringLiteral("新菜")));

    package.header.insert("defstyle", QStringLiteral("京菜"));
    // Cleared so the earlier check's names do not count as duplicates here.
    seen = {};
    EXPECT_EQ(CheckPackage("a.txt", package, lists(), &seen, smallRules()),
              QStringList{QStringLiteral("a.txt: defstyle \"京菜\" is not in Style.txt")});
    package.header.insert("defstyle", QStringLiteral("川菜"));

    package.recipes << recipe("再一道", 3, false);
    seen = {};
    EXPECT_EQ(CheckPackage("a.txt", package, lists(), &seen, smallRules()),
              QStringList{QStringLiteral("a.txt: 3 recipes, 1 to 2 wanted")});
}

// Each ingredient of a line is filed under a name of its own: the whole
// name, never a piece of it, and something rather than nothing.
TEST(RecipeCheck, IngredientLinesNameTheirOwnIngredient)
{
    const QStringList good = {"牛油果 1个", "蒸肉米粉 1袋", "鸡 半只（约1200克）", "盐 适量", "300克鸡胸肉",
                              "葱 1根，姜 1小块", "蘸料：沙姜末、生抽", "清水 500毫升", "油 2勺", "香油 几滴"};
    for (const QString &line : good)
        EXPECT_EQ(IngredientNameProblems(line), QStringList()) << line.toStdString();
    // A line that is only a note, or only a separator, leaves no name for its ingredient.
    const QStringList bad = {"（约500克）", "、"};
    for (const QString &line : bad)
        EXPECT_EQ(IngredientNameProblems(line).size(), 1) << line.toStdString();
}
