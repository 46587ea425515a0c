// Recipe page and text builders, the page template and the markup cleaner.

#include "testfiles.h"
#include "recipefixture.h"
#include "HtmlFunc_short.h"
#include "PageSanitizer.h"
#include "ShowCookBook.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

// The template as a page author would type it, full-width colons and
// ideographic spaces included (one per "　").
const char *const TemplateLines[] = {
    "<HTML>",
    "<HEAD><TITLE>Main</TITLE>",
    "<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">",
    "<link href=\"<!#css>\" type=text/css rel=Stylesheet>",
    "</HEAD>",
    "<BODY>",
    "<H1 onclick=\"var d=this.parentNode.querySelector('#detail');d.style.display=(d.style.display =='none')?'':'none'\"><!#name></H1>",
    "<div id='detail' style=\"display:none\">",
    "<!#img>",
    "<b>烹调类别：　</b><!#ctype><br>",
    "<b>烹调时间：　</b><!#time><br>",
    "<b>食材类别：　</b><!#stype><br>",
    "<b>味道：　　　</b><!#taste><br>",
    "<b>适宜季节：　</b><!#season><br>",
    "<b>菜系：　　　</b><!#style><hr></div>",
    "",
    "<b>材料：　　　　　</b>",
    "<br><!#source>",
    "<hr>",
    "<b>做法：</b>",
    "<p><!#cooking> ",
};

// Splits a finished page at CR LF and drops the empty piece that follows the final terminator, so
// a page of N lines gives N entries. If the page does not end in CR LF, the EXPECT fails and
// removeLast then drops the real last line instead.
QStringList pageLines(const QString &page)
{
    EXPECT_TRUE(page.endsWith(u8("\r\n")));
    QStringList lines = page.split(u8("\r\n"));
    lines.removeLast();
    return lines;
}

// Truncate means an existing file is replaced, not appended to. An ASSERT failure here returns
// only from this helper, so the calling test goes on and the recorded failure is what reports it.
void writeGbk(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(Gbk::encode(text));
}

// Each test gets a fresh temporary application folder with a picture subfolder, passed as appDir
// to the builders. The folder and any picture.ini in it are removed when the fixture is destroyed,
// so no map carries over between tests.
class AppDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets callers build paths by plain concatenation, for example appDir +
        // "picture.ini".
        appDir = dir.path() + u8("/");
        ASSERT_TRUE(QDir(appDir).mkpath(u8("picture")));
    }

    // Returns the full path of a new file under appDir. Its bytes are not an image, which is
    // enough here because the lookups only check that the file exists and the tests compare tag
    // text.
    QString addPicture(const QString &relative)
    {
        const QString path = appDir + relative;
        writeGbk(path, u8("not really a picture"));
        return path;
    }

    QTemporaryDir dir;
    QString appDir;
};

} // namespace

// ---------------------------------------------------------------- template

TEST(PageTemplate, ResourceBytesAreTheGbkFormOfTheListing)
{
    QStringList lines;
    for (const char *line : TemplateLines)
        lines << u8(line);
    // Twenty-one lines joined by CR LF give 20 separators and no line break after the last line,
    // which the counts below check byte by byte.
    ASSERT_EQ(lines.size(), 21);
    const QByteArray expected = Gbk::encode(lines.join(u8("\r\n")));

    // TemplateResource is compared as raw bytes and TemplateText as text, so both the stored
    // encoding and the text form must match the same listing.
    const QByteArray resource = TemplateResource();
    EXPECT_EQ(resource, expected);
    EXPECT_EQ(TemplateText(), lines.join(u8("\r\n")));
    // Labels use the full-width colon A3BA and the ideographic space A1A1,
    // not their ASCII look-alikes; the last line ends in one ASCII space.
    EXPECT_TRUE(resource.contains(QByteArray::fromHex("c5ebb5f7c0e0b1f0a3baa1a13c2f623e")));
    // CR LF, lone LF and lone CR all count 20, so every CR and every LF in the resource belongs to
    // a CR LF pair.
    EXPECT_EQ(resource.count("\r\n"), 20);
    EXPECT_TRUE(resource.endsWith("<p><!#cooking> "));
    EXPECT_EQ(resource.count('\n'), 20);
    EXPECT_EQ(resource.count('\r'), 20);
}

