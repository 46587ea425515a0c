/*
 * Tests for reading ingredient lines, adding amounts and writing them back. Table-driven cases pin
 * what the reader gives for single lines, numbers and whole sample files. ShoppingTotals cases
 * check matching by basket name and summing across dishes. Round-trip tests feed each formatted
 * amount back through ParseIngredientLine, and sums are checked against the separate reader in
 * shownamounts.h rather than against the library itself.
 */
#include "AmountSum.h"
#include "AmountText.h"
#include "IngredientAmount.h"
#include "ShoppingTotals.h"

#include "shownamounts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One expected reading: name, lower and upper amount (0 when none), unit and word, where empty
// strings mean none.
struct LineCase
{
    const char *line;
    const char *name;
    double amount;
    double upTo;
    const char *unit;
    const char *word;
};

// Puts all five fields in one string, so a mismatch reports the whole reading at once.
std::string show(const IngredientAmount &a)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(a.name).arg(a.amount).arg(a.upTo).arg(a.unit, a.word).toStdString();
}

} // namespace

TEST(IngredientAmount, ReadsNameAmountAndUnit)
{
    // Each line must read as exactly one ingredient. Where part of a line cannot be read
    // ("3张神秘单位", a reversed range, an amount above MaxAmount), the whole line stays as the name
    // with no amount; 1000000克 is the largest amount accepted.
    const LineCase cases[] = {
        {"鸡胸肉 300克", "鸡胸肉", 300, 0, "克", ""},
        {"鸡蛋2个", "鸡蛋", 2, 0, "个", ""},
        {"盐 适量", "盐", 0, 0, "", "适量"},
        {"胡椒粉少许", "胡椒粉", 0, 0, "", "少许"},
        {"五花肉半斤", "五花肉", 0.5, 0, "斤", ""},
        {"生抽 1大勺", "生抽", 1, 0, "大勺", ""},
        {"醋 1/2小勺", "醋", 0.5, 0, "小勺", ""},
        {"牛肉 1.5公斤", "牛肉", 1.5, 0, "公斤", ""},
        {"香菇 十二朵", "香菇", 12, 0, "朵", ""},
        {"八角两个", "八角", 2, 0, "个", ""},
        {"猪肉 二两", "猪肉", 2, 0, "两", ""},
        {"猪肉 2两", "猪肉", 2, 0, "两", ""},
        {"土豆 2-3个", "土豆", 2, 3, "个", ""},
        {"排骨 300～400克", "排骨", 300, 400, "克", ""},
        {"300克鸡胸肉", "鸡胸肉", 300, 0, "克", ""},
        {"料酒 1勺半", "料酒", 1.5, 0, "勺", ""},
        {"白糖 半小勺", "白糖", 0.5, 0, "小勺", ""},
        {"鸡 半只（约800克）", "鸡", 0.5, 0, "只", ""},
        {"鸡蛋2", "鸡蛋", 2, 0, "", ""},
        {"十三香 1小勺", "十三香", 1, 0, "小勺", ""},
        {"五花肉", "五花肉", 0, 0, "", ""},
        {"三文鱼 1块", "三文鱼", 1, 0, "块", ""},
        {"葱 1段（切末", "葱", 1, 0, "段", ""},
        {"香叶 3张神秘单位", "香叶 3张神秘单位", 0, 0, "", ""},
        {"土豆 3-2个", "土豆 3-2个", 0, 0, "", ""},
        // Out of range or not plainly written: text, not an amount.
        {"米 99999999999999999999克", "米 99999999999999999999克", 0, 0, "", ""},
        {"米 1e308克", "米 1e308克", 0, 0, "", ""},
        {"鸡 -3个", "鸡 -3个", 0, 0, "", ""},
        {"面粉 2000000克", "面粉 2000000克", 0, 0, "", ""},
        {"面粉 1000000克", "面粉", 1000000, 0, "克", ""},
        // Ranges in words; 两 alone is two, 一两 before no other unit a weight.
        {"香菜 两三根", "香菜", 2, 3, "根", ""},
        {"三四片姜", "姜", 3, 4, "片", ""},
        {"鸡蛋 五六个", "鸡蛋", 5, 6, "个", ""},
        {"红枣 七八个", "红枣", 7, 8, "个", ""},
        {"生抽 一两勺", "生抽", 1, 2, "勺", ""},
        {"虾 十来个", "虾", 10, 12, "个", ""},
        {"辣椒 三五个", "辣椒", 3, 5, "个", ""},
        {"一两肉", "肉", 1, 0, "两", ""},
        {"猪肉 一两", "猪肉", 1, 0, "两", ""},
        {"蒜 两瓣", "蒜", 2, 0, "瓣", ""},
        // Latin metric units in either case.
        {"面粉 20g", "面粉", 20, 0, "g", ""},
        {"黄油 1KG", "黄油", 1, 0, "KG", ""},
        {"牛奶 200mL", "牛奶", 200, 0, "mL", ""},
        {"高汤 1.5L", "高汤", 1.5, 0, "L", ""},
        {"200 ml 椰浆", "椰浆", 200, 0, "ml", ""},
        {"2lemons", "2lemons", 0, 0, "", ""},
        // Mixed and written fractions.
        {"面粉 1又1/4杯", "面粉", 1.25, 0, "杯", ""},
        {"牛奶 ½杯", "牛奶", 0.5, 0, "杯", ""},
        {"牛肉 半千克", "牛肉", 0.5, 0, "千克", ""},
        // The line's own amount, not the ones in its note; a label is no name.
        {"葱 1根（1根切段，1根切末）", "葱", 1, 0, "根", ""},
        {"蘸料：沙姜末", "沙姜末", 0, 0, "", ""},
        {"香油 几滴", "香油", 0, 0, "", "几滴"},
    };
    for (const LineCase &c : cases) {
        const QList<IngredientAmount> parts = ParseIngredientLine(QString::fromUtf8(c.line));
        ASSERT_EQ(parts.size(), 1) << c.line;
        // Fields left unset here (fractions, at, length) are not compared, since show leaves them
        // out.
        IngredientAmount want;
        want.name = QString::fromUtf8(c.name);
        want.amount = c.amount;
        want.upTo = c.upTo;
        want.unit = QString::fromUtf8(c.unit);
        want.word = QString::fromUtf8(c.word);
        EXPECT_EQ(show(parts[0]), show(want)) << c.line;
    }
}

