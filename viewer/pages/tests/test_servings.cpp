/*
 * Tests three parts of the ingredient code against exact expected output. ServingScale rewrites
 * the amounts in ingredient text for a serving factor. ParseIngredientLine reports where each
 * amount stands in a line. ShoppingTotals adds up amounts across dishes, each dish scaled by its
 * own factor. The scaling cases are table-driven and cover units, fractions, ranges, Chinese
 * numerals, bracketed notes and text that must stay as written, while the HTML test checks that
 * only text between tags is scaled.
 */
#include "IngredientAmount.h"
#include "ServingScale.h"
#include "ShoppingTotals.h"


#include <gtest/gtest.h>

namespace {

// One row of the scaling table: the UTF-8 input line, the factor, and the exact UTF-8 text
// scaleText must return.
struct ScaleCase
{
    const char *line;
    double factor;
    const char *scaled;
};

} // namespace

TEST(ServingScale, ScalesEveryAmountItReads)
{
    // Worked rows: 333克 × 0.5 = 166.5 comes back as 167克, while 1克 × 0.5 stays 0.5克. 2/3杯 × 2 =
    // 4/3 is written as 1又1/3杯. A range is scaled at both ends and written with '-', so 300～400克 ×
    // 1.5 gives 450-600克. The 十来个 row gives 20-24 at ×2, so it is read as 10-12. A reversed range
    // such as 3-2 and an eleven-digit amount are left as written.
    const ScaleCase cases[] = {
        // units kept; grams whole; decimals and fractions as cooks write them
        {"鸡胸肉 300克", 2, "鸡胸肉 600克"},
        {"鸡胸肉 333克", 0.5, "鸡胸肉 167克"},
        {"盐 1克", 0.5, "盐 0.5克"},
        {"土豆 1个", 1.5, "土豆 1.5个"},
        {"土豆 3个", 0.5, "土豆 1.5个"},
        {"白糖 2/3勺", 0.5, "白糖 1/3勺"},
        {"生抽 1勺", 0.5, "生抽 半勺"},
        {"盐 1/2小勺", 1.5, "盐 3/4小勺"},
        {"面粉 1.5杯", 3, "面粉 4.5杯"},
        {"面粉 1杯", 1.5, "面粉 1.5杯"},
        {"牛奶 2/3杯", 2, "牛奶 1又1/3杯"},
        {"牛肉 1.2公斤", 0.5, "牛肉 0.6公斤"},
        // ranges
        {"土豆 2-3个", 2, "土豆 4-6个"},
        {"排骨 300～400克", 1.5, "排骨 450-600克"},
        // Chinese numerals, halves in words
        {"香菇 十二朵", 0.5, "香菇 6朵"},
        {"八角两个", 3, "八角6个"},
        {"料酒 1勺半", 2, "料酒 3勺"},
        {"鸡蛋 半个", 2, "鸡蛋 1个"},
        {"300克鸡胸肉", 3, "900克鸡胸肉"},
        {"鸡蛋2", 1.5, "鸡蛋3"},
        // a note keeps its own numbers; only the amount is scaled
        {"鸡 半只（约800克）", 2, "鸡 1只（约800克）"},
        // several on one line
        {"生抽 1勺，料酒 2勺、盐少许", 2, "生抽 2勺，料酒 4勺、盐少许"},
        // what it cannot read stays as written
        {"盐 适量", 2, "盐 适量"},
        {"少许", 2, "少许"},
        {"盐", 3, "盐"},
        {"五花肉", 2, "五花肉"},
        {"香叶 3张神秘单位", 2, "香叶 3张神秘单位"},
        {"土豆 3-2个", 2, "土豆 3-2个"},
        {"面粉 99999999999克", 3, "面粉 99999999999克"},
        // ×1 changes nothing at all
        {"土豆 2-3个", 1, "土豆 2-3个"},
        // ranges in words
        {"香菜 两三根", 0.5, "香菜 1-1.5根"},
        {"香菜 两三根", 2, "香菜 4-6根"},
        {"三四片姜", 2, "6-8片姜"},
        {"红枣 七八个", 2, "红枣 14-16个"},
        {"生抽 一两勺", 2, "生抽 2-4勺"},
        {"虾 十来个", 2, "虾 20-24个"},
        {"一两肉", 2, "2两肉"},
        {"蒜 两瓣", 1.5, "蒜 3瓣"},
        // Latin units as the Chinese ones
        {"黄油 20g", 2, "黄油 40g"},
        {"牛奶 250mL", 1.5, "牛奶 375mL"},
        {"面粉 1KG", 0.5, "面粉 0.5KG"},
        // mixed fractions, written back as fractions
        {"面粉 1又1/4杯", 2, "面粉 2又1/2杯"},
        {"牛奶 1又1/2杯", 2, "牛奶 3杯"},
        {"牛奶 1/2杯", 3, "牛奶 1又1/2杯"},
        {"土豆 1/3个", 0.5, "土豆 1/6个"},
        {"盐 1/4小勺", 0.5, "盐 1/8小勺"},
        {"牛肉 1公斤", 0.5, "牛肉 0.5公斤"},
        // the line's own amount, not the copies in its note
        {"葱 1根（1根切段，1根切末）", 2, "葱 2根（1根切段，1根切末）"},
        {"排骨（约500克）300克", 2, "排骨（约500克）600克"},
    };
    // A failing row prints its input line and factor, so it can be found in the table.
    for (const ScaleCase &c : cases)
        EXPECT_EQ(ServingScale::scaleText(QString::fromUtf8(c.line), c.factor), QString::fromUtf8(c.scaled))
            << c.line << " x" << c.factor;
}