TEST(PageTemplate, ReplaceAllScansLeftToRightWithoutOverlapOrRescan)
{
    struct Case { const char *text, *key, *value, *expected; };
    // Each case traces one scan. For "aaa" with key "aa", the match at 0 is replaced and the scan
    // resumes at index 2, where only "a" is left, giving "ba". For "aXa" with value "aa", the scan
    // continues after each inserted "aa", so the result is "aaXaa".
    const Case cases[] = {
        {"a<!#x>b<!#x>", "<!#x>", "Y", "aYbY"},
        {"abc", "", "Z", "abc"},            // empty key changes nothing
        {"abc", "d", "Z", "abc"},
        {"aaa", "aa", "b", "ba"},           // no overlap
        {"aXa", "a", "aa", "aaXaa"},        // inserted text not searched again
        {"Key key", "key", "v", "Key v"},   // case-sensitive
        {"", "a", "b", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReplaceAll(u8(c.text), u8(c.key), u8(c.value)), u8(c.expected))
            << c.text << " / " << c.key;
    }
}

TEST(PageTemplate, LineBreaksAreNormalisedToCrLfAfterEveryLine)
{
    struct Case { const char *text, *expected; };
    // A lone CR, a lone LF and a CR LF pair each count as one break, so "\r\r" gives two lines and
    // "\n\r\n" gives two. An unterminated last line gains a CR LF, a text already ending in a
    // break gains nothing, and empty stays empty.
    const Case cases[] = {
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\n", "a\r\n"},
        {"\n\r\n", "\r\n\r\n"},
        {"\r\r", "\r\n\r\n"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EndLinesWithCrLf(u8(c.text)), u8(c.expected)) << c.text;
}

TEST(PageTemplate, PairsApplyInOrderAndSeeEarlierValues)
{
    // A value inserted by one pair is searched by the later pairs only.
    const QString forward = FillPageTemplate({{u8("<!#name>"), u8("N<!#style>")},
                                              {u8("<!#style>"), u8("S")},
                                              {QString(), u8("ignored")}});
    // The text "'none'\">" ends the heading's opening tag, which ties the match to the H1 line.
    // Forward order gives "NS" because the name pair inserts <!#style> before the style pair runs.
    // The pair with an empty key changes nothing.
    EXPECT_TRUE(forward.contains(u8("'none'\">NS</H1>\r\n")));
    // Here the style pair has already run when the name pair inserts <!#style>, so that inserted
    // text stays literal.
    const QString backward = FillPageTemplate({{u8("<!#style>"), u8("S")},
                                               {u8("<!#name>"), u8("N<!#style>")}});
    EXPECT_TRUE(backward.contains(u8("'none'\">N<!#style></H1>\r\n")));

    // Values with lone CR and LF still give CR LF lines, the last included.
    const QStringList lines = pageLines(FillPageTemplate({{u8("<!#cooking>"), u8("x\ry\nz")}}));
    // Twenty-one template lines plus the CR and the LF in the value give 23 lines. The last three
    // are the cooking line split at each break, and the template's trailing space stays on the
    // final piece.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines.mid(20), (QStringList{u8("<p>x"), u8("y"), u8("z ")}));
}

// ------------------------------------------------------------------- page

TEST_F(AppDirTest, RecipePageFillsEveryPlaceholder)
{
    // No picture.ini exists in appDir, so the picture placeholder becomes an empty line. The style
    // sheet path goes into the link unchanged.
    const QString page = BuildRecipePage(sampleRow(), false, u8("/lib/style/softgreen.css"), appDir);
    const QStringList expected = {
        u8("<HTML>"),
        u8("<HEAD><TITLE>Main</TITLE>"),
        u8("<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">"),
        u8("<link href=\"/lib/style/softgreen.css\" type=text/css rel=Stylesheet>"),
        u8("</HEAD>"),
        u8("<BODY>"),
        u8("<H1 onclick=\"var d=this.parentNode.querySelector('#detail');d.style.display=(d.style.display =='none')?'':'none'\">宫保鸡丁</H1>"),
        u8("<div id='detail' style=\"display:none\">"),
        u8(""),
        u8("<b>烹调类别：　</b>炒<br>"),
        u8("<b>烹调时间：　</b>20分钟<br>"),
        u8("<b>食材类别：　</b>禽肉<br>"),
        u8("<b>味道：　　　</b>麻辣<br>"),
        u8("<b>适宜季节：　</b>四季<br>"),
        u8("<b>菜系：　　　</b>川菜<hr></div>"),
        u8(""),
        u8("<b>材料：　　　　　</b>"),
        // The CR of each CR LF stays and ends a page line; the LF opens a
        // paragraph.
        u8("<br><p>　　鸡胸肉 300克"),
        u8("<p>　　花生米 50克<br>"),
        u8("<hr>"),
        u8("<b>做法：</b>"),
        u8("<p><p>　　鸡肉切丁。"),
        u8("<p>　　爆炒出锅。 "),
    };
    // Comparing the whole line list catches added or missing lines as well as changed ones.
    EXPECT_EQ(pageLines(page), expected);
}

TEST_F(AppDirTest, StyleSheetPathIsReplacedFirstAndNameBeforePicture)
{
    CookbookRow row = sampleRow();
    // The name itself contains the picture placeholder, so the order of the substitutions shows in
    // the output.
    row.name = u8("鱼<!#img>香");
    const QString picture = addPicture(u8("picture/yu.jpg"));
    // The same name is mapped in picture.ini with a leading backslash, meaning a file in the
    // picture folder, so the lookup succeeds.
    writeGbk(appDir + u8("picture.ini"), u8("[File]\r\n鱼<!#img>香=\\yu.jpg\r\n"));

    const QString page = BuildRecipePage(row, false, u8("/css/<!#name>.css"), appDir);
    // The expected tag uses the same percent-encoded file URL form, so the comparison can be
    // exact.
    const QString tag = u8("<img src=\"") + QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded)
                        + u8("\" height=160>");
    EXPECT_TRUE(page.contains(u8("<link href=\"/css/鱼") + tag + u8("香.css\"")));
    EXPECT_TRUE(page.contains(u8("'none'\">鱼") + tag + u8("香</H1>")));
    // The css pair runs first and inserts <!#name>. The name pair then puts <!#img> into both the
    // link and the heading, and the picture pair replaces those two and the template's own. If the
    // picture pair ran before the name pair, only one tag would appear.
    EXPECT_EQ(page.count(tag), 3); // style sheet link, heading, detail block
}

TEST_F(AppDirTest, DetailsFlagRemovesEveryHidingAttribute)
{
    CookbookRow row = sampleRow();
    // The cooking text brings its own hiding attribute, so the flag is shown to act on field text
    // too, not only on the template.
    row.cooking = scrambled(u8("<span style=\"display:none\">秘方</span>"));

    const QString hidden = BuildRecipePage(row, false, QString(), appDir);
    EXPECT_TRUE(hidden.contains(u8("<div id='detail' style=\"display:none\">")));
    // Two hidden elements: the template's detail div and the span from the cooking text.
    EXPECT_EQ(hidden.count(u8("style=\"display:none\"")), 2);

    // With the flag, each style="display:none" is removed but the space before it stays, which
    // gives "<div id='detail' >" and "<span >".
    const QString shown = BuildRecipePage(row, true, QString(), appDir);
    EXPECT_FALSE(shown.contains(u8("display:none")));
    EXPECT_TRUE(shown.contains(u8("<div id='detail' >")));
    EXPECT_TRUE(shown.contains(u8("<span >秘方</span>")));
}

TEST_F(AppDirTest, EmptyTextsStillOpenTheirParagraph)
{
    CookbookRow row = sampleRow();
    row.source = scrambled(QString());
    row.cooking = scrambled(u8("  \r\n "));
    // Only whitespace is left in either text once trimmed, so neither adds a line and the page
    // keeps exactly the template's 21 lines.
    const QStringList lines = pageLines(BuildRecipePage(row, false, QString(), appDir));
    ASSERT_EQ(lines.size(), 21);
    // The source value still opens a paragraph with its two ideographic spaces and ends in <br>.
    // The cooking value has no <br>, and the template's trailing space follows it.
    EXPECT_EQ(lines[17], u8("<br><p>　　<br>"));
    EXPECT_EQ(lines[20], u8("<p><p>　　 "));

    // RecipePagePairs returns the placeholder pairs for the same inputs. Index 8 holds the source
    // value and index 9 the cooking value, matching the two page lines above. Index 10 has an
    // empty key, which changes nothing in the page.
    const PlaceholderPairs pairs = RecipePagePairs(row, false, QString(), appDir);
    ASSERT_EQ(pairs.size(), 12);
    EXPECT_EQ(pairs[8].value, u8("<p>　　<br>"));
    EXPECT_EQ(pairs[9].value, u8("<p>　　"));
    EXPECT_TRUE(pairs[10].key.isEmpty());
}

TEST_F(AppDirTest, FieldMarkupTakesEffectButScriptDoesNot)
{
    CookbookRow row = sampleRow();
    // The bold part stays, and the script element goes with its contents.
    row.name = u8("<b>辣</b><script>alert(1)</script>");
    // The src is kept, and only the handler attribute is dropped.
    row.source = scrambled(u8("<img src=\"/p/a.jpg\" onerror=\"steal()\"><br>盐"));
    // A javascript: link loses its whole href and is left as a bare <a>.
    row.taste = u8("<a href=\"javascript:go()\">甜</a>");
    const QString page = BuildRecipePage(row, false, QString(), appDir);
    EXPECT_TRUE(page.contains(u8("'none'\"><b>辣</b></H1>")));
    EXPECT_TRUE(page.contains(u8("<br><p>　　<img src=\"/p/a.jpg\"><br>盐<br>")));
    EXPECT_TRUE(page.contains(u8("</b><a>甜</a><br>")));
    EXPECT_FALSE(page.contains(u8("script>")));
    // The template's own heading script is left alone.
    EXPECT_EQ(page.count(u8("onclick=")), 1);
}

TEST_F(AppDirTest, PictureComesFromTheMapWhenItsFileExists)
{
    const QString inFolder = addPicture(u8("picture/gongbao.jpg"));
    QTemporaryDir elsewhere;
    const QString fullPath = elsewhere.path() + u8("/全路径.png");
    writeGbk(fullPath, u8("x"));
    // A value starting with a backslash names a file in the picture folder, and any other value is
    // a full path. One entry of each kind points at a missing file.
    writeGbk(appDir + u8("picture.ini"),
             u8("[File]\r\n宫保鸡丁=\\gongbao.jpg\r\n鱼香肉丝=") + fullPath
                 + u8("\r\n麻婆豆腐=\\missing.jpg\r\n回锅肉=") + elsewhere.path()
                 + u8("/missing.png\r\n"));

    struct Case { const char *name; QString expected; };
    const Case cases[] = {
        {"宫保鸡丁", inFolder},       // "\" + file: the picture folder
        {"鱼香肉丝", fullPath},       // anything else: a full path
        {"麻婆豆腐", QString()},      // listed, file missing
        {"回锅肉", QString()},
        {"清蒸鱼", QString()},        // not listed
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FindRecipePicture(appDir, u8(c.name)), c.expected) << c.name;
        // PictureTag is empty when FindRecipePicture finds nothing. Otherwise it is an img tag of
        // height 160 around the file URL of the found path.
        EXPECT_EQ(PictureTag(appDir, u8(c.name)),
                  c.expected.isEmpty() ? QString()
                                     : u8("<img src=\"") + QUrl::fromLocalFile(c.expected).toString(QUrl::FullyEncoded)
                                           + u8("\" height=160>"))
            << c.name;
    }

    // Once picture.ini is gone, even a name found above gives no picture, so nothing from the
    // earlier lookups is kept.
    QFile::remove(appDir + u8("picture.ini"));
    EXPECT_EQ(FindRecipePicture(appDir, u8("宫保鸡丁")), QString());
    EXPECT_EQ(PictureTag(appDir, u8("宫保鸡丁")), QString());
}