// The commas (，) and 、 separate ingredients, and the amounts inside the bracketed note after 盐 do
// not become a fourth part.
TEST(IngredientAmount, SeveralIngredientsOnOneLine)
{
    const QList<IngredientAmount> parts = ParseIngredientLine(QStringLiteral("生抽 1勺，料酒 2勺、盐少许（约3克，可不放）"));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, QStringLiteral("生抽"));
    EXPECT_EQ(parts[1].amount, 2);
    EXPECT_EQ(parts[2].word, QStringLiteral("少许"));
}

TEST(IngredientAmount, Numbers)
{
    // Cases worth noting: a zero denominator gives 0, "一半" and "五六十" are not numbers, and "两三"
    // gives only its lower end.
    const std::pair<const char *, double> cases[] = {
        {"300", 300}, {"1.5", 1.5}, {"1/2", 0.5}, {"1/0", 0}, {"十", 10}, {"十二", 12},
        {"二十", 20}, {"三百", 300}, {"两", 2}, {"半", 0.5}, {"", 0}, {"一半", 0},
        {"1又1/4", 1.25}, {"2又2/3", 2 + 2.0 / 3}, {"½", 0.5}, {"1¼", 1.25}, {"两三", 2}, {"五六十", 0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(ParseAmountNumber(QString::fromUtf8(text)), value) << text;
}

// Every ingredient line of the shipped library: an amount read from a line
// is really there, and a line that holds a number is read.
TEST(IngredientAmount, EveryLineOfTheSampleLibrary)
{
    const QDir dir(QStringLiteral(KS_SOURCE_DIR "/sampledata/recipes"));
    int lines = 0;
    for (const QString &file : dir.entryList({QStringLiteral("*.txt")})) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A line starting with "source:" opens the ingredient block; a "===" heading or any line
        // ending in ':' closes it.
        bool inSource = false;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("source:"))) {
                inSource = true;
                continue;
            }
            if (line.startsWith(QStringLiteral("===")) || line.endsWith(QLatin1Char(':')))
                inSource = false;
            if (!inSource || line.trimmed().isEmpty())
                continue;
            ++lines;
            for (const IngredientAmount &a : ParseIngredientLine(line)) {
                ASSERT_FALSE(a.name.isEmpty()) << line.toStdString();
                // The name must be a verbatim piece of the line, and a name that still holds a
                // digit means an amount went unread, unless the line gave an amount or a word.
                EXPECT_TRUE(line.contains(a.name)) << line.toStdString();
                EXPECT_TRUE(a.hasAmount() || !a.word.isEmpty() || !a.name.contains(QRegularExpression("\\d")))
                    << "unread: " << line.toStdString();
                if (a.hasAmount()) {
                    // A unit that was read must appear in the line as written, so no unit is
                    // invented.
                    EXPECT_TRUE(a.unit.isEmpty() || line.contains(a.unit)) << line.toStdString();
                }
            }
        }
    }
    // Counting lines makes the test fail when the folder is missing or empty, rather than pass
    // with nothing checked.
    EXPECT_GT(lines, 1000);
}

