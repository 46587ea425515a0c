#include "RecipeSteps.h"
#include "RecipeYield.h"
#include "StepDurations.h"
#include "recipesource.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// "1|洗净" for a step, "T|…" for a tip: a whole cutting in one string.
QString described(const QList<RecipeStep> &steps)
{
    QStringList parts;
    for (const RecipeStep &step : steps)
        parts << (step.isTip ? QStringLiteral("T") : QString::number(step.number)) + u'|' + step.text;
    return parts.join(QStringLiteral(" / "));
}

struct CutCase
{
    const char *method;
    const char *steps;
};

} // namespace

TEST(RecipeSteps, CutsTheWaysMethodsAreWritten)
{
    const CutCase cases[] = {
        {"1. 洗净。\n2. 切块。", "1|洗净。 / 2|切块。"},
        {"1、洗净\r\n2、切块\r\n", "1|洗净 / 2|切块"},
        {"（1）洗净\n(2) 切块", "1|洗净 / 2|切块"},
        {"第一步：洗净\n第二步 切块\n第十步，装盘", "1|洗净 / 2|切块 / 10|装盘"},
        {"步骤1：洗净\n步骤2：切块", "1|洗净 / 2|切块"},
        {"\u3000\u30001．洗净\n\u3000\u30002．切块", "1|洗净 / 2|切块"},
        // numbers inside one paragraph cut it when they count on after a sentence end
        {"1、洗净。2、切块。3、下锅。", "1|洗净。 / 2|切块。 / 3|下锅。"},
        {"①洗净。②切块。", "1|洗净。 / 2|切块。"},
        // ...and not otherwise: an amount, a number that does not count on, another kind
        {"1、放入2、3片姜。", "1|放入2、3片姜。"},
        {"1. 加入1.5千克面粉。3. 揉匀。", "1|加入1.5千克面粉。3. 揉匀。"},
        {"1、洗净。（2）切块。", "1|洗净。（2）切块。"},
        // no numbers: one step per paragraph; a paragraph starting with an amount is text
        {"洗净切块。\n\n下锅炒熟。", "0|洗净切块。 / 0|下锅炒熟。"},
        {"1.5千克面粉加水揉匀。", "0|1.5千克面粉加水揉匀。"},
        {"一段话做完。", "0|一段话做完。"},
        // an unnumbered paragraph continues the step; a bare number takes the next paragraph
        {"1. 炖汤\n注意火候\n2. 出锅", "1|炖汤\n注意火候 / 2|出锅"},
        {"1.\n洗净\n2.\n切块", "1|洗净 / 2|切块"},
        {"1.\n2. 切块", "2|切块"},
        // the tip is a card after the steps, wherever it stood
        {"1. 炒\n提示：火要大\n2. 出锅", "1|炒 / 2|出锅 / T|火要大"},
        {"1. 炒\n提示:火要大\n油要热", "1|炒 / T|火要大\n油要热"},
        // how many the dish feeds, on the first line, is no step; further down it is text
        {"（2–3人份）\n1. 洗净\n2. 切块", "1|洗净 / 2|切块"},
        {"（4人份）\n洗净切块。", "0|洗净切块。"},
        {"1. 洗净\n（2人份）", "1|洗净\n（2人份）"},
        {"提示：", ""},
        {"", ""},
        {"\n \u3000\n", ""},
    };
    for (const CutCase &c : cases)
        EXPECT_EQ(described(CutRecipeSteps(u8(c.method))), u8(c.steps)) << c.method;
}