// ------------------------------------------------------------------- text

TEST(RecipeText, ListsNameTextsAndOptionallyCategories)
{
    const CookbookRow row = sampleRow();
    // Name, blank line, materials heading and lines, blank line, method heading and lines. Every
    // line ends in CR LF, the last included, and the page markup such as <p> does not appear.
    EXPECT_EQ(RecipeToText(row, false),
              u8("宫保鸡丁\r\n\r\n原料:　　\r\n鸡胸肉 300克\r\n花生米 50克\r\n\r\n"
                 "做法:　　\r\n鸡肉切丁。\r\n爆炒出锅。\r\n"));
    // With the flag, six category lines follow the name in the order of the row's style, time,
    // stype, taste, season and ctype fields. This order differs from the page template's.
    EXPECT_EQ(RecipeToText(row, true),
              u8("宫保鸡丁\r\n\r\n"
                 "菜系:　　　川菜\r\n时间:　　　20分钟\r\n食材类型:　禽肉\r\n"
                 "味道:　　　麻辣\r\n适宜季节:　四季\r\n烹调类型:　炒\r\n\r\n"
                 "原料:　　\r\n鸡胸肉 300克\r\n花生米 50克\r\n\r\n"
                 "做法:　　\r\n鸡肉切丁。\r\n爆炒出锅。\r\n"));
}