TEST(ShoppingTotals, AddsWhereUnitsAgreeOrConvert)
{
    // The basket holds both 葱 and 葱花, and both 鸡蛋 and 鸡, to check that the longer name takes its
    // lines.
    ShoppingTotals totals({QStringLiteral("鸡蛋"), QStringLiteral("鸡"), QStringLiteral("五花肉"), QStringLiteral("盐"),
                           QStringLiteral("葱"), QStringLiteral("葱花"), QStringLiteral("土豆"), QStringLiteral("生抽")});
    // The \r\n endings here and the \n endings below check that both kinds of line break split the
    // text.
    totals.addDish(QStringLiteral("番茄炒蛋"), QStringLiteral("鸡蛋 2个\r\n盐 少许\r\n葱花 1小把\r\n生抽 1勺"));
    totals.addDish(QStringLiteral("蛋炒饭"), QStringLiteral("鸡蛋3个\n盐 适量\n葱 1根\n生抽 1小勺"));
    totals.addDish(QStringLiteral("红烧肉"), QStringLiteral("五花肉半斤\n五花肉 300克\n土豆 2-3个\n盐少许"));
    totals.addDish(QStringLiteral("回锅肉"), QStringLiteral("五花肉 2两\n土豆 1个"));

    EXPECT_EQ(totals.totalOf(QStringLiteral("鸡蛋")), QStringLiteral("5个"));
    EXPECT_EQ(totals.detailOf(QStringLiteral("鸡蛋")), QStringLiteral("番茄炒蛋 2个、蛋炒饭 3个"));
    // 半斤 (250克) plus 300克 plus 2两 (100克) come to 650克.
    EXPECT_EQ(totals.totalOf(QStringLiteral("五花肉")), QStringLiteral("650克"));
    // 2-3个 plus 1个 raises both ends of the range, giving 3-4个.
    EXPECT_EQ(totals.totalOf(QStringLiteral("土豆")), QStringLiteral("3-4个"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("盐")), QStringLiteral("少许、适量"));
    // 1勺 and 1小勺 stay written as spoons rather than as 20毫升.
    EXPECT_EQ(totals.totalOf(QStringLiteral("生抽")), QStringLiteral("1勺1小勺"));
    // 葱花 is its own name; 葱 gets only the line that is 葱.
    EXPECT_EQ(totals.totalOf(QStringLiteral("葱花")), QStringLiteral("1小把"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("葱")), QStringLiteral("1根"));
    // Every line holding 鸡 also holds the longer name 鸡蛋, so 鸡 gets nothing.
    EXPECT_EQ(totals.totalOf(QStringLiteral("鸡")), QString());
    // Word-only amounts still count their dish: 盐 appears in three dishes, though none gives a
    // number.
    EXPECT_EQ(totals.dishCount(QStringLiteral("盐")), 3);
}

