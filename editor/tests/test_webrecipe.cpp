// Recipes read from saved web pages: small pages of our own, one for each
// way a page carries its recipe data.
#include "WebRecipe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const WebRecipe::CategoryValues &lists()
{
    static const WebRecipe::CategoryValues values = {
        {"川菜", "湘菜", "家常菜", "其它"},
        {"猪肉", "蛋类", "蔬菜", "其它"},
        {"炒", "烧", "凉拌", "其它"},
        {"麻辣", "酸甜", "其它"},
        {"春季", "四季", "无关"},
        {"10分钟", "1小时", "其它"},
    };
    return values;
}

// The fixture pages copied into a folder of their own, with a picture
// lying just outside it.
struct Pages
{
    QTemporaryDir dir;
    Pages()
    {
        const QString from = QStringLiteral(KS_SOURCE_DIR "/editor/tests/webpages");
        QDir().mkpath(dir.filePath("pages/graph_files"));
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + u'/' + name, dir.filePath("pages/" + name));
        QFile::copy(from + "/graph_files/dish.png", dir.filePath("pages/graph_files/dish.png"));
        QFile outside(dir.filePath("outside.png"));
        outside.open(QIODevice::WriteOnly);
    }
    WebRecipe::PageRecipes read(const char *name)
    {
        WebRecipe::PageRecipes result;
        QString error;
        EXPECT_TRUE(WebRecipe::readPageFile(dir.filePath(QStringLiteral("pages/") + name),
                                            HtmlTagCleaner::CleanerTables(), lists(), &result, &error))
            << error.toStdString();
        return result;
    }
};

} // namespace

TEST(WebRecipe, JsonLdInAGraphWithSeveralTypes)
{
    Pages pages;
    const WebRecipe::PageRecipes page = pages.read("graph.html");
    ASSERT_EQ(page.cards.size(), 1);
    const WebRecipe::Card &card = page.cards.first();
    EXPECT_EQ(card.name, QStringLiteral("番茄炒蛋 & 葱花"));
    EXPECT_EQ(card.source, QStringLiteral("番茄 2个\r\n鸡蛋 3个\r\n盐 少许"));
    // Sections by name, steps numbered across them, their own numbers and
    // scripts gone, references decoded.
    EXPECT_EQ(card.cooking, QStringLiteral("准备\r\n1. 番茄切块，鸡蛋打散。\r\n下锅\r\n2. 先炒鸡蛋，盛出。\r\n"
                                           "3. 再炒番茄，倒回鸡蛋<翻匀>。"));
    EXPECT_EQ(card.tip, QStringLiteral("酸甜下饭，十分钟上桌。"));
    EXPECT_EQ(card.time, QStringLiteral("90分钟"));
    EXPECT_EQ(card.style, QStringLiteral("家常菜"));
    EXPECT_EQ(card.ctype, QStringLiteral("炒"));
    EXPECT_EQ(card.taste, QStringLiteral("酸甜"));
    EXPECT_EQ(card.stype, QStringLiteral("蛋类"));
    EXPECT_TRUE(card.season.isEmpty());
    EXPECT_EQ(card.from, QStringLiteral("小王"));
    EXPECT_EQ(QFileInfo(card.picture).fileName(), QStringLiteral("dish.png"));
    EXPECT_TRUE(card.overflow.isEmpty());
    EXPECT_TRUE(page.notes.isEmpty()) << page.notes.join(u'\n').toStdString();
}

TEST(WebRecipe, Microdata)
{
    Pages pages;
    const WebRecipe::PageRecipes page = pages.read("microdata.html");
    ASSERT_EQ(page.cards.size(), 1);
    const WebRecipe::Card &card = page.cards.first();
    // The author's own name is not the recipe's.
    EXPECT_EQ(card.name, QStringLiteral("红烧肉"));
    EXPECT_EQ(card.from, QStringLiteral("老李"));
    EXPECT_EQ(card.source, QStringLiteral("五花肉 500克\r\n冰糖 30克"));
    EXPECT_EQ(card.cooking, QStringLiteral("1. 五花肉切块焯水。\r\n2. 小火炒糖色，下肉翻炒，加水炖一小时。"));
    EXPECT_EQ(card.time, QStringLiteral("45分钟"));
    EXPECT_EQ(card.style, QStringLiteral("湘菜"));
}