TEST(RecipeText, SavedFileIsGbkWithCrLfLines)
{
    QTemporaryDir dir;
    CookbookRow row = sampleRow();
    // A lone LF and a lone CR each become one CR LF in the saved file.
    row.cooking = scrambled(u8("切\n炒\r装盘"));
    const QString path = dir.path() + u8("/宫保鸡丁.txt");
    // The existing file is longer than the new text, so any leftover x would show up in the byte
    // comparison.
    writeGbk(path, QString(4096, u'x')); // replaced, not appended to

    QString error;
    ASSERT_TRUE(SaveRecipeAsText(path, row, false, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, Gbk::encode(u8("宫保鸡丁\r\n\r\n原料:　　\r\n鸡胸肉 300克\r\n花生米 50克\r\n\r\n"
                                   "做法:　　\r\n切\r\n炒\r\n装盘\r\n")));
    // The leading bytes are checked directly, so a byte-order mark put before the text would fail.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("b9acb1a3bca6b6a10d0a"))); // no BOM
}

TEST(RecipeText, UncreatableFileIsReportedAndNothingWritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u8("/no/such/folder/r.txt");
    QString error;
    // The parent folders do not exist and the save does not create them. It returns false with a
    // message, and no file appears.
    EXPECT_FALSE(SaveRecipeAsText(path, sampleRow(), true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(RecipeText, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    // The writer counts as successful only if the save returned true, or failed without filling in
    // the message. A reported failure gives false to the trial helpers.
    const FileWriter save = [](const QString &path) {
        QString error;
        return SaveRecipeAsText(path, sampleRow(), true, &error) || error.isEmpty();
    };
    EXPECT_EQ(TryWriteOverSizeLimit(dir.filePath("r.txt"), "old text", 16, save),
              WriteTrial::FailedKeptOld);
    // A Skipped trial did not run, so its result is checked only when it did.
    const WriteTrial full = TryWriteOnFullDisk("r.txt", "old text", save);
    if (full != WriteTrial::Skipped) {
        EXPECT_EQ(full, WriteTrial::FailedKeptOld);
    }
}

// ------------------------------------------------------------- style path

TEST(StylePath, DefaultSettingFindsTheSheetWhateverTheCase)
{
    QTemporaryDir dir;
    const QString app = dir.path() + u8("/");
    ASSERT_TRUE(QDir(app).mkpath(u8("style")));
    const QString sheet = app + u8("style/softgreen.css");
    writeGbk(sheet, u8("body {}"));

    // Backslashes become slashes. When a file exists whose path differs only in letter case, its
    // real name is returned. When none exists, the path keeps the case as given, so
    // "Style\missing.css" stays "Style/missing.css" under app.
    struct Case { QString setting, expected; };
    const Case cases[] = {
        {u8("Style\\softgreen.css"), sheet},
        {app + u8("Style\\SoftGreen.CSS"), sheet},          // full path form
        {u8("style/softgreen.css"), sheet},                 // already right
        {u8("Style\\missing.css"), app + u8("Style/missing.css")},
        {u8("Other\\softgreen.css"), app + u8("Other/softgreen.css")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveStylePath(app, c.setting), c.expected) << c.setting.toStdString();
}

// -------------------------------------------------------------- sanitizer

TEST(MarkupCleaner, KeepsFormattingAndRemovesWhatRunsOrLoads)
{
    struct Case { const char *in, *out; };
    // Each pair is input and exact output. Formatting, images, style blocks and entities pass.
    // Script, frames and embedding or redirecting elements go, though inner content such as the
    // <b> in <object> stays. A handler or script URL removes its whole attribute, an unknown
    // entity gets its "&" escaped, and a '<' that opens no finished tag becomes &lt;.
    const Case cases[] = {
        // formatting takes effect
        {"<b>粗</b><br><i>斜</i><p>段", "<b>粗</b><br><i>斜</i><p>段"},
        {"<font color=red size=\"+1\">红</font>", "<font color=red size=\"+1\">红</font>"},
        {"<table border=1><tr><td>1</td></tr></table>", "<table border=1><tr><td>1</td></tr></table>"},
        {"<img src=\"/pics/a.jpg\" width=100>", "<img src=\"/pics/a.jpg\" width=100>"},
        {"<img src=\"data:image/png;base64,AA==\">", "<img src=\"data:image/png;base64,AA==\">"},
        {"<style>b > i {color:red}</style>", "<style>b > i {color:red}</style>"},
        {"<o:p></o:p><br/>", "<o:p></o:p><br />"},
        {"a &amp; b &copy; 1>0", "a &amp; b &copy; 1>0"},
        {"<!#img>", "<!#img>"},
        // script and what embeds or redirects
        {"<script>alert(1)</script><b>x</b>", "<b>x</b>"},
        {"<SCRIPT type=text/javascript>a<b>c</b></script >z", "z"},
        {"<script>never closed <b>x</b>", ""},
        {"<iframe src=x>inner</iframe>after", "after"},
        {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">",
         "<img src=x>\">"},
        {"<object data=x><b>fb</b></object>", "<b>fb</b>"},
        {"<embed src=x><applet>a</applet><frameset><frame src=x></frameset>", "a"},
        {"<meta http-equiv=refresh content=0><link rel=stylesheet href=x><base href=x>", ""},
        {"<form action=x><input name=q></form>", "<input name=q>"},
        {"<svg onload=alert(1)><style><img src=x onerror=alert(2)></style></svg>",
         "<style><img src=x></style>"},
        // event handlers
        {"<img src=x onerror=alert(1)>", "<img src=x>"},
        {"<p OnClick=\"go()\" class=a>t</p>", "<p class=a>t</p>"},
        {"<body onload=x><div onmouseover='y'>d</div>", "<body><div>d</div>"},
        // script URLs, however written
        {"<a href=\"javascript:alert(1)\">l</a>", "<a>l</a>"},
        {"<a href=\" JaVa&#115;cript:x\">", "<a>"},
        {"<a href=\"jav&#x09;ascript:x\">", "<a>"},
        {"<a href=\"&#0000106avascript:x\">", "<a>"},
        {"<a href=\"java&Tab;script&colon;x\">", "<a>"},
        {"<a href=\"java\nscript:x\">", "<a>"},
        {"<a href=vbscript:msgbox>", "<a>"},
        {"<div style=\"background:url(javascript:x)\">", "<div>"},
        {"<a href=\"data:text/html,<script>x</script>\">", "<a>"},
        {"<a title=\"&foo;&colon;\" href='/r.htm'>", "<a title=\"&amp;foo;&colon;\" href='/r.htm'>"},
        // raw text ends with its field, its content cleaned like the rest
        {"<xmp>a<b>c", "<xmp>a<b>c</xmp>"},
        {"<TEXTAREA>t</textarea>u", "<TEXTAREA>t</TEXTAREA>u"},
        {"<title>x", "<title>x</title>"},
        {"<style>b{}", "<style>b{}</style>"},
        {"<xmp><script>alert(1)</script><!#time></xmp>z", "<xmp><!#time></xmp>z"},
        {"<textarea></textarea", "<textarea>&lt;/textarea</textarea>"},
        {"<style><title><xmp>x", "<style>&lt;title>&lt;xmp>x</style>"},
        // links open nowhere but through the page view's rule
        {"<a href='https://x.invalid/' target=_blank>l</a>", "<a href='https://x.invalid/'>l</a>"},
        // the page's own detail block stays the only "detail"
        {"<div id=detail>d</div><a name='detail'>", "<div>d</div><a>"},
        // comments, declarations, broken markup
        {"<!-- c --><b>x</b>", "<b>x</b>"},
        {"<!-- <script>alert(1)</script> -->y", "y"},
        {"<!-- never closed <b>", ""},
        {"<?xml version=1?><!DOCTYPE html></ x>t", "t"},
        {"a < b <", "a &lt; b &lt;"},
        {"x<b", "x&lt;b"},
        {"<img src=\"x onerror=alert(1)>", "&lt;img src=\"x onerror=alert(1)>"},
        {"<<script>x</script>b>", "&lt;b>"},
        {"<b title=\"a<b>\" \n class=x>", "<b title=\"a&lt;b&gt;\" class=x>"},
        {"<b title='it&#39;s' lang=zh>", "<b title='it&#39;s' lang=zh>"},
        {"<b \"onclick=x>", "<b>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageSanitizer::CleanMarkup(u8(c.in)), u8(c.out)) << c.in;
    // Thousands of raw-text openers nest no deeper than one level.
    const QString deep = QStringLiteral("<style>").repeated(50000);
    // The first <style> opens the raw-text element, and every later one is text inside it, written
    // as &lt;style>. So 50000 openers give one level, not 50000.
    EXPECT_TRUE(PageSanitizer::CleanMarkup(deep).startsWith(QStringLiteral("<style>&lt;style>")));
}

// Cleaned markup must survive another cleaning unchanged, and no tag in it
// may carry a handler or be a script; checked over many random fragments
// made of the pieces that break naive cleaners.
TEST(MarkupCleaner, OutputIsStableAndFreeOfHandlersForRandomFragments)
{
    const char *const pieces[] = {
        "<", ">", "</", "/", "=", "\"", "'", " ", "\n", "b", "img", "script", "style",
        " src=", " onerror=", "alert(1)", "javascript:", "&#106;", "&", "<!--", "-->",
        "<!", "<?", "</script>", "<script>", "<svg>", "<iframe>", "</iframe>", "<!#img>",
        "字", "x", "\t", "`", "&lt;", "on", "--!>",
    };
    // A fixed seed makes all 5000 rounds the same on every run, so a failing input printed in the
    // message can be replayed.
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    // tagRx finds each tag in the output, and quotedRx strips quoted values so handlerRx sees only
    // names. droppedRx matches tags of elements that must not survive. scriptUrlRx matches a
    // javascript: value after '=', quoted or not.
    const QRegularExpression tagRx(u8("<[^>]*>"));
    const QRegularExpression quotedRx(u8("\"[^\"]*\"|'[^']*'"));
    const QRegularExpression handlerRx(u8("\\son"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression droppedRx(u8("^</?(script|iframe|svg|object)[\\s/>]"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression scriptUrlRx(u8("=\\s*[\"']?\\s*javascript:"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (int round = 0; round < 5000; ++round) {
        QString in;
        for (int i = length(rng); i > 0; --i)
            in += u8(pieces[pick(rng)]);
        const QString out = PageSanitizer::CleanMarkup(in);
        // Cleaning the output again must return it unchanged; otherwise a second pass could reveal
        // markup the first one let through as text.
        ASSERT_EQ(PageSanitizer::CleanMarkup(out), out) << in.toStdString();
        for (auto it = tagRx.globalMatch(out); it.hasNext();) {
            const QString tag = it.next().captured();
            // Attribute names are what is left once quoted values are gone.
            const QString names = QString(tag).remove(quotedRx);
            // Any whitespace followed by "on" outside quotes fails, whatever the rest of the name,
            // so the output may hold no such attribute name.
            ASSERT_FALSE(handlerRx.match(names).hasMatch()) << in.toStdString() << " -> " << tag.toStdString();
            ASSERT_FALSE(scriptUrlRx.match(tag).hasMatch()) << in.toStdString() << " -> " << tag.toStdString();
            ASSERT_FALSE(droppedRx.match(tag).hasMatch()) << in.toStdString() << " -> " << tag.toStdString();
        }
    }
}

TEST(MarkupCleaner, LongRunsOfUnclosedMarkupStayText)
{
    // Every tag below is left open; each '<' must come out as text.
    QString in;
    // Each repeat holds three '<', at "<a", "<!x" and "<?y", and the title's quote never closes.
    // So 20000 repeats must give exactly 60000 &lt; and no '<'.
    for (int i = 0; i < 20000; ++i)
        in += u8("<a title=\"x <!x <?y ");
    const QString out = PageSanitizer::CleanMarkup(in);
    EXPECT_FALSE(out.contains(u8("<")));
    EXPECT_EQ(out.count(u8("&lt;")), 60000);
}