TEST(ShoppingTotals, NumbersAsCooksWriteThem)
{
    EXPECT_EQ(Amounts::formatNumber(300), QStringLiteral("300"));
    EXPECT_EQ(Amounts::formatNumber(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(Amounts::formatNumber(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(Amounts::formatNumber(1.0 / 3), QStringLiteral("0.33"));
    // Beyond any integer type: printed whole, never through a cast.
    EXPECT_EQ(Amounts::formatNumber(1e20), QStringLiteral("100000000000000000000"));

    ShoppingTotals totals({QStringLiteral("米"), QStringLiteral("鸡")});
    // Lines the reader refuses keep their whole text as the name, which still holds 米 or 鸡, so the
    // dish is counted but no total appears.
    totals.addDish(QStringLiteral("一"), QStringLiteral("米 99999999999999999999克\n米 1e308克\n鸡 -3个"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("米")), QString());
    EXPECT_EQ(totals.totalOf(QStringLiteral("鸡")), QString());
    EXPECT_EQ(totals.dishCount(QStringLiteral("米")), 1);
}

namespace {

// How far a written amount may be from the exact one: whole numbers from
// ten (and for grams and millilitres from one), tenths below, hundredths
// below a tenth and for kilograms and litres; fractions are exact.
double rounding(double value, const QString &unit)
{
    const Amounts::UnitInfo info = Amounts::unitInfo(unit);
    if (info.decimal)
        return 0.005 + 1e-9;
    if (value >= 10 || (info.fine && value >= 1))
        return 0.5 + 1e-9;
    // For example, 0.3个 × 1/3 = 0.1 may be off by 0.05, while 1/4小勺 × 1/3 ≈ 0.083 may be off by
    // only 0.005; the 1e-9 absorbs floating-point error at the boundaries.
    return (value < 0.095 ? 0.005 : 0.05) + 1e-9;
}

} // namespace

// Every amount the formatter writes reads back as the same amount and is
// written again the same: each form the reader knows, in each unit, times
// each factor.
TEST(AmountText, EveryWrittenAmountReadsBackAsTheSame)
{
    const QStringList units = {"克", "g", "G", "mg", "毫升", "ml", "mL", "公斤", "千克", "kg", "升", "L",
                               "斤", "两", "勺", "小勺", "杯", "个", "根", "只", "瓣", ""};
    const QStringList forms = {"1", "2", "3", "5", "7", "9", "10", "12", "25", "300", "0.1", "0.3", "0.5",
                               "1.2", "1.5", "2.5", "3.7", "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "1/8",
                               "3/8", "5/6", "1又1/4", "1又1/2", "2又2/3", "½", "1¼", "半", "一", "两", "三",
                               "十二", "两三", "七八", "一两", "十来", "三五", "2-3", "1/2-1", "1又1/2-2",
                               "0.5-1", "300～400", "1{u}半"};
    const double factors[] = {0.5, 1.5, 2, 3, 0.25, 1.0 / 3, 2.5, 4, 10};
    int lines = 0;
    QStringList failures;
    for (const QString &unit : units) {
        for (const QString &form : forms) {
            // A form counts as words when its first character is neither a digit nor ½, so "半" and
            // "十二" are words while "1¼" and "2又2/3" are not.
            const bool chinese = !form.at(0).isDigit() && form != QStringLiteral("½");
            if ((chinese || form.contains(QStringLiteral("{u}"))) && unit.isEmpty())
                continue; // words and "1勺半" need a unit
            // "{u}" marks where the unit goes inside the form: "1{u}半" with 勺 becomes "1勺半"; every
            // other form gets the unit appended.
            const QString written = form.contains(QStringLiteral("{u}")) ? QString(form).replace("{u}", unit)
                                                                          : form + unit;
            const QList<IngredientAmount> read = ParseIngredientLine(QStringLiteral("面粉 ") + written);
            ASSERT_EQ(read.size(), 1) << written.toStdString();
            const IngredientAmount &a = read.first();
            // Every form, in every unit, must read as an amount before it is scaled, so each round
            // trip starts from a known value.
            ASSERT_TRUE(a.hasAmount()) << written.toStdString();
            for (const double factor : factors) {
                const QString scaled = Amounts::scaledAmount(a, factor);
                ++lines;
                const QList<IngredientAmount> again = ParseIngredientLine(QStringLiteral("面粉 ") + scaled);
                const double low = a.amount * factor;
                const double high = a.upTo * factor;
                // Same means: one part, the original unit kept, both ends within rounding of the
                // exact product, and the scaled text reproduced unchanged when it is read and
                // written again at factor 1. For example, 1/2杯 × 3 must read back as 1.5 杯 within
                // its tolerance.
                const bool same = again.size() == 1 && again[0].unit == a.unit
                                  && std::abs(again[0].amount - low) <= rounding(low, a.unit)
                                  && std::abs(again[0].upTo - high) <= rounding(high, a.unit)
                                  && Amounts::scaledAmount(again[0], 1) == scaled;
                // Failures are collected rather than asserted one by one, so a single run reports
                // how many lines differ and shows the first 20.
                if (!same)
                    failures << QStringLiteral("%1 ×%2 → %3").arg(written).arg(factor).arg(scaled);
            }
        }
    }
    // A lower bound on the lines checked keeps the nested loops from quietly shrinking.
    EXPECT_GT(lines, 5000);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << lines << ": "
                                    << failures.mid(0, 20).join(QStringLiteral(" | ")).toStdString();
}

TEST(AmountText, CooksFractions)
{
    // Each row gives a value, a unit, whether the amount was written with fractions, and the
    // expected text. 0.5勺 is 半勺 unless fractions were written. 2.5杯 keeps fractions only when they
    // were written, yet 1.25杯 comes out as 1又1/4杯 either way. 公斤 and 千克 stay decimal, 0.25g rounds
    // to 0.3g, 12.4个 becomes 12个 and 0.15个 becomes 0.2个.
    const struct
    {
        double value;
        const char *unit;
        bool fractions;
        const char *written;
    } cases[] = {
        {1.0 / 6, "个", false, "1/6个"},  {0.125, "小勺", false, "1/8小勺"}, {0.375, "杯", false, "3/8杯"},
        {5.0 / 6, "个", false, "5/6个"},  {0.5, "勺", false, "半勺"},       {0.5, "勺", true, "1/2勺"},
        {2.5, "杯", true, "2又1/2杯"},    {2.5, "杯", false, "2.5杯"},      {1.25, "杯", false, "1又1/4杯"},
        {0.5, "千克", false, "0.5千克"},  {0.75, "公斤", false, "0.75公斤"}, {0.5, "斤", false, "半斤"},
        {166.67, "克", false, "167克"},   {0.25, "g", false, "0.3g"},       {0.15, "个", false, "0.2个"},
        {12.4, "个", false, "12个"},      {0.5, "", false, "0.5"},          {3.0, "", false, "3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Amounts::formatAmount(c.value, QString::fromUtf8(c.unit), c.fractions), QString::fromUtf8(c.written))
            << c.value << c.unit;
}

// Each pair of units of one kind, added in either order, comes to the sum
// of their worth by the help's table, in 公制 and 市制 alike.
TEST(AmountSum, UnitsOfOneKindJoinBothWays)
{
    const std::pair<const char *, double> mass[] = {{"克", 1},      {"g", 1},      {"G", 1},  {"公斤", 1000},
                                                    {"千克", 1000}, {"kg", 1000}, {"斤", 500}, {"两", 50}};
    const std::pair<const char *, double> volume[] = {{"毫升", 1}, {"ml", 1},   {"mL", 1},    {"升", 1000},
                                                      {"L", 1000}, {"勺", 15},  {"小勺", 5},  {"杯", 250}};
    // Each side is one of its unit, so the expected sum is simply the two units' worth added.
    const auto amount = [](const char *unit) {
        IngredientAmount a;
        a.name = QStringLiteral("x");
        a.amount = 1;
        a.unit = QString::fromUtf8(unit);
        return a;
    };
    int pairs = 0;
    // Mass and volume are checked as separate tables, so units of different kinds are never
    // paired.
    for (const auto &table : {std::vector(std::begin(mass), std::end(mass)), std::vector(std::begin(volume), std::end(volume))}) {
        for (const auto &[first, firstWorth] : table) {
            for (const auto &[second, secondWorth] : table) {
                for (const auto system : {Amounts::UnitSystem::Metric, Amounts::UnitSystem::Market}) {
                    Amounts::AmountSum sum;
                    sum.add(amount(first));
                    sum.add(amount(second));
                    const QString text = sum.text(system);
                    // Read with the test's own unit table, so a wrong conversion in the library
                    // cannot also pass here.
                    const ShownAmount shown = readShown(text);
                    const double want = firstWorth + secondWorth;
                    // 两 are written to a tenth (5克), 公斤 and 升 to a hundredth.
                    const double rounding = std::max(2.5, want * 0.005);
                    EXPECT_NEAR(shown.grams + shown.millilitres, want, rounding) << first << "+" << second << " → "
                                                                                     << text.toStdString();
                    // No counts means every part of the text read as a mass or volume unit, none
                    // as a piece of an unknown unit.
                    EXPECT_TRUE(shown.counts.isEmpty()) << text.toStdString();
                    ++pairs;
                }
            }
        }
    }
    // Two tables of 8 units give 64 ordered pairs each, checked in two systems: 256 checks.
    EXPECT_EQ(pairs, 2 * 64 * 2);
}

TEST(AmountText, ShoppingTotalsAsACookWritesThem)
{
    // Mass rows give grams with their 公制 and 市制 texts. 1650克 is 3斤 (1500克) and 150克 = 3两. 1234克 is
    // 2斤, and 234克 = 4.68两, written as 4.7两. 998克 leaves 1斤 and 9.96两, which rounds to 10两 and so
    // to 2斤. Below 1两 (30克, 0.5克), 市制 stays in 克.
    const struct
    {
        double grams;
        const char *metric;
        const char *market;
    } masses[] = {
        {1650, "1.65公斤", "3斤3两"}, {650, "650克", "1斤3两"},   {500, "500克", "1斤"},
        {1000, "1公斤", "2斤"},       {5000, "5公斤", "10斤"},    {1234, "1.23公斤", "2斤4.7两"},
        {180, "180克", "3.6两"},      {333.3, "333克", "6.7两"},  {50, "50克", "1两"},
        {30, "30克", "30克"},         {0.5, "0.5克", "0.5克"},    {990, "990克", "1斤9.8两"},
        {998, "998克", "2斤"},
    };
    for (const auto &m : masses) {
        EXPECT_EQ(Amounts::formatMass(m.grams, Amounts::UnitSystem::Metric), QString::fromUtf8(m.metric)) << m.grams;
        EXPECT_EQ(Amounts::formatMass(m.grams, Amounts::UnitSystem::Market), QString::fromUtf8(m.market)) << m.grams;
    }
    using Amounts::VolumeUnits;
    // Volume rows: 70毫升 in spoons is 4勺 (60) and 2小勺 (10); 2.5毫升 is half a 小勺; 375毫升 in cups is
    // 1又1/2杯; with Any, 1500毫升 becomes 1.5升 while 215毫升 stays in 毫升.
    const struct
    {
        double millilitres;
        VolumeUnits written;
        const char *text;
    } volumes[] = {
        {70, VolumeUnits::Spoons, "4勺2小勺"},    {120, VolumeUnits::Spoons, "8勺"},
        {135, VolumeUnits::Spoons, "135毫升"},    {2.5, VolumeUnits::Spoons, "1/2小勺"},
        {17.5, VolumeUnits::Spoons, "1勺1/2小勺"}, {10, VolumeUnits::Spoons, "2小勺"},
        {500, VolumeUnits::Cups, "2杯"},          {375, VolumeUnits::Cups, "1又1/2杯"},
        {1500, VolumeUnits::Any, "1.5升"},        {215, VolumeUnits::Any, "215毫升"},
    };
    for (const auto &v : volumes)
        EXPECT_EQ(Amounts::formatVolume(v.millilitres, v.written), QString::fromUtf8(v.text)) << v.millilitres;
}