TEST(ServingScale, KeepsLineBreaksAndScalesEachLine)
{
    // Both \r\n and the empty line between them pass through unchanged; each line is scaled on its
    // own, and the 少许 line has no number and stays as it is.
    EXPECT_EQ(ServingScale::scaleText(QStringLiteral("鸡蛋 2个\r\n番茄 1个\r\n\r\n葱花 少许"), 2),
              QStringLiteral("鸡蛋 4个\r\n番茄 2个\r\n\r\n葱花 少许"));
}

TEST(ServingScale, PageFragmentKeepsMarkupAndShowsTheOriginal)
{
    // Leading full-width spaces and the tag attribute x2 are not amounts; only 2个 is scaled.
    const QString scaled = ServingScale::scaleHtml(QStringLiteral("<p>　　鸡蛋 2个<p>　　<b class=\"x2\">盐</b> 适量"), 2);
    // The scaled amount sits in a span with class scaled, followed by the original in full-width
    // brackets inside a grey small element; the 适量 paragraph keeps its markup untouched.
    EXPECT_EQ(scaled, QStringLiteral("<p>　　鸡蛋 <span class=\"scaled\">4个</span>"
                                     "<small class=\"original\" style=\"color:#8c8c8c\">（2个）</small>"
                                     "<p>　　<b class=\"x2\">盐</b> 适量"));
    // Digits of tags and character references are no amounts.
    const QString markup = QStringLiteral("<img width=300 src=\"a2个.png\">&#50;<br>&nbsp;&amp;");
    // Digits inside attributes, the numeric reference &#50; and named references are not read, so
    // the markup comes back byte for byte.
    EXPECT_EQ(ServingScale::scaleHtml(markup, 3), markup);
    // An amount with markup inside is scaled too; its tags stay, after it.
    EXPECT_EQ(ServingScale::scaleHtml(QStringLiteral("<p>鸡蛋 2<b>个</b><p>糖 1&nbsp;勺"), 2),
              QStringLiteral("<p>鸡蛋 <span class=\"scaled\">4个</span>"
                             "<small class=\"original\" style=\"color:#8c8c8c\">（2个）</small><b></b>"
                             "<p>糖 <span class=\"scaled\">2勺</span>"
                             "<small class=\"original\" style=\"color:#8c8c8c\">（1勺）</small>"));
    // A '<' that no '>' closes is text.
    EXPECT_EQ(ServingScale::scaleHtml(QStringLiteral("a < b 鸡蛋 2个"), 2),
              QStringLiteral("a < b 鸡蛋 <span class=\"scaled\">4个</span>"
                             "<small class=\"original\" style=\"color:#8c8c8c\">（2个）</small>"));
}