TEST(WebRecipe, BadDataGivesNotesAndTheRestStillComes)
{
    Pages pages;
    const WebRecipe::PageRecipes page = pages.read("several.html");
    ASSERT_EQ(page.cards.size(), 2);
    const WebRecipe::Card &first = page.cards.at(0);
    EXPECT_EQ(first.name, QStringLiteral("凉拌黄瓜"));
    EXPECT_EQ(first.cooking, QStringLiteral("1. 黄瓜拍碎切段\r\n2. 蒜切末，与调料拌匀浇上"));
    EXPECT_TRUE(first.time.isEmpty());
    EXPECT_TRUE(first.picture.isEmpty());
    const WebRecipe::Card &second = page.cards.at(1);
    // Cut at a character within the 60 bytes of the name; the rest is kept.
    EXPECT_EQ(second.name, QStringLiteral("一道名字特别特别特别特别特别特别特别特别特别特别特别特别长的"));
    EXPECT_EQ(second.overflow, QStringLiteral("菜名：凉拌菜\r\n"));
    EXPECT_TRUE(second.picture.isEmpty());
    const QString notes = page.notes.join(u'\n');
    for (const char *expected : {"第1段菜谱数据格式有误", "“凉拌黄瓜”的时间“P99999D”无法识别", "“凉拌黄瓜”的食材写成了一整段",
                                 "“file:///etc/passwd”不是网页文件夹里的文件", "“../outside.png”不在网页自己的文件夹里",
                                 "的时间“soon”无法识别"})
        EXPECT_TRUE(notes.contains(QString::fromUtf8(expected))) << expected << "\n" << notes.toStdString();
}

TEST(WebRecipe, PageWithoutRecipeData)
{
    Pages pages;
    const WebRecipe::PageRecipes page = pages.read("plain.html");
    EXPECT_TRUE(page.cards.isEmpty());
    EXPECT_TRUE(page.notes.isEmpty());
}

TEST(WebRecipe, Durations)
{
    const struct
    {
        const char *iso;
        int minutes;
        const char *text;
    } cases[] = {
        {"PT45M", 45, "45分钟"},
        {"PT1H30M", 90, "90分钟"},
        {"PT2H", 120, "2小时"},
        {"PT3H15M", 195, "195分钟"},
        {"P1D", 1440, "1天"},
        {"P1DT2H", 1560, "26小时"},
        {"pt20m", 20, "20分钟"},
        {"PT90S", 2, "2分钟"},
        {"P99999D", -1, ""},
        {"PT", -1, ""},
        {"P", -1, ""},
        {"PT0M", -1, ""},
        {"1小时", -1, ""},
        {"PT-5M", -1, ""},
        {"", -1, ""},
    };
    for (const auto &c : cases) {
        const int minutes = WebRecipe::durationMinutes(QString::fromUtf8(c.iso));
        EXPECT_EQ(minutes, c.minutes) << c.iso;
        EXPECT_EQ(WebRecipe::durationText(minutes), QString::fromUtf8(c.text)) << c.iso;
    }
    // With room for it the cook's own form.
    EXPECT_EQ(WebRecipe::durationText(90, 20), QStringLiteral("1小时30分"));
    EXPECT_EQ(WebRecipe::durationText(43000, 8), QStringLiteral("717小时"));
}

TEST(WebRecipe, HugeAndDeepValuesAreBounded)
{
    const auto page = [](const QString &json) {
        return WebRecipe::readPage(QStringLiteral("<script type=\"application/ld+json\">%1</script>").arg(json), {},
                                   HtmlTagCleaner::CleanerTables(), lists());
    };
    // A value far beyond any recipe is cut, with a note.
    const QString huge = QString(300000, QChar(0x76D0)); // 盐
    WebRecipe::PageRecipes result =
        page(QStringLiteral(R"({"@type":"Recipe","name":"咸","recipeIngredient":["%1"]})").arg(huge));
    ASSERT_EQ(result.cards.size(), 1);
    EXPECT_LE(result.cards[0].source.size(), 100000);
    EXPECT_TRUE(result.notes.join(QString()).contains(QStringLiteral("太长")));

    // Data nested deeper than any page needs gives no recipe and no crash.
    QString deep = QStringLiteral(R"({"@type":"Recipe","name":"深"})");
    for (int i = 0; i < 5000; ++i)
        deep = QStringLiteral("[") + deep + QStringLiteral("]");
    result = page(deep);
    EXPECT_TRUE(result.cards.isEmpty());
}