// Every recipe the program ships, library and packages, as the library
// stores its method (tip as a last "提示：" paragraph).
TEST(RecipeSteps, CutsEveryShippedRecipe)
{
    int recipes = 0;
    for (const QString &folder : {QStringLiteral("recipes"), QStringLiteral("packages")}) {
        const QDir dir(QStringLiteral(KS_SOURCE_DIR "/sampledata/") + folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QString error;
            const RecipeSourceFile source = RecipeSource::parseFile(dir.filePath(file), &error);
            ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
            for (const RecipeSourceEntry &recipe : source.recipes) {
                ++recipes;
                const QString cooking = recipe.fields.value(QStringLiteral("cooking"));
                const QString tipField = recipe.fields.value(QStringLiteral("tip")).trimmed();
                QString stored = cooking;
                if (!tipField.isEmpty())
                    stored += QStringLiteral("\n提示：") + tipField;
                const QStringList paragraphs = stored.split(u'\n', Qt::SkipEmptyParts);
                // Package recipes carry their tip in the method already.
                QStringList tipTexts;
                qsizetype stepLines = Amounts::yieldOf(cooking) ? -1 : 0;
                for (const QString &line : cooking.split(u'\n', Qt::SkipEmptyParts)) {
                    if (line.startsWith(QStringLiteral("提示：")))
                        tipTexts.append(line.mid(3).trimmed());
                    else
                        ++stepLines;
                }
                if (!tipField.isEmpty())
                    tipTexts.append(tipField);
                const QList<RecipeStep> steps = CutRecipeSteps(stored);
                SCOPED_TRACE(qPrintable(recipe.name));
                int number = 0;
                int tips = 0;
                for (const RecipeStep &step : steps) {
                    EXPECT_FALSE(step.text.trimmed().isEmpty());
                    // no step longer than its paragraph: a tip of several
                    // paragraphs keeps them as lines of its card
                    for (const QString &line : step.text.split(u'\n')) {
                        const bool inOne = std::any_of(paragraphs.begin(), paragraphs.end(),
                                                       [&](const QString &p) { return p.contains(line); });
                        EXPECT_TRUE(inOne) << qPrintable(line);
                    }
                    if (step.isTip) {
                        EXPECT_EQ(step.text, tipTexts.value(tips));
                        ++tips;
                    } else {
                        EXPECT_EQ(step.number, ++number) << "numbering kept";
                    }
                }
                EXPECT_EQ(tips, tipTexts.size());
                // Every line a step, but the tip and the one saying how many it feeds.
                EXPECT_EQ(number, stepLines);
            }
        }
    }
    EXPECT_GE(recipes, 320);
}

namespace {

struct DurationCase
{
    const char *step;
    const char *found; // "seconds label verb" per time, "*" after a range's
};

QString describedDurations(const QString &step)
{
    QStringList parts;
    for (const StepDuration &d : FindStepDurations(step)) {
        parts << QStringLiteral("%1 %2 %3%4").arg(d.seconds).arg(d.label, d.verb,
                                                                  d.fromRange ? QStringLiteral("*") : QString());
        EXPECT_EQ(step.mid(d.at, d.length), d.label);
    }
    return parts.join(QStringLiteral(" / ")).trimmed();
}

} // namespace

TEST(StepDurations, ReadsTimesAsCooksWriteThem)
{
    const DurationCase cases[] = {
        {"盖上锅盖焖20分钟。", "1200 20分钟 焖"},
        {"上锅蒸十五分钟", "900 十五分钟 蒸"},
        {"小火炖1个半小时", "5400 1个半小时 炖"},
        {"转小火炖一个半钟头", "5400 一个半钟头 炖"},
        {"腌半小时", "1800 半小时 腌"},
        {"腌半个小时", "1800 半个小时 腌"},
        {"静置30秒", "30 30秒 静置"},
        {"再焖约两个小时", "7200 两个小时 焖"},
        {"大火3分钟", "180 3分钟 "},
        {"煎1分30秒", "90 1分30秒 煎"},
        {"炖1小时20分钟至软烂", "4800 1小时20分钟 炖"},
        {"煮一刻钟", "900 一刻钟 煮"},
        {"蒸2.5小时", "9000 2.5小时 蒸"},
        {"煮二十五分钟", "1500 二十五分钟 煮"},
        {"焖5分", "300 5分 焖"},
        // ranges take the upper end
        {"煮3-5分钟", "300 3-5分钟 煮*"},
        {"煮3～5分钟", "300 3～5分钟 煮*"},
        {"炸三到五分钟", "300 三到五分钟 炸*"},
        {"焖两三分钟", "180 两三分钟 焖*"},
        // several in one step
        {"先煮10分钟，捞出后蒸半小时。", "600 10分钟 煮 / 1800 半小时 蒸"},
        // a time to wait before doing something is still one
        {"煎五分钟后翻面", "300 五分钟 煎"},
        // not times
        {"牛排煎到三分熟", ""},
        {"牛排煎到3分熟", ""},
        {"倒至七分满", ""},
        {"炖得十分入味", ""},
        {"出锅20分钟前放盐", ""},
        {"20分钟内吃完", ""},
        {"切成3厘米的段", ""},
        {"冷藏3天", ""},
        {"腌100小时", ""},
        {"", ""},
    };
    for (const DurationCase &c : cases)
        EXPECT_EQ(describedDurations(u8(c.step)), u8(c.found).trimmed()) << c.step;
}

TEST(StepDurations, ShowsLengthsAndCountdowns)
{
    EXPECT_EQ(TimerLengthText(1200), u8("20分钟"));
    EXPECT_EQ(TimerLengthText(5400), u8("1小时30分钟"));
    EXPECT_EQ(TimerLengthText(45), u8("45秒"));
    EXPECT_EQ(CountdownText(1198), u8("19:58"));
    EXPECT_EQ(CountdownText(3900), u8("1:05:00"));
    EXPECT_EQ(CountdownText(-3), u8("0:00"));
}
