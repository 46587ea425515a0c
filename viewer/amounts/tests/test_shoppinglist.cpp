/*
 * Tests that MergedShoppingList folds dishes' ingredient lines into one entry per canonical
 * ingredient. Entries are grouped by section, amounts are summed per unit, and each entry names
 * the dishes it came from. A small fixed case checks the exact rendering, then the 市制 rendering
 * with staples set. The other tests run every shipped recipe through the list and read each shown
 * amount back with readShown. They compare it with sums the test builds itself from
 * ParseIngredientLine, allowing only the rounding that writing an amount introduces.
 */
#include "IngredientAmount.h"
#include "IngredientNames.h"
#include "MergedShoppingList.h"

#include "shippedrecipes.h"
#include "shownamounts.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using Amounts::MergedShoppingList;
using Amounts::ShoppingEntry;
using Amounts::UnitSystem;

namespace {

// Renders each entry as section|name|amount|dishes, dishes joined by '+', one line per entry, so a
// whole list compares as one string and a mismatch shows which field differs.
QString show(const QList<ShoppingEntry> &entries)
{
    QStringList lines;
    for (const ShoppingEntry &e : entries)
        lines << QStringLiteral("%1|%2|%3|%4").arg(e.section, e.name, e.amount, e.dishes.join(QLatin1Char('+')));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(MergedShoppingList, OneEntryPerIngredientInSectionOrder)
{
    MergedShoppingList list;
    list.addDish(QStringLiteral("番茄炒蛋"), QStringLiteral("番茄 2个\n鸡蛋 3个\n盐 适量\n葱 1根\n食用油 2勺\n"), 1);
    list.addDish(QStringLiteral("西红柿蛋汤"),
                 QStringLiteral("西红柿 1个\n鸡蛋 2个\n鸡蛋 200克\n小葱 2根\n盐 少许\n清水 500毫升\n骨头汤 1碗\n"), 1);
    list.addDish(QStringLiteral("粉蒸肉"),
                 QStringLiteral("五花肉 1斤（带皮）\n蒸肉米粉 1袋\n生抽 2勺\n老抽 1小勺\n香油 几滴\n"), 1);
    // Factor 2 doubles every line of this dish, so its 1个, 2个 and 1段 appear as 2个, 4个 and 2段
    // below.
    list.addDish(QStringLiteral("牛油果沙拉"), QStringLiteral("牛油果 1个\n蛋清 2个\n大葱 1段\n蒜苔 100克\n"), 2);
    list.addDish(QStringLiteral("蒜薹炒肉"), QStringLiteral("蒜薹 300克\n五花肉 300克\n油 1勺\n"), 1);

    // Worked values: 番茄 2个 and 西红柿 1个 merge under the canonical 番茄 as 3个; 五花肉 1斤 is 500克, plus
    // 300克 makes 800克; 蒜苔 100克 ×2 plus 蒜薹 300克 gives 500克; 食用油 2勺 and 油 1勺 join as 3勺. 鸡蛋 keeps 5个
    // and 200克 apart because a count and a weight do not add. 清水 yields no entry, and 葱, 小葱 and 大葱
    // stay separate.
    EXPECT_EQ(show(list.entries()), QStringLiteral("蔬菜|番茄|3个|番茄炒蛋+西红柿蛋汤\n"
                                                   "蔬菜|葱|1根|番茄炒蛋\n"
                                                   "蔬菜|小葱|2根|西红柿蛋汤\n"
                                                   "蔬菜|牛油果|2个|牛油果沙拉\n"
                                                   "蔬菜|大葱|2段|牛油果沙拉\n"
                                                   "蔬菜|蒜薹|500克|牛油果沙拉+蒜薹炒肉\n"
                                                   "肉禽蛋|鸡蛋|5个、200克|番茄炒蛋+西红柿蛋汤\n"
                                                   "肉禽蛋|五花肉|800克|粉蒸肉+蒜薹炒肉\n"
                                                   "肉禽蛋|蛋清|4个|牛油果沙拉\n"
                                                   "主食干货|蒸肉米粉|1袋|粉蒸肉\n"
                                                   "调味料|老抽|1小勺|粉蒸肉\n"
                                                   "调味料|香油|几滴|粉蒸肉\n"
                                                   "其它|骨头汤|1碗|西红柿蛋汤\n"
                                                   "家里应该有|盐|适量、少许|番茄炒蛋+西红柿蛋汤\n"
                                                   "家里应该有|食用油|3勺|番茄炒蛋+蒜薹炒肉\n"
                                                   "家里应该有|生抽|2勺|粉蒸肉"));

    // 市制, and a cook's own staples.
    list.setUnitSystem(UnitSystem::Market);
    // Setting staples to 盐 and 老抽 leaves only those two in 家里应该有, so 食用油 and 生抽 drop out of it and
    // 老抽 moves there from 调味料.
    list.setStaples({QStringLiteral("盐"), QStringLiteral("老抽")});
    QStringList shown;
    for (const ShoppingEntry &e : list.entries()) {
        if (e.name == QStringLiteral("五花肉") || e.name == QStringLiteral("蒜薹") || e.section == QStringLiteral("家里应该有"))
            shown << e.name + QLatin1Char(' ') + e.amount;
    }
    // Worked: 500克 at 500克 per 斤 is 1斤; 800克 is 1斤 plus 300克, which is 6两 at 50克 each. The order
    // keeps 蔬菜 before 肉禽蛋.
    EXPECT_EQ(shown, (QStringList{"蒜薹 1斤", "五花肉 1斤6两", "盐 适量、少许", "老抽 1小勺"}));
}

TEST(MergedShoppingList, SectionsAndNamesFromOurTable)
{
    // sections() holds seven shopping sections; 家里应该有, which entries also use, is not one of them.
    EXPECT_EQ(MergedShoppingList::sections(),
              (QStringList{"蔬菜", "肉禽蛋", "水产", "豆制品", "主食干货", "调味料", "其它"}));
    // Near neighbours are set side by side: 香菇 is a vegetable but 干香菇 a dry good, 鸡油 a seasoning
    // rather than meat, 蛋清 sits with eggs.
    const std::pair<const char *, const char *> cases[] = {
        {"牛油果", "蔬菜"},   {"素蚝油", "调味料"},   {"蒸肉米粉", "主食干货"}, {"牛后腿肉", "肉禽蛋"},
        {"鲜鱼片", "水产"},   {"鸡油", "调味料"},     {"嫩豆腐", "豆制品"},     {"干香菇", "主食干货"},
        {"香菇", "蔬菜"},     {"骨头汤", "其它"},     {"蛋清", "肉禽蛋"},       {"龙利鱼", "水产"},
        {"紫洋葱", "蔬菜"},   {"青花椒", "调味料"},   {"明胶片", "其它"},
    };
    for (const auto &[name, section] : cases)
        EXPECT_EQ(Amounts::sectionOf(QString::fromUtf8(name)), QString::fromUtf8(section)) << name;
    EXPECT_EQ(Amounts::canonicalName(QStringLiteral("西红柿")), QStringLiteral("番茄"));
    EXPECT_EQ(Amounts::canonicalName(QStringLiteral("老抽")), QStringLiteral("老抽"));
    // ingredientNameOfLine drops a bracketed note and takes the text before the amount, or the
    // text after a leading amount as in 300克鸡胸肉.
    EXPECT_EQ(Amounts::ingredientNameOfLine(QStringLiteral("牛油果（熟透的） 1个")), QStringLiteral("牛油果"));
    EXPECT_EQ(Amounts::ingredientNameOfLine(QStringLiteral("300克鸡胸肉")), QStringLiteral("鸡胸肉"));
    EXPECT_EQ(Amounts::ingredientNameOfLine(QStringLiteral("葱花 少许")), QStringLiteral("葱花"));
}

// Every ingredient line shipped yields an entry of its own name: the text
// before its amount, never a one-character piece of a longer name, never
// nothing (water is bought by no one).
TEST(MergedShoppingList, EveryShippedLineNamesItsOwnIngredient)
{
    const QList<ShippedRecipe> recipes = shippedRecipes();
    ASSERT_GT(recipes.size(), 300);
    // Matches a tail that starts with an amount: optional spaces, digits, fractions or range
    // signs, then a digit, fraction or a Chinese number or vague-amount character.
    static const QRegularExpression amountStart(
        QStringLiteral("^[\\s\\d.½¼¾⅓⅔/~～\\-]*[\\d½¼¾⅓⅔半一二两三四五六七八九十几适少若各]"));
    int lines = 0;
    for (const ShippedRecipe &r : recipes) {
        MergedShoppingList list;
        list.addDish(r.name, r.source, 1);
        QStringList names;
        for (const ShoppingEntry &e : list.entries())
            names << e.name;
        for (const QString &line : r.source.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // One source line can hold several ingredients separated by ，、or ；, and each piece is
            // checked on its own.
            for (QString part : line.split(QRegularExpression(QStringLiteral("[，、；]")))) {
                // Removes full-width and ASCII bracketed notes and, because the match is greedy,
                // everything up to the last ：, so a label like 调料：盐 少许 becomes 盐 少许.
                part.remove(QRegularExpression(QStringLiteral("（[^）]*）|\\([^)]*\\)"))).remove(QRegularExpression(QStringLiteral("^.*：")));
                part = part.trimmed();
                ++lines;
                const QString name = Amounts::ingredientNameOfLine(part);
                if (Amounts::isWater(name))
                    continue;
                EXPECT_FALSE(name.isEmpty()) << r.name.toStdString() << ": " << line.toStdString();
                // The name must be a prefix or a suffix of the cleaned piece, covering both the
                // name-then-amount and amount-then-name orders.
                EXPECT_TRUE(part.startsWith(name) || part.endsWith(name)) << line.toStdString() << " → " << name.toStdString();
                // A one-character name at the start must be followed by an amount or be the whole
                // piece; 葱 cut from 葱花 少许 fails because 花 cannot start an amount.
                if (name.size() == 1 && part.startsWith(name)) {
                    EXPECT_TRUE(amountStart.match(part.mid(1)).hasMatch() || part.size() == 1)
                        << "a piece of a longer name: " << line.toStdString() << " → " << name.toStdString();
                }
                // Entries are keyed by canonical name, so a 西红柿 line must be found as 番茄.
                EXPECT_TRUE(names.contains(Amounts::canonicalName(name))) << line.toStdString();
            }
        }
    }
    // Counts every piece, water included, confirming the loop really walked thousands of lines.
    EXPECT_GT(lines, 3000);
}

namespace {

// One ingredient's expected totals: weights in grams, volumes in millilitres, and every other unit
// summed under its own name.
struct Sums
{
    double grams = 0;
    double millilitres = 0;
    QHash<QString, double> counts;
};

// The plainest sum of the lines, by a unit table of the test's own.
QHash<QString, Sums> independentSums(const QList<std::pair<QString, double>> &dishes)
{
    // 斤 is 500 g and 两 50 g, so these weights also compare against 市制 output.
    static const QHash<QString, double> grams = {{"克", 1}, {"g", 1}, {"公斤", 1000}, {"千克", 1000}, {"kg", 1000},
                                                 {"斤", 500}, {"两", 50}};
    static const QHash<QString, double> millilitres = {{"毫升", 1}, {"ml", 1},    {"升", 1000},  {"l", 1000},
                                                       {"勺", 15},  {"小勺", 5}, {"杯", 250}};
    QHash<QString, Sums> sums;
    for (const auto &[source, factor] : dishes) {
        for (const QString &line : source.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            for (const IngredientAmount &a : ParseIngredientLine(line)) {
                // Lines without a number, such as 盐 适量, add nothing, so such an entry expects zero
                // in every unit.
                if (!a.hasAmount() || Amounts::isWater(a.name))
                    continue;
                // Keyed by canonical name so 西红柿 and 番茄 lines add together, as the list does.
                Sums &s = sums[Amounts::canonicalName(a.name)];
                // Lowercased only for the table lookup; counted units keep their written form as
                // keys. Example: 五花肉 1斤 at factor 2 adds 1 × 2 × 500 = 1000 g.
                const QString unit = a.unit.toLower();
                if (grams.contains(unit))
                    s.grams += a.amount * factor * grams.value(unit);
                else if (millilitres.contains(unit))
                    s.millilitres += a.amount * factor * millilitres.value(unit);
                else
                    s.counts[a.unit] += a.amount * factor;
            }
        }
    }
    return sums;
}

// The parts shown against the sums, within what writing them rounds.
void expectSameTotals(const MergedShoppingList &list, const QHash<QString, Sums> &sums, const char *what)
{
    int checked = 0;
    for (const ShoppingEntry &e : list.entries()) {
        const ShownAmount shown = readShown(e.amount);
        // A name absent from sums yields an empty Sums, so such an entry must show zero
        // everywhere.
        const Sums want = sums.value(e.name);
        const std::string where = std::string(what) + ": " + e.name.toStdString() + " " + e.amount.toStdString();
        // Allows 5 g or 0.5 %, whichever is larger: 800 g may be off by 5 g, 4000 g by 20 g.
        EXPECT_NEAR(shown.grams, want.grams, std::max(5.0, want.grams * 0.005)) << where;
        EXPECT_NEAR(shown.millilitres, want.millilitres, std::max(0.5, want.millilitres * 0.005)) << where;
        // An extra or missing counted unit fails even when every shared unit matches.
        EXPECT_EQ(shown.counts.size(), want.counts.size()) << where;
        for (auto it = want.counts.cbegin(); it != want.counts.cend(); ++it)
            EXPECT_NEAR(shown.counts.value(it.key()), it.value(), it.value() >= 10 ? 0.5 : 0.05) << where;
        ++checked;
    }
    EXPECT_EQ(checked, list.entries().size());
}

} // namespace

// Every shipped recipe alone, and all of them at once: the parts shown add
// up to the lines, in 公制 and 市制.
TEST(MergedShoppingList, NeverLosesAPartOfAShippedRecipe)
{
    const QList<ShippedRecipe> recipes = shippedRecipes();
    ASSERT_GT(recipes.size(), 300);
    MergedShoppingList all;
    QList<std::pair<QString, double>> everything;
    for (const ShippedRecipe &r : recipes) {
        MergedShoppingList one;
        one.addDish(r.name, r.source, 1);
        // Each recipe is checked alone first, so a failure names the one recipe at fault before
        // the combined check.
        expectSameTotals(one, independentSums({{r.source, 1}}), r.name.toUtf8().constData());
        all.addDish(r.name, r.source, 1);
        everything.append({r.source, 1});
    }
    const QHash<QString, Sums> sums = independentSums(everything);
    expectSameTotals(all, sums, "all recipes, 公制");
    // The same sums serve both unit systems: only the written units change, never the totals.
    all.setUnitSystem(UnitSystem::Market);
    expectSameTotals(all, sums, "all recipes, 市制");
}

// A generated week: 21 dishes drawn from the shipped ones, each with a
// factor a cook picks.
TEST(MergedShoppingList, AWeekOfTwentyOneDishes)
{
    const QList<ShippedRecipe> recipes = shippedRecipes();
    ASSERT_GT(recipes.size(), 300);
    const double factors[] = {0.5, 1, 1.5, 2, 3};
    // Fixed seeds make each generated week the same on every run.
    for (quint32 seed : {1u, 2u, 3u}) {
        QRandomGenerator random(seed);
        MergedShoppingList week;
        QList<std::pair<QString, double>> dishes;
        for (int i = 0; i < 21; ++i) {
            // Draws may repeat a recipe, so one dish can merge with itself at different factors.
            const ShippedRecipe &r = recipes.at(random.bounded(int(recipes.size())));
            const double factor = factors[random.bounded(5)];
            week.addDish(r.name, r.source, factor);
            dishes.append({r.source, factor});
        }
        const QHash<QString, Sums> sums = independentSums(dishes);
        for (const auto system : {UnitSystem::Metric, UnitSystem::Market}) {
            week.setUnitSystem(system);
            expectSameTotals(week, sums, system == UnitSystem::Metric ? "week, 公制" : "week, 市制");
        }
    }
}
