// Recipes read from saved web pages: small pages of our own, one for each
// way a page carries its recipe data.
#include "WebRecipe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "gbktext.h"

#include <gtest/gtest.h>

namespace {

// Category lists handed to every read. The expected style, stype, ctype and taste values in these
// tests come from the first four lists, and "30分钟" in the times test is called a value of the time
// list.
const WebRecipe::CategoryValues &lists()
{
    // A function-local static is built on first call, so every read gets a reference to the same
    // lists, and that reference stays valid after the function returns.
    static const WebRecipe::CategoryValues values = {
        {"川菜", "湘菜", "家常菜", "其它"},
        {"猪肉", "蛋类", "蔬菜", "其它"},
        {"炒", "烧", "凉拌", "其它"},
        {"麻辣", "酸甜", "其它"},
        {"春季", "四季", "无关"},
        {"10分钟", "30分钟", "1小时", "其它"},
    };
    return values;
}

// The fixture pages copied into a folder of their own, with a picture
// lying just outside it.
struct Pages
{
    // The temporary folder and everything copied into it are removed when a Pages goes out of
    // scope, so each test starts from fresh copies.
    QTemporaryDir dir;
    // The folder is built in a fixed order. mkpath makes pages/ and pages/graph_files first so the
    // copies have somewhere to land. entryList(QDir::Files) lists only the top-level files, so the
    // picture in the subfolder is copied by its own call.
    Pages()
    {
        const QString from = QStringLiteral(KS_SOURCE_DIR "/editor/tests/webpages");
        QDir().mkpath(dir.filePath("pages/graph_files"));
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + u'/' + name, dir.filePath("pages/" + name));
        QFile::copy(from + "/graph_files/dish.png", dir.filePath("pages/graph_files/dish.png"));
        // An empty outside.png one level above pages/ makes "../outside.png" in several.html name
        // a file that exists but lies outside the page's folder, which the reader must refuse with
        // a note.
        QFile outside(dir.filePath("outside.png"));
        // Opening for writing is what creates the empty file. The QFile closes it when the
        // constructor ends.
        outside.open(QIODevice::WriteOnly);
    }
    // Reads a fixture from pages/ by file name. EXPECT_TRUE, not ASSERT, records a failed read
    // with its error text and still returns the result, so the caller's own checks then fail on
    // the cards.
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

// Reads markup held in memory rather than a file, with the second argument left empty and default
// cleaner tables.
WebRecipe::PageRecipes readHtml(const QString &html)
{
    return WebRecipe::readPage(html, {}, HtmlTagCleaner::CleanerTables(), lists());
}

// Wraps body in a schema.org Recipe itemscope div that the template never closes. Bodies that
// write their own </div> put what follows outside the item, which is where the tests place their
// comment text.
WebRecipe::PageRecipes readMicrodata(const QString &body)
{
    return readHtml(QStringLiteral("<html><body><div itemscope itemtype=\"http://schema.org/Recipe\">%1</body></html>")
                        .arg(body));
}

// The twelve text fields of a card, without the picture, so a test can search all of them at once.
QStringList fieldsOf(const WebRecipe::Card &card)
{
    return {card.name, card.source, card.cooking, card.tip, card.time, card.style, card.stype,
            card.ctype, card.taste, card.season, card.from, card.overflow};
}

} // namespace