TEST(ServingScale, FactorTexts)
{
    QStringList labels;
    // factors() yields the choices in the order ½, 1, 1½, 2, 3.
    for (double f : ServingScale::factors())
        labels << ServingScale::factorLabel(f);
    EXPECT_EQ(labels, (QStringList{"×½", "×1", "×1½", "×2", "×3"}));
    EXPECT_EQ(ServingScale::factorHeading(2), QStringLiteral("按2倍份量"));
    EXPECT_EQ(ServingScale::factorHeading(1.5), QStringLiteral("按1.5倍份量"));
    // A factor of 0.5 is worded as 一半 rather than 0.5倍, and ×1 has an empty heading.
    EXPECT_EQ(ServingScale::factorHeading(0.5), QStringLiteral("按一半份量"));
    EXPECT_TRUE(ServingScale::factorHeading(1).isEmpty());
}

TEST(IngredientAmount, KnowsWhereTheAmountStands)
{
    // The line has leading spaces, a bracketed note between two amounts, and a half written after
    // its unit.
    const QString line = QStringLiteral("  生抽 1勺，（约3克）料酒 2勺半、盐少许");
    const QList<IngredientAmount> parts = ParseIngredientLine(line);
    // Only three entries are found, so the 约3克 note gives none; the ASSERT stops the test before
    // indexing past the list.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(line.mid(parts[0].at, parts[0].length), QStringLiteral("1勺"));
    EXPECT_EQ(line.mid(parts[1].at, parts[1].length), QStringLiteral("2勺半"));
    // The third entry is 盐少许, an amount with no number, and its position is reported as -1.
    EXPECT_EQ(parts[2].at, -1);
}

TEST(ShoppingTotals, DishesCountWithTheirServings)
{
    struct Case
    {
        double tomatoEggs;
        double friedRice;
        const char *eggs;
        const char *eggsDetail;
        const char *rice;
    };
    // Row two: tomato eggs at ×2 give 2×2 = 4 eggs, and fried rice at ×1 adds 3, so the total is
    // 7个. Row four: 2×1.5 = 3 plus 3×0.5 = 1.5 gives 4.5个, and the rice range becomes 0.5-1碗. The
    // last row's factors, -2 and 1e300, are both counted as ×1.
    const Case cases[] = {
        {1, 1, "5个", "番茄炒蛋 2个、蛋炒饭 3个", "1-2碗"},
        {2, 1, "7个", "番茄炒蛋 4个、蛋炒饭 3个", "1-2碗"},
        {0.5, 3, "10个", "番茄炒蛋 1个、蛋炒饭 9个", "3-6碗"},
        {1.5, 0.5, "4.5个", "番茄炒蛋 3个、蛋炒饭 1.5个", "0.5-1碗"},
        // a factor no one can pick counts the dish as written
        {-2, 1e300, "5个", "番茄炒蛋 2个、蛋炒饭 3个", "1-2碗"},
    };
    for (const Case &c : cases) {
        // A fresh ShoppingTotals per row keeps sums from carrying over; it is given the ingredient
        // names to track.
        ShoppingTotals totals({QStringLiteral("鸡蛋"), QStringLiteral("米饭"), QStringLiteral("盐")});
        totals.addDish(QStringLiteral("番茄炒蛋"), QStringLiteral("鸡蛋 2个\n盐 适量"), c.tomatoEggs);
        totals.addDish(QStringLiteral("蛋炒饭"), QStringLiteral("米饭 1-2碗\n鸡蛋3个\n盐 少许"), c.friedRice);
        EXPECT_EQ(totals.totalOf(QStringLiteral("鸡蛋")), QString::fromUtf8(c.eggs)) << c.tomatoEggs;
        EXPECT_EQ(totals.detailOf(QStringLiteral("鸡蛋")), QString::fromUtf8(c.eggsDetail)) << c.tomatoEggs;
        EXPECT_EQ(totals.totalOf(QStringLiteral("米饭")), QString::fromUtf8(c.rice)) << c.friedRice;
        // Amounts without numbers are not summed; they are listed in dish order, joined with 、.
        EXPECT_EQ(totals.totalOf(QStringLiteral("盐")), QStringLiteral("适量、少许"));
    }
    // An amount too big to be meant stays out of the sum.
    ShoppingTotals totals({QStringLiteral("面粉")});
    totals.addDish(QStringLiteral("馒头"), QStringLiteral("面粉 500克\n面粉 9999999999999克"), 3);
    // 500克 × 3 = 1500克 is reported as 1.5公斤; the thirteen-digit amount is dropped rather than
    // added.
    EXPECT_EQ(totals.totalOf(QStringLiteral("面粉")), QStringLiteral("1.5公斤"));
}
