/*
 * Tests ingredient-line parsing, number reading and shopping totals. A table of single lines is
 * compared field by field through one joined string, so a mismatch prints every field at once.
 * Number words are checked alone. Every ingredient line in the shipped sample files is parsed and
 * checked against loose rules. The totals tests add up the same names across several dishes,
 * converting or listing units where they differ.
 */
#include "IngredientAmount.h"
#include "ShoppingTotals.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// upTo of 0 means the case expects no range. An empty unit or word means none is expected.
struct LineCase
{
    const char *line;
    const char *name;
    double amount;
    double upTo;
    const char *unit;
    const char *word;
};

std::string show(const IngredientAmount &a)
{
    // The unit and word fill %4 and %5 in one arg call. The doubles are compared in their printed
    // form, so a value such as 0.5 from "1/2" is checked as text.
    return QStringLiteral("%1|%2|%3|%4|%5").arg(a.name).arg(a.amount).arg(a.upTo).arg(a.unit, a.word).toStdString();
}

} // namespace

TEST(IngredientAmount, ReadsNameAmountAndUnit)
{
    // A line that cannot be read as a plain amount is expected back whole as the name, with no
    // amount. This covers an unknown unit, a falling range, an overflowing, exponent or negative
    // number, and a number above the limit. The limit lies between 1000000, which is read, and
    // 2000000, which is not.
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
    };
    for (const LineCase &c : cases) {
        const QList<IngredientAmount> parts = ParseIngredientLine(QString::fromUtf8(c.line));
        // ASSERT stops the test at the first line that splits into other than one part, before
        // parts[0] is read.
        ASSERT_EQ(parts.size(), 1) << c.line;
        IngredientAmount want;
        want.name = QString::fromUtf8(c.name);
        want.amount = c.amount;
        want.upTo = c.upTo;
        want.unit = QString::fromUtf8(c.unit);
        want.word = QString::fromUtf8(c.word);
        EXPECT_EQ(show(parts[0]), show(want)) << c.line;
    }
}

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
    // "1/0" and "一半" both give 0, while a lone "半" gives 0.5.
    const std::pair<const char *, double> cases[] = {
        {"300", 300}, {"1.5", 1.5}, {"1/2", 0.5}, {"1/0", 0}, {"十", 10}, {"十二", 12},
        {"二十", 20}, {"三百", 300}, {"两", 2}, {"半", 0.5}, {"", 0}, {"一半", 0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(ParseAmountNumber(QString::fromUtf8(text)), value) << text;
}

// Every ingredient line of the shipped library: an amount read from a line
// is really there, and a line that holds a number is read.
TEST(IngredientAmount, EveryLineOfTheSampleLibrary)
{
    // KS_SOURCE_DIR is pasted in by literal concatenation, so the build must define it as a string
    // literal.
    const QDir dir(QStringLiteral(KS_SOURCE_DIR "/sampledata/recipes"));
    int lines = 0;
    for (const QString &file : dir.entryList({QStringLiteral("*.txt")})) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // inSource is set by a "source:" line and cleared by a "===" line or any line ending in
        // ':'. Only lines inside a source section are parsed and counted.
        bool inSource = false;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("source:"))) {
                inSource = true;
                continue;
            }
            // The "source:" check runs first, so that line opens a section even though it also
            // ends in ':'.
            if (line.startsWith(QStringLiteral("===")) || line.endsWith(QLatin1Char(':')))
                inSource = false;
            if (!inSource || line.trimmed().isEmpty())
                continue;
            ++lines;
            for (const IngredientAmount &a : ParseIngredientLine(line)) {
                ASSERT_FALSE(a.name.isEmpty()) << line.toStdString();
                EXPECT_TRUE(line.contains(a.name)) << line.toStdString();
                // Each part must have an amount or a word. Failing both, its name must hold no
                // digit, since a digit left in the name is a number that was not read.
                EXPECT_TRUE(a.hasAmount() || !a.word.isEmpty() || !a.name.contains(QRegularExpression("\\d")))
                    << "unread: " << line.toStdString();
                if (a.hasAmount()) {
                    EXPECT_TRUE(a.unit.isEmpty() || line.contains(a.unit)) << line.toStdString();
                }
            }
        }
    }
    // Makes an empty or missing data folder fail instead of passing with nothing checked.
    EXPECT_GT(lines, 1000);
}