TEST(WebRecipe, JsonLdInAGraphWithSeveralTypes)
{
    Pages pages;
    const WebRecipe::PageRecipes page = pages.read("graph.html");
    ASSERT_EQ(page.cards.size(), 1);
    const WebRecipe::Card &card = page.cards.first();
    EXPECT_EQ(card.name, QStringLiteral("番茄炒蛋 & 葱花"));
    // List values come out one per line, joined with \r\n.
    EXPECT_EQ(card.source, QStringLiteral("番茄 2个\r\n鸡蛋 3个\r\n盐 少许"));
    // Sections by name, steps numbered across them, their own numbers and
    // scripts gone, references decoded.
    EXPECT_EQ(card.cooking, QStringLiteral("准备\r\n1. 番茄切块，鸡蛋打散。\r\n下锅\r\n2. 先炒鸡蛋，盛出。\r\n"
                                           "3. 再炒番茄，倒回鸡蛋&lt;翻匀&gt;。"));
    EXPECT_EQ(card.tip, QStringLiteral("酸甜下饭，十分钟上桌。"));
    EXPECT_EQ(card.time, QStringLiteral("90分钟"));
    EXPECT_EQ(card.style, QStringLiteral("家常菜"));
    EXPECT_EQ(card.ctype, QStringLiteral("炒"));
    EXPECT_EQ(card.taste, QStringLiteral("酸甜"));
    EXPECT_EQ(card.stype, QStringLiteral("蛋类"));
    EXPECT_TRUE(card.season.isEmpty());
    EXPECT_EQ(card.from, QStringLiteral("小王"));
    // Only the file name is compared, because the full path points into the temporary folder.
    EXPECT_EQ(QFileInfo(card.picture).fileName(), QStringLiteral("dish.png"));
    EXPECT_TRUE(card.overflow.isEmpty());
    // On failure, any notes are printed one per line.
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

// several.html carries data of several kinds; the bad parts become notes while the two good cards
// still come through.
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
    // The part of the name cut off is kept in overflow, labelled "菜名：" and ended by \r\n.
    EXPECT_EQ(second.overflow, QStringLiteral("菜名：凉拌菜\r\n"));
    EXPECT_TRUE(second.picture.isEmpty());
    const QString notes = page.notes.join(u'\n');
    // Each note is matched as a substring of all notes joined together. The last one is written
    // without a recipe name, so it matches whichever name precedes it.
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

// Each row gives an ISO 8601 duration, the minutes durationMinutes must return, and the text
// durationText makes of those minutes; -1 stands for an unreadable value and gives empty text.
TEST(WebRecipe, Durations)
{
    const struct
    {
        // Input string, which is also the label printed on failure.
        const char *iso;
        // Expected minutes: 45, 90 and so on, or -1 when the value is rejected.
        int minutes;
        // Expected text. Whole hours and days are named in those units: 120 gives "2小时", 1440
        // gives "1天", 1560 gives "26小时". Otherwise it is minutes, so 195 gives "195分钟". 90 seconds
        // comes to 2 minutes, and lower-case letters are accepted. A bare "P" or "PT", zero, a
        // negative value, P99999D, a non-ISO value and the empty string are all rejected.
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
        // The minutes are fed straight back into durationText, so the -1 rows also check that -1
        // gives empty text.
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
    // Wraps JSON in a bare ld+json script, with no html or body around it.
    const auto page = [](const QString &json) {
        return WebRecipe::readPage(QStringLiteral("<script type=\"application/ld+json\">%1</script>").arg(json), {},
                                   HtmlTagCleaner::CleanerTables(), lists());
    };
    // A value far beyond any recipe is cut, with a note.
    const QString huge = QString(300000, QChar(0x76D0)); // 盐
    // 300000 characters in one ingredient: the reader keeps at most 100000 characters of source
    // and adds a note containing "太长".
    WebRecipe::PageRecipes result =
        page(QStringLiteral(R"({"@type":"Recipe","name":"咸","recipeIngredient":["%1"]})").arg(huge));
    ASSERT_EQ(result.cards.size(), 1);
    EXPECT_LE(result.cards[0].source.size(), 100000);
    EXPECT_TRUE(result.notes.join(QString()).contains(QStringLiteral("太长")));

    // Data nested deeper than any page needs gives no recipe and no crash.
    QString deep = QStringLiteral(R"({"@type":"Recipe","name":"深"})");
    // 5000 nested arrays around one Recipe object: the result must be no card rather than a crash
    // or a card from too deep.
    for (int i = 0; i < 5000; ++i)
        deep = QStringLiteral("[") + deep + QStringLiteral("]");
    result = page(deep);
    EXPECT_TRUE(result.cards.isEmpty());
}

// Elements whose end tag may be left out end where a browser ends them: at
// the next of their kind or at their parent's end, never at the page's end.
TEST(WebRecipe, ElementsWithoutEndTagsEndWhereABrowserEndsThem)
{
    // Twelve li elements with no end tags, each holding its own "用料i i克" text, so a wrong end
    // would show as merged or missing lines.
    QString twelve;
    QStringList expected;
    for (int i = 1; i <= 12; ++i) {
        twelve += QStringLiteral("\n<li itemprop=\"recipeIngredient\">用料%1 %1克").arg(i);
        expected << QStringLiteral("用料%1 %1克").arg(i);
    }
    const struct
    {
        const char *what;
        QString body;
        QString source, cooking, tip;
    } cases[] = {
        {"twelve li in a ul, then the page's comments",
         QStringLiteral("<h1 itemprop=name>酸辣土豆丝</h1><ul>%1\n</ul>"
                        "<ol><li itemprop=recipeInstructions>土豆切丝泡水。<li itemprop=recipeInstructions>热油炒匀。</ol>"
                        "</div><div class=comments><!-- 评论 --><p>网友：评论一<p>网友：评论二</div>")
             .arg(twelve),
         expected.join(QStringLiteral("\r\n")), QStringLiteral("1. 土豆切丝泡水。\r\n2. 热油炒匀。"), QString()},
        {"p ended by the next p and by a div",
         QStringLiteral("<h1 itemprop=name>凉拌</h1><p itemprop=recipeInstructions>切丝<p itemprop=recipeInstructions>拌匀"
                        "<div>广告</div><p itemprop=description>爽口</div><p>评论"),
         QString(), QStringLiteral("1. 切丝\r\n2. 拌匀"), QStringLiteral("爽口")},
        {"td ended by the next td and by the row's end",
         QStringLiteral("<span itemprop=name>汤</span><table><tr><td itemprop=recipeIngredient>盐<td itemprop=recipeIngredient>醋"
                        "<tr><td>广告</table></div><p>评论"),
         QStringLiteral("盐\r\n醋"), QString(), QString()},
        {"option ended by the next option",
         QStringLiteral("<span itemprop=name>汤</span><select><option itemprop=recipeIngredient>葱<option itemprop=recipeIngredient>姜"
                        "</select><p>评论"),
         QStringLiteral("葱\r\n姜"), QString(), QString()},
        {"dd ended by dt",
         QStringLiteral("<span itemprop=name>汤</span><dl><dd itemprop=recipeIngredient>葱<dt>说明<dd itemprop=recipeIngredient>姜"
                        "</dl></div>评论"),
         QStringLiteral("葱\r\n姜"), QString(), QString()},
        {"li inside a nested list stays open",
         QStringLiteral("<span itemprop=name>汤</span><ul><li itemprop=recipeIngredient>调料<ul><li>盐<li>糖</ul><li>评论</ul>"),
         QStringLiteral("调料\r\n盐\r\n糖"), QString(), QString()},
    };
    for (const auto &c : cases) {
        const WebRecipe::PageRecipes page = readMicrodata(c.body);
        ASSERT_EQ(page.cards.size(), 1) << c.what;
        const WebRecipe::Card &card = page.cards.first();
        EXPECT_EQ(card.source, c.source) << c.what;
        EXPECT_EQ(card.cooking, c.cooking) << c.what;
        EXPECT_EQ(card.tip, c.tip) << c.what;
        // "评论" appears only after the recipe's end in every case, so finding it in any field means
        // an element ran past where it should have ended.
        EXPECT_FALSE(fieldsOf(card).join(QString()).contains(QStringLiteral("评论"))) << c.what;
        // No notes are expected for any case; notes are printed with the case label.
        EXPECT_TRUE(page.notes.isEmpty()) << c.what << page.notes.join(u'\n').toStdString();
    }
}

// Script, style and comment content is text of its own: recipe data
// written inside it is no recipe of the page.
TEST(WebRecipe, ScriptStyleAndCommentsAreSteppedOver)
{
    // A real-looking microdata recipe, placed only inside content that is not markup.
    const QString item = QStringLiteral("<div itemscope itemtype=\"http://schema.org/Recipe\"><span itemprop=name>假菜</span></div>");
    // The cases are: script, upper-case SCRIPT with a space before '>', style, HTML comment,
    // textarea, and a script that is never closed, where "</scripts>" must not count as its end
    // tag.
    const QString pages[] = {
        QStringLiteral("<script>var s = '%1';</script>").arg(item),
        QStringLiteral("<SCRIPT type=text/javascript>document.write(\"%1\")</SCRIPT >").arg(item),
        QStringLiteral("<style>/* %1 */</style>").arg(item),
        QStringLiteral("<!-- %1 -->").arg(item),
        QStringLiteral("<textarea>%1</textarea>").arg(item),
        QStringLiteral("<script>var s = '</scripts>%1';").arg(item),
    };
    for (const QString &html : pages)
        EXPECT_TRUE(readHtml(html).cards.isEmpty()) << html.toStdString();
    // After the script the page's own recipe is found.
    const WebRecipe::PageRecipes page = readHtml(pages[0] + QStringLiteral("<div itemscope itemtype=Recipe><b itemprop=name>真菜</b></div>"));
    ASSERT_EQ(page.cards.size(), 1);
    EXPECT_EQ(page.cards[0].name, QStringLiteral("真菜"));
}

// Text a page wrote with references ("&lt;script&gt;") is text in the
// card: card fields are shown as markup, so it stays escaped there.
TEST(WebRecipe, ReferencesNeverBecomeTags)
{
    const QString tip = QStringLiteral("&lt;script&gt;alert(2)&lt;/script&gt;好吃");
    const QString source = QStringLiteral("&lt;img src=x onerror=alert(1)&gt;");
    const QString step = QStringLiteral("&lt;a href=\"javascript:alert(3)\"&gt;点我&lt;/a&gt;");
    // Written twice-escaped, so after one decoding it must still read as a reference and not as a
    // tag.
    const QString from = QStringLiteral("&amp;lt;b&amp;gt;小王 &amp; 小李");
    // The same values go through both JSON-LD and microdata, and each path must give the same
    // card.
    const WebRecipe::PageRecipes pages[] = {
        readHtml(QStringLiteral("<script type=\"application/ld+json\">{\"@type\":\"Recipe\",\"name\":\"&lt;b&gt;菜\","
                                "\"recipeNotes\":\"%1\",\"recipeIngredient\":[\"%2\"],\"recipeInstructions\":\"%3\","
                                "\"author\":\"%4\"}</script>")
                     .arg(tip, source, QString(step).replace(u'"', QStringLiteral("\\\"")), from)),
        readMicrodata(QStringLiteral("<h1 itemprop=name>&lt;b&gt;菜</h1><p itemprop=recipeNotes>%1</p><p itemprop=recipeIngredient>%2</p>"
                                     "<p itemprop=recipeInstructions>%3</p><span itemprop=author>%4</span>")
                          .arg(tip, source, step, from)),
    };
    for (const WebRecipe::PageRecipes &page : pages) {
        ASSERT_EQ(page.cards.size(), 1);
        const WebRecipe::Card &card = page.cards.first();
        EXPECT_EQ(card.name, QStringLiteral("&lt;b&gt;菜"));
        EXPECT_EQ(card.tip, tip);
        EXPECT_EQ(card.source, source);
        EXPECT_EQ(card.cooking, QStringLiteral("1. ") + step);
        // A reference written as text stays one; a lone '&' is left alone.
        EXPECT_EQ(card.from, QStringLiteral("&amp;lt;b&amp;gt;小王 & 小李"));
        // Whatever decoding took place, no field may hold a '<', since fields are shown as markup.
        for (const QString &field : fieldsOf(card))
            EXPECT_FALSE(field.contains(u'<')) << field.toStdString();
    }
}

// Absent and empty times give no text and no note. A list value or an ISO duration is kept as list
// text. Anything else leaves the time empty and adds a note.
TEST(WebRecipe, TimesAreTakenAsWrittenOrLeftWithoutNoise)
{
    const struct
    {
        const char *time;
        const char *expected;
        bool note;
    } cases[] = {
        {nullptr, "", false}, // no time at all says nothing
        {"", "", false},
        {"30分钟", "30分钟", false}, // a value of the time list
        {"PT30M", "30分钟", false},
        {"半天", "", true},
    };
    for (const auto &c : cases) {
        // A null time leaves the totalTime key out entirely, as distinct from an empty string
        // value.
        const QString time = c.time ? QStringLiteral(",\"totalTime\":\"%1\"").arg(QString::fromUtf8(c.time)) : QString();
        const WebRecipe::PageRecipes page = readHtml(
            QStringLiteral("<script type=application/ld+json>{\"@type\":\"Recipe\",\"name\":\"酸辣土豆丝\"%1}</script>").arg(time));
        ASSERT_EQ(page.cards.size(), 1) << c.time;
        EXPECT_EQ(page.cards[0].time, QString::fromUtf8(c.expected)) << c.time;
        EXPECT_EQ(page.notes.isEmpty(), !c.note) << c.time << page.notes.join(u'\n').toStdString();
    }
}

// The name is cut within its 60 bytes at a character: what is kept and what
// overflows are the name, in the same units, and no surrogate pair is split.
TEST(WebRecipe, CutsNeverSplitACharacter)
{
    // The tomato is one character but two UTF-16 units, so cutting between its two halves would
    // leave invalid text.
    const QString tomato = QStringLiteral("🍅");
    // Each name crosses the 60-byte limit near a tomato or a mix of widths, so the cut must fall
    // before or after the whole pair.
    const QString names[] = {
        tomato + QStringLiteral("…") + QString(28, QChar(0x756A)) + QStringLiteral("快手菜好吃"),
        QString(29, QChar(0x756A)) + QStringLiteral("a") + tomato + QStringLiteral("好"),
        QString(29, QChar(0x756A)) + QStringLiteral("ab") + tomato,
        QString(30, QChar(0x756A)) + tomato + tomato,
        tomato.repeated(70),
    };
    for (const QString &name : names) {
        const WebRecipe::PageRecipes page =
            readHtml(QStringLiteral("<script type=application/ld+json>{\"@type\":\"Recipe\",\"name\":\"%1\","
                                    "\"totalTime\":\"%2\"}</script>").arg(name, QString(39, u'x') + tomato));
        ASSERT_EQ(page.cards.size(), 1);
        const WebRecipe::Card &card = page.cards.first();
        // The limit is counted in GBK bytes, not in QString characters.
        EXPECT_LE(Gbk::byteLength(card.name), 60) << name.toStdString();
        // Overflow has the form "菜名：" + rest + "\r\n". Dropping three characters in front and two
        // at the end recovers the cut-off text.
        const QString rest = card.overflow.isEmpty() ? QString() : card.overflow.mid(3).chopped(2);
        // Kept part and cut part must join back into the exact name, with nothing lost or doubled
        // at the cut.
        EXPECT_EQ(card.name + rest, name) << card.overflow.toStdString();
        if (!card.overflow.isEmpty()) {
            EXPECT_TRUE(card.overflow.startsWith(QStringLiteral("菜名："))) << card.overflow.toStdString();
        }
        // Every field and every note must be valid UTF-16, with no lone surrogate.
        for (const QString &text : fieldsOf(card) + page.notes)
            EXPECT_TRUE(text.isValidUtf16()) << text.toStdString();
    }
}

// However a page breaks its markup the values copied out of it stay within
// a small multiple of the page.
TEST(WebRecipe, NestedUnclosedPropertiesAreBounded)
{
    // A Recipe item whose only name is "千层".
    QString html = QStringLiteral("<div itemscope itemtype=Recipe><h1 itemprop=name>千层</h1>");
    // 3000 recipeInstructions divs, each opened inside the last and none closed. Copying each
    // one's full text would grow with the square of the page's length.
    for (int i = 0; i < 3000; ++i)
        html += QStringLiteral("<div itemprop=recipeInstructions>第%1层").arg(i);
    const WebRecipe::PageRecipes page = readHtml(html);
    ASSERT_EQ(page.cards.size(), 1);
    // The steps must stay within three times the page's size, and a note must say only the first
    // part was read.
    EXPECT_LE(page.cards[0].cooking.size(), 3 * html.size());
    EXPECT_TRUE(page.notes.join(QString()).contains(QStringLiteral("只读了前面的部分")));
}