TEST(ShoppingTotals, AddsWhereUnitsAgreeOrConvert)
{
    // 鸡 is listed, but no line's name is exactly 鸡. 鸡蛋 lines stay separate, so 鸡's total is empty.
    ShoppingTotals totals({QStringLiteral("鸡蛋"), QStringLiteral("鸡"), QStringLiteral("五花肉"), QStringLiteral("盐"),
                           QStringLiteral("葱"), QStringLiteral("葱花"), QStringLiteral("土豆"), QStringLiteral("生抽")});
    totals.addDish(QStringLiteral("番茄炒蛋"), QStringLiteral("鸡蛋 2个\r\n盐 少许\r\n葱花 1小把\r\n生抽 1勺"));
    totals.addDish(QStringLiteral("蛋炒饭"), QStringLiteral("鸡蛋3个\n盐 适量\n葱 1根\n生抽 1小勺"));
    totals.addDish(QStringLiteral("红烧肉"), QStringLiteral("五花肉半斤\n五花肉 300克\n土豆 2-3个\n盐少许"));
    totals.addDish(QStringLiteral("回锅肉"), QStringLiteral("五花肉 2两\n土豆 1个"));

    EXPECT_EQ(totals.totalOf(QStringLiteral("鸡蛋")), QStringLiteral("5个"));
    EXPECT_EQ(totals.detailOf(QStringLiteral("鸡蛋")), QStringLiteral("番茄炒蛋 2个、蛋炒饭 3个"));
    // With 斤 as 500克 and 两 as 50克, 半斤, 300克 and 2两 make 250 + 300 + 100 = 650.
    EXPECT_EQ(totals.totalOf(QStringLiteral("五花肉")), QStringLiteral("650克"));
    // Ranges add end by end: 2-3 plus 1 gives 3-4.
    EXPECT_EQ(totals.totalOf(QStringLiteral("土豆")), QStringLiteral("3-4个"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("盐")), QStringLiteral("少许、适量"));
    // 勺 and 小勺 are not converted, so both are listed.
    EXPECT_EQ(totals.totalOf(QStringLiteral("生抽")), QStringLiteral("1勺、1小勺"));
    // 葱花 is its own name; 葱 gets only the line that is 葱.
    EXPECT_EQ(totals.totalOf(QStringLiteral("葱花")), QStringLiteral("1小把"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("葱")), QStringLiteral("1根"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("鸡")), QString());
    // Three of the four dishes name 盐. Dishes whose line has only a word such as 少许 still count.
    EXPECT_EQ(totals.dishCount(QStringLiteral("盐")), 3);
}

TEST(ShoppingTotals, NumbersAsCooksWriteThem)
{
    EXPECT_EQ(ShoppingTotals::formatNumber(300), QStringLiteral("300"));
    EXPECT_EQ(ShoppingTotals::formatNumber(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(ShoppingTotals::formatNumber(0.25), QStringLiteral("0.25"));
    // 1/3 is cut to two decimals.
    EXPECT_EQ(ShoppingTotals::formatNumber(1.0 / 3), QStringLiteral("0.33"));
    // Beyond any integer type: printed whole, never through a cast.
    EXPECT_EQ(ShoppingTotals::formatNumber(1e20), QStringLiteral("100000000000000000000"));

    ShoppingTotals totals({QStringLiteral("米"), QStringLiteral("鸡")});
    // Overflowing, exponent and negative amounts add nothing to the total, but the dish is still
    // counted (444).
    totals.addDish(QStringLiteral("一"), QStringLiteral("米 99999999999999999999克\n米 1e308克\n鸡 -3个"));
    EXPECT_EQ(totals.totalOf(QStringLiteral("米")), QString());
    EXPECT_EQ(totals.totalOf(QStringLiteral("鸡")), QString());
    EXPECT_EQ(totals.dishCount(QStringLiteral("米")), 1);
}
