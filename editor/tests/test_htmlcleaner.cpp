/*
 * Tests the HTML cleaner and the clip-file import built on it. They cover tag and entity rules
 * held in CleanerTables, the helpers that take a page's title and normalize its line breaks,
 * whole-page cleaning, charset detection for GBK and UTF-8 files, the ClipFileList that steps
 * through dropped or chosen files, and replacement rule tables loaded from XML data packets. Most
 * tests are tables of input and expected output run through a single call, with visible() making
 * line breaks readable in failures. One randomized test compares CleanHtmlTags with a slow
 * reference that searches the remaining text again at every tag.
 */
#include "testfiles.h"
#include "HtmlEntities.h"
#include "HtmlTagCleaner.h"
#include "TextImport.h"
#include "datapacket.h"
#include "gbktext.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace HtmlTagCleaner;
using namespace TextImport;

namespace {

// The case tables hold u"" literals; this turns one into a QString.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Shows line breaks in failure messages.
std::string visible(const QString &text)
{
    QString v = text;
    // CR and LF become the two-character escapes, so a failure message shows which break a string
    // holds. Neither replacement produces the other's character, so the order of the two calls
    // does not matter.
    v.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return v.toStdString();
}

// Builds a table with the given fields and rows and serializes it with DataPacket::save, giving
// the bytes for a replacement XML file. A failed save is only an EXPECT, so the caller carries on
// with whatever bytes came out.
QByteArray packetOf(const QList<FieldDef> &fields, const QList<QStringList> &rows)
{
    RecipeTable table(fields);
    table.open();
    for (const QStringList &row : rows)
        table.appendRow(row);
    QByteArray bytes;
    EXPECT_TRUE(DataPacket::save(table, &bytes));
    return bytes;
}

// One input and its expected result, as UTF-16 literals.
struct TextCase
{
    const char16_t *in;
    const char16_t *out;
};

} // namespace

// ---- The cleaner on its own -------------------------------------------------

TEST(CleanHtmlTags, BuiltInTagsAndEntities)
{
    // Each case goes through the built-in tables. For example, "a<br/>b" gives "ab": the name runs
    // up to the '>', so it is "br/", which is not in the table, and only the tag is dropped.
    const TextCase cases[] = {
        // Line-break tags in any case; their closing tags vanish.
        {u"<p>Hello<br>World</p>", u"\nHello\nWorld"},
        {u"<P>a<Br>b<LI>c<h6>d<TABLE>e<title>f", u"\na\nb\nc\nd\ne\nf"},
        // HEAD carries "Newline" but only drops the tag; so do unknown tags.
        {u"<head>x<div class=y>z</div><foo bar=1>w</foo>", u"xzw"},
        // The name ends at the first space only.
        {u"a<br/>b", u"ab"},
        {u"a<br />b", u"a\nb"},
        {u"<p\nclass=a>x", u"x"},
        {u"< p>x", u"x"},
        // Elements dropped with their content.
        {u"x<script type=\"text/javascript\">if (a<b && c>d) go();</script>y", u"xy"},
        {u"x<SCRIPT>a</Script>y", u"xy"},
        {u"see <a href=\"r.htm\">the recipe</a>.", u"see ."},
        {u"<style>p { color: red }</style>t<link rel=stylesheet href=a.css>", u"t"},
        {u"x<img src=\"a.jpg\">y", u"xy"},
        // Without a closing tag only the tag goes; a closing tag further on
        // takes everything up to it.
        {u"a<script>b", u"ab"},
        {u"<a>1<a>2</a>3<a>4", u"34"},
        {u"<img>1</IMG>2<img>3", u"23"},
        {u"<a>x</ a>y", u"xy"},
        // Only ASCII letters ignore case: U+017F is not an 's'.
        {u"<ſcript>x</ſcript>", u"x"},
        // Comments end at their first '>'.
        {u"a<!-- note > more -->b", u"a more -->b"},
        // Broken markup.
        {u"1 < 2", u"1 < 2"},
        {u"a<b", u"a<b"},
        {u"x</b>y</p z", u"xy</p z"},
        {u"x</", u"x</"},
        {u"<<<x", u"<<<x"},
        // Entities: table names in any case, anything else stays.
        {u"a&nbsp;b&NbSp;c", u"abc"},
        {u"&AMP;&amp;&Gt;&lt;", u"&&><"},
        {u"&lt;p&gt;x", u"<p>x"},
        {u"&quot;&#20320;&#x4F60;&copy;", u"&quot;&#20320;&#x4F60;&copy;"},
        {u"fish & chips", u"fish & chips"},
        {u"A & B; C", u"A & B; C"},
        {u"&&amp;", u"&&"},
        {u"&nbsp", u"&nbsp"},
        {u"汤&nbsp;<p>面", u"汤\n面"},
    };
    // A default-constructed CleanerTables holds the built-in rows; the load tests further down
    // expect these rows to come back.
    const CleanerTables tables;
    for (const TextCase &c : cases)
        EXPECT_EQ(CleanHtmlTags(tables, s(c.in)), s(c.out)) << visible(s(c.in));
}

// Every row of the built-in table, in both cases, acts by its group.
TEST(CleanHtmlTags, EveryBuiltInRowActsByItsGroup)
{
    // Six drop-with-content names and eleven line-break names; every other row is expected to drop
    // only its own tags.
    const QSet<QString> dropElement = {"SCRIPT", "IFRAME", "IMG", "LINK", "A", "STYLE"};
    const QSet<QString> newline = {"BR", "P", "H1", "H2", "H3", "H4", "H5", "H6", "TABLE", "TITLE", "LI"};
    const RecipeTable table = BuiltInTagTable();
    ASSERT_EQ(table.rowCount(), 108);
    QSet<QString> names;
    const CleanerTables tables;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QString name = table.value(r, 0);
        names.insert(name);
        // For example, "a<P>b</P>c" gives "a\nbc" because P writes a break and its closing tag
        // vanishes, while "a<A>b</A>c" gives "ac".
        const QString expected = dropElement.contains(name) ? "ac" : newline.contains(name) ? "a\nbc" : "abc";
        // Each row is tried as stored and in lower case, to check that ASCII case is ignored.
        for (const QString &spelt : {name, name.toLower()}) {
            EXPECT_EQ(CleanHtmlTags(tables, QStringLiteral("a<%1>b</%1>c").arg(spelt)), expected)
                << spelt.toStdString();
        }
    }
    // A set of 108 names for 108 rows means no name appears twice.
    EXPECT_EQ(names.size(), 108);
    // QSet::contains with a set is true only when every name in both groups is in the table.
    EXPECT_TRUE(names.contains(dropElement) && names.contains(newline));
    EXPECT_EQ(BuiltInEntityTable().rowCount(), 4);
}

// The cleaner takes one forward pass with remembered search results; the
// plain way consumes the text from the front, searching the rest again at
// every tag. Both must agree on any mix of markup pieces.
TEST(CleanHtmlTags, MatchesConsumingTheTextFromTheFront)
{
    // Reference cleaner. Plain characters are passed over by advancing i. At each '<' or '&' the
    // text before it moves to out and rest is cut so that the marker sits at index 0; every
    // decision then looks only at rest.
    const auto consume = [](const CleanerTables &t, QString rest) {
        QString out;
        qsizetype i = 0;
        while (i < rest.size()) {
            const QChar c = rest[i];
            if (c != u'<' && c != u'&') {
                ++i;
                continue;
            }
            out += rest.left(i);
            rest = rest.mid(i);
            // i = 1 keeps the marker as text and resumes scanning after it; each branch that
            // consumes text sets i back to 0 to scan the new front.
            i = 1;
            if (c == u'&') {
                // The candidate reference runs to the first ';' anywhere ahead. With "&&amp;" the
                // whole "&&amp;" is tried and fails, so the first '&' stays; the second '&' then
                // matches "&amp;", giving "&&".
                const qsizetype semicolon = rest.indexOf(u';');
                const QString *repl = semicolon < 0 ? nullptr : t.findEntity(rest.left(semicolon + 1));
                if (repl) {
                    out += *repl;
                    rest = rest.mid(semicolon + 1);
                    i = 0;
                }
                continue;
            }
            const qsizetype gt = rest.indexOf(u'>');
            // A closing tag is deleted through the next '>', so "x</b>y" gives "xy". With no '>'
            // ahead the loop stops and the rest is kept as it is, so "x</" survives.
            if (rest.size() > 1 && rest[1] == u'/') {
                if (gt < 0)
                    break;
                rest = rest.mid(gt + 1);
                i = 0;
                continue;
            }
            // A '<' with no '>' anywhere after it stays as text, as in "a<b".
            if (gt < 0)
                continue;
            const QString tagText = rest.left(gt + 1);
            // The name runs from after '<' to the first space or to the '>'. "<p\nclass=a>" has
            // the name "p\nclass=a" and "< p>" has an empty name; neither is found, so only the
            // tag is dropped.
            const qsizetype space = tagText.indexOf(u' ');
            const QString name = tagText.mid(1, (space < 0 ? gt : space) - 1);
            const CleanerTables::TagRule *rule = t.findTag(name);
            // proc 1 drops everything through the first case-insensitive "</name>". The skip
            // length is name.size() + 3, covering "</", the name and ">". Without a closing tag
            // only the opening tag goes, so "a<script>b" gives "ab".
            if (rule && rule->proc == 1) {
                const qsizetype close = IndexOfIgnoringCase(rest, "</" + name + ">");
                rest = rest.mid(close < 0 ? gt + 1 : close + name.size() + 3);
                i = 0;
            } else if (rule && rule->proc == 2) {
                // proc 2 writes the replacement, and "newline" in any case becomes a single "\n",
                // so DIV with NEWLINE breaks the line and EM with "*" writes a star.
                out += rule->repl.compare("newline", Qt::CaseInsensitive) == 0 ? "\n" : rule->repl;
                rest = rest.mid(gt + 1);
                i = 0;
            } else if (!rule || rule->proc == 0) {
                rest = rest.mid(gt + 1);
                i = 0;
            }
        }
        return out + rest;
    };

    // The custom table adds a proc 7 row and a "*" replacement, which reach the keep-the-tag and
    // write-the-replacement branches.
    CleanerTables custom;
    ASSERT_TRUE(custom.setTagTable([] {
        RecipeTable t(TagTableFields());
        for (const QStringList &row : QList<QStringList>{{"A", "1", ""}, {"P", "2", "Newline"},
                                                         {"BR", "2", "*"}, {"X", "7", ""},
                                                         {"SCRIPT", "1", ""}})
            t.appendRow(row);
        return t;
    }()));
    // "<", ">", "/" and "&" appear twice, so random strings hit markers often. The names match
    // rows in both tables, and the entity names match the built-in entity rows.
    const QStringList pieces = {"<", "<", "<", ">", ">", "/", "/", "&", "&", ";", " ", "a", "A",
                                "p", "br", "x", "script", "amp", "nbsp", "lt", "汤", "\n"};
    // A fixed seed makes every run build the same strings, so a failing string printed by
    // visible() can be reproduced.
    std::mt19937 rng(1234);
    for (const CleanerTables &tables : {CleanerTables(), custom}) {
        for (int k = 0; k < 20000; ++k) {
            QString html;
            // From 0 to 29 pieces, so the empty string is among the inputs.
            for (int n = int(rng() % 30); n > 0; --n)
                html += pieces[int(rng() % pieces.size())];
            // ASSERT stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ(CleanHtmlTags(tables, html), consume(tables, html)) << visible(html);
        }
    }
}

TEST(HtmlTagCleaner, TitleContent)
{
    struct Case
    {
        const char16_t *tag;
        const char16_t *html;
        const char16_t *content;
    };
    // The tag name is normalized first. The content is the raw text between the first opening tag,
    // which may have attributes, and its closing tag, with nothing decoded or cleaned. Without a
    // matching pair the result is empty: "</title><title>x" has no closing tag after the opening
    // one.
    const Case cases[] = {
        {u"title", u"<html><TITLE>Soup</title>", u"Soup"},
        {u" <Title> ", u"<title>a</title>", u"a"},
        {u"title", u"<title lang=zh>\r\n汤\r\n</title>", u"\r\n汤\r\n"},
        {u"title", u"<title>a<b>c</b></title>", u"a<b>c</b>"},
        {u"title", u"<title></title>", u""},
        {u"title", u"<body>no title</body>", u""},
        {u"title", u"</title><title>x", u""},
        {u"title", u"x<title", u""},
        {u"title", u"<title</title>>", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTagContent(s(c.tag), s(c.html)), s(c.content)) << visible(s(c.html));

    // Trimming removes the spaces and one outer pair of angle brackets, so "<<b>>" becomes "<B>".
    // Only ASCII letters are upper-cased, so "ſ" is left alone.
    const TextCase names[] = {
        {u" <title> ", u"TITLE"}, {u"<<b>>", u"<B>"}, {u"tItLe", u"TITLE"}, {u"ſ", u"ſ"}};
    for (const TextCase &c : names)
        EXPECT_EQ(NormalizeTagName(s(c.in)), s(c.out));

    // Exact case, fixed order, no other entities.
    const TextCase entities[] = {
        {u"A &amp; B", u"A & B"},
        {u"&lt;&gt;x&nbsp;y", u"<>xy"},
        {u"x&NBSP;y&Amp;&GT;", u"x&NBSP;y&Amp;&GT;"},
        {u"&amp;lt;", u"&lt;"},
        {u"&quot;&#169;", u"&quot;&#169;"},
    };
    // "&amp;lt;" becomes "&lt;" and is not decoded again into "<".
    for (const TextCase &c : entities)
        EXPECT_EQ(DecodeTitleEntities(s(c.in)), s(c.out)) << visible(s(c.in));
}

TEST(HtmlTagCleaner, LineBreaksBlankLinesAndTrimming)
{
    // How a page's lines are read: every line, the last included, ends in
    // CR LF.
    const TextCase join[] = {
        {u"", u""},
        {u"a", u"a\r\n"},
        {u"a\r\nb\r\n", u"a\r\nb\r\n"},
        {u"a\rb\nc\r\n\r\n", u"a\r\nb\r\nc\r\n\r\n"},
        {u"\n\r", u"\r\n\r\n"},
        {u"a\r\nb", u"a\r\nb\r\n"},
    };
    for (const TextCase &c : join)
        EXPECT_EQ(joinLinesCrLf(s(c.in)), s(c.out)) << visible(s(c.in));

    // A blank line holds only spaces, tabs or U+3000 and is removed whatever break ended it; the
    // surviving lines are rejoined with CR LF.
    const TextCase drop[] = {
        {u"a\rb\nc\r\nd", u"a\r\nb\r\nc\r\nd"},
        {u" \t\r\n　 　\r\n\n\rx\r\n", u"x\r\n"},
        {u" x　\r\n", u" x　\r\n"}, // kept lines keep their content
        {u"x\r\n   ", u"x\r\n   "}, // the unterminated rest stays, blank or not
        {u"", u""},
    };
    for (const TextCase &c : drop)
        EXPECT_EQ(DropBlankLines(s(c.in)), s(c.out)) << visible(s(c.in));

    const TextCase trim[] = {
        {u"", u""},
        {u"a", u"a\r\n"},
        {u"a\r\n", u"a\r\n"},
        {u"a\r\n\r\n", u"a\r\n\r\n"},
        {u"\t a \r b\n", u"a\r\nb\r\n"},
        {u"　　x　 ", u"x　\r\n"},
        {u" 　x", u"　x\r\n"}, // an ordinary space first shields it
        {u"　 　x", u"　x\r\n"},
    };
    for (const TextCase &c : trim)
        EXPECT_EQ(TrimLines(s(c.in)), s(c.out)) << visible(s(c.in));
}

// ---- Whole pages ------------------------------------------------------------

TEST(CleanHtmlPage, TitleAndBody)
{
    struct Case
    {
        const char16_t *page;
        const char16_t *title;
        const char16_t *body;
    };
    // When a page has a closing body tag but no opening one, the text before the closing tag is
    // used, so "<title>t</title>a</body>b" gives "ta". The title only takes exact-case entities,
    // so "&NBSP;" survives there but not in the body.
    const Case cases[] = {
        {u"<html><body><p>Hello<br>World</p></body></html>", u"", u"Hello\r\nWorld\r\n"},
        // Without body tags the head is cleaned too.
        {u"<html>\n<head>\n<title>T</title>\n</head>\nHi\n</html>", u"T", u"T\r\nHi\r\n"},
        {u"<head><title>x</title></head><BODY bgcolor=white>in</Body>out", u"x", u"in\r\n"},
        {u"<title>t</title>a</body>b", u"t", u"ta\r\n"},
        {u"<title>A&nbsp;B&NBSP;C</title><body>A&nbsp;B&NBSP;C</body>", u"AB&NBSP;C", u"ABC\r\n"},
        {u"<body>\r\n　　第一行　\r\n 　第二行\r\n　 　\r\n\t尾 \r\n</body>", u"",
         u"第一行　\r\n　第二行\r\n尾\r\n"},
        // References the tables leave are decoded after them.
        {u"<title>&quot;鱼&quot; &mdash; &#39;汤&#39;</title><body>&copy;&#x4E2D;&#20013;&hellip;&apos;</body>",
         u"\"鱼\" \u2014 '汤'", u"\u00A9中中\u2026'\r\n"},
        // An '&' the tables write starts no second reference.
        {u"<title>a&amp;lt;b</title><body>&amp;lt;p&amp;gt; &amp;#39;</body>", u"a&lt;b", u"&lt;p&gt; &#39;\r\n"},
        {u"", u"", u""},
    };
    const CleanerTables tables;
    for (const Case &c : cases) {
        // Title and body come from one call and are checked separately.
        const HtmlInfo info = cleanHtmlPage(s(c.page), tables);
        EXPECT_EQ(info.title, s(c.title)) << visible(s(c.page));
        EXPECT_EQ(info.body, s(c.body)) << visible(s(c.page));
    }
}

TEST(HtmlTagCleaner, DecodesEveryCharacterReference)
{
    // Named and numeric references are decoded. "&nbsp;" becomes a plain space here, although the
    // cleaner's table drops it. Code point 0, surrogates and values above 0x10FFFF decode to
    // nothing. In "&&lt;;" the reference begins at the last '&' before the name.
    const struct { const char16_t *text; const char16_t *decoded; } cases[] = {
        {u"a&lt;b&gt;c&amp;d&quot;e&apos;", u"a<b>c&d\"e'"},
        {u"&Eacute;&eacute;&szlig;&yuml;&Omega;&sigmaf;&euro;&trade;&rarr;&hearts;", u"\u00C9\u00E9\u00DF\u00FF\u03A9\u03C2\u20AC\u2122\u2192\u2665"},
        {u"&#39;&#x27;&#X4e2d;&#128512;", u"''中\U0001F600"},
        {u"1&nbsp;2", u"1 2"},             // a plain space, as recipe texts hold it
        {u"&#0;&#xD800;&#1114112;x", u"x"}, // no character: dropped
        // Not references: left as they are.
        {u"&NBSP; &Copy; &bogus; & amp; &amp &#; &#x; &#12a;", u"&NBSP; &Copy; &bogus; & amp; &amp &#; &#x; &#12a;"},
        {u"&&lt;;", u"&<;"},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlTagCleaner::DecodeHtmlEntities(s(c.text)), s(c.decoded)) << visible(s(c.text));
}

// ---- Character sets ---------------------------------------------------------

TEST(TextImport, CharsetDeclarations)
{
    struct Case
    {
        const char *bytes;
        bool utf8;
    };
    // Only a charset in a meta tag before the body counts, either as a charset attribute or inside
    // a content value; "utf8" and spaces around '=' are accepted. A utf-8 outside a meta tag, a
    // tag named metadata, and utf-16 do not count.
    const Case cases[] = {
        {"<meta charset=utf-8>", true},
        {"<html><HEAD><META CHARSET=\"UTF-8\">", true},
        {"<meta charset='utf8' />", true},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", true},
        {"<meta http-equiv=Content-Type content='text/html;charset = utf-8'>", true},
        {"<meta charset=gb2312><title>utf-8</title>", false},
        {"<meta charset=utf-16>", false},
        {"<body><meta charset=utf-8>", false},
        {"<metadata charset=utf-8>", false},
        {"<p>charset=utf-8</p>", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(declaresUtf8(c.bytes), c.utf8) << c.bytes;

    const QString text = s(u"红烧肉 &amp; 米饭");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray gbk = Gbk::encode(text);
    EXPECT_EQ(decodeFileText("\xEF\xBB\xBF" + utf8), text);
    EXPECT_EQ(decodeFileText(utf8), text);
    EXPECT_EQ(decodeFileText(gbk), text);
    EXPECT_EQ(decodeFileText("<meta charset=gbk>" + utf8), "<meta charset=gbk>" + text);

    struct Missing
    {
        const char16_t *text;
        const char16_t *missing;
    };
    // The characters with no GBK form, each listed once in the order first seen: "😀红😀한x한ก" gives
    // "😀한ก".
    const Missing missing[] = {
        {u"红烧肉 abc　，。", u""},
        {u"😀红😀한x한ก", u"😀한ก"},
    };
    for (const Missing &c : missing)
        EXPECT_EQ(charsWithoutGbkForm(s(c.text)), s(c.missing));
}

// The same page or text file stored as GBK or as UTF-8 (declared, with a
// byte-order mark, or only valid) shows the same clip text.
TEST(TextImport, SameClipTextForGbkAndUtf8Files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The %1 is filled with each declared charset. The clip text is the title, then the h1 line,
    // then body lines with "&nbsp;" dropped, the link dropped with its text, and leading U+3000
    // trimmed.
    const QString page = s(u"<html><head>\r\n"
                           u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">\r\n"
                           u"<title>红烧肉 &amp; 米饭</title></head>\r\n"
                           u"<body>\r\n<h1>红烧肉</h1>\r\n"
                           u"<p>　　五花肉 500克&nbsp;<a href=\"x.htm\">更多</a></p>\r\n"
                           u"<p>冰糖 30克<br>生抽 2勺</p>\r\n"
                           u"</body></html>\r\n");
    const QString clip = s(u"红烧肉 & 米饭\r\n红烧肉\r\n五花肉 500克\r\n冰糖 30克\r\n生抽 2勺\r\n");
    // Text files come back exactly as written, with their leading U+3000 and lone final LF, while
    // pages go through the cleaner.
    const QString text = s(u"红烧肉\r\n　　五花肉 500克\n");

    struct Variant
    {
        const char *name;
        QByteArray bytes;
    };
    // valid.htm declares gb2312 but holds UTF-8 bytes and must still read as UTF-8. The names mix
    // case to check that extensions are matched without case.
    const Variant variants[] = {
        {"gbk.htm", Gbk::encode(page.arg("gb2312"))},
        {"declared.HTML", page.arg("utf-8").toUtf8()},
        {"bom.htm", "\xEF\xBB\xBF" + page.arg("gb2312").toUtf8()},
        {"valid.htm", page.arg("gb2312").toUtf8()},
        {"gbk.txt", Gbk::encode(text)},
        {"utf8.TXT", text.toUtf8()},
        {"bom.txt", "\xEF\xBB\xBF" + text.toUtf8()},
    };
    const CleanerTables tables;
    for (const Variant &v : variants) {
        const QString path = dir.filePath(v.name);
        writeFile(path, v.bytes);
        const ClipRead read = readClipFile(path, tables);
        EXPECT_EQ(read.outcome, ClipRead::Read) << v.name;
        EXPECT_EQ(read.text, isTextFile(path) ? text : clip) << v.name << ": " << visible(read.text);
    }

    // No title: the clip text starts with the line break. Characters
    // without a GBK form stay.
    const QString emoji = dir.filePath("emoji.htm");
    // With no title the clip starts with the line break that would follow it, and the emoji, which
    // has no GBK form, is kept.
    writeFile(emoji, s(u"<body><p>辣😀</body>").toUtf8());
    EXPECT_EQ(readClipFile(emoji, tables).text, s(u"\r\n辣😀\r\n"));
}

// ---- The file list ----------------------------------------------------------

TEST(ClipFileList, AcceptsTextAndPageFiles)
{
    struct Case
    {
        const char *path;
        bool importable;
        bool text;
    };
    // Only the part after the last dot of the file name decides, without case, so ".txt" counts
    // but "a.txt.jpg" and a folder named "x.txt" do not.
    const Case cases[] = {
        {"/r/a.TXT", true, true},   {"/r/a.txt", true, true},     {"a.htm", true, false},
        {"a.HtMl", true, false},    {".txt", true, true},         {"a.txt.jpg", false, false},
        {"/x.txt/readme", false, false}, {"a.htmlx", false, false}, {"a.ht", false, false},
        {"noext", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isImportableFile(c.path), c.importable) << c.path;
        EXPECT_EQ(isTextFile(c.path), c.text) << c.path;
    }
}

TEST(ClipFileList, DropChooseAndStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString txt = dir.filePath("a.txt");
    const QString htm = dir.filePath("b.HTM");
    const QString jpg = dir.filePath("c.jpg");
    const QString html = dir.filePath("d.Html");
    const QString gone = dir.filePath("gone.txt");
    writeFile(txt, Gbk::encode(u"第一\r\n第二"));
    writeFile(htm, "<title>B</title><body>b&nbsp;1</body>");
    writeFile(jpg, "\xFF\xD8");
    writeFile(html, "<body>d</body>");
    const CleanerTables tables;

    // An empty list reads as Unchanged and cannot step either way.
    ClipFileList list;
    EXPECT_EQ(list.readCurrent(tables).outcome, ClipRead::Unchanged);
    EXPECT_FALSE(list.canStepBack());
    EXPECT_FALSE(list.canStepForward());

    // A drop keeps only importable names, in order, without checking that they exist (gone.txt
    // stays), and selects the first.
    ASSERT_TRUE(list.acceptDrop({txt, jpg, htm, dir.filePath("e.txt.bak"), gone, html}));
    EXPECT_EQ(list.files(), QStringList({txt, htm, gone, html}));
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.readCurrent(tables).text, s(u"第一\r\n第二"));
    EXPECT_FALSE(list.canStepBack());

    struct Step
    {
        bool forward;
        int index;
        ClipRead::Outcome outcome;
        const char16_t *text;
    };
    // Stepping onto the missing file still moves the index; reading it gives Unchanged with empty
    // text.
    const Step steps[] = {
        {true, 1, ClipRead::Read, u"B\r\nb1\r\n"},
        {true, 2, ClipRead::Unchanged, u""}, // the file has gone
        {true, 3, ClipRead::Read, u"\r\nd\r\n"},
        {false, 2, ClipRead::Unchanged, u""},
        {false, 1, ClipRead::Read, u"B\r\nb1\r\n"},
    };
    for (const Step &st : steps) {
        ASSERT_TRUE(st.forward ? list.stepForward() : list.stepBack());
        EXPECT_EQ(list.currentIndex(), st.index);
        const ClipRead read = list.readCurrent(tables);
        EXPECT_EQ(read.outcome, st.outcome) << st.index;
        EXPECT_EQ(read.text, s(st.text)) << st.index;
    }
    // The last index has nothing ahead, and an index out of range is refused without moving the
    // current one.
    ASSERT_TRUE(list.select(3));
    EXPECT_FALSE(list.canStepForward());
    EXPECT_FALSE(list.stepForward());
    EXPECT_FALSE(list.select(4));
    EXPECT_EQ(list.currentIndex(), 3);

    // A cancelled choice changes nothing; a choice takes every file given.
    EXPECT_FALSE(list.chooseFiles({}));
    EXPECT_EQ(list.count(), 4);
    // Unlike a drop, a choice keeps the jpg, and the first file given becomes the current one.
    ASSERT_TRUE(list.chooseFiles({html, jpg}));
    EXPECT_EQ(list.files(), QStringList({html, jpg}));
    EXPECT_EQ(list.currentFile(), html);

    // A drop of only other files empties the list.
    EXPECT_FALSE(list.acceptDrop({jpg}));
    // The emptied list has no current index.
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.readCurrent(tables).outcome, ClipRead::Unchanged);
}

// ---- Replacement tables -----------------------------------------------------

TEST(CleanerTables, DamagedFileIsReportedAndBuiltInRowsUsed)
{
    const QByteArray good = packetOf(EntityTableFields(), {{"&quot;", "\""}});
    struct Case
    {
        const char *file;
        QByteArray bytes;
    };
    // Damaged files: a packet with no fields, entity columns in the tag file, a non-numeric proc,
    // a truncated packet, and entity columns with the wrong names. Each must give exactly one
    // problem naming the file, and cleaning must then match the built-in rows: "<p>" breaks,
    // "&nbsp;" vanishes and "&quot;" stays.
    const Case cases[] = {
        {"HTMLtag.xml", "<?xml version=\"1.0\"?><DATAPACKET/>"},
        {"HTMLtag.xml", packetOf(EntityTableFields(), {{"P", "2"}})}, // no proc column
        {"HTMLtag.xml", packetOf(TagTableFields(), {{"P", "two", "Newline"}})},
        {"HtmlMark.xml", good.left(good.size() - 1)},
        {"HtmlMark.xml", packetOf({{"tag", FieldType::String, 8}, {"repl", FieldType::String, 8}}, {})},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath(c.file), c.bytes);

        CleanerTables tables;
        // Rows set earlier do not survive a failed load either.
        tables.setTagTable(RecipeTable(TagTableFields()));
        const QStringList problems = tables.loadReplacementFiles(dir.path());
        ASSERT_EQ(problems.size(), 1) << c.file;
        EXPECT_TRUE(problems[0].contains(c.file)) << problems[0].toStdString();
        EXPECT_EQ(CleanHtmlTags(tables, u"<p>a&nbsp;b&quot;"), s(u"\nab&quot;")) << c.file;
    }
}

TEST(CleanerTables, ReplacementFilesChangeTheRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The lowercase "p" row with proc 0 comes first and wins over the later "P", so names match
    // without case and the first match counts. The empty proc acts as a drop. SCRIPT is not
    // listed, so "<script>h</script>" loses only its tags.
    writeFile(dir.filePath("HTMLtag.xml"),
              packetOf(TagTableFields(), {{"p", "0", ""},
                                          {"DIV", "2", "NEWLINE"},
                                          {"X", "7", ""},
                                          {"P", "2", "Newline"}, // the first P counts
                                          {"EM", "2", "*"},
                                          {"Q", "", "Newline"}})); // empty proc: drop
    // The loaded entity file replaces the whole built-in entity table: "&QUOT;" matches "&quot;",
    // while "&nbsp;" is now kept as text.
    writeFile(dir.filePath("HtmlMark.xml"), packetOf(EntityTableFields(), {{"&QUOT;", "\""}}));

    CleanerTables tables;
    EXPECT_TRUE(tables.loadReplacementFiles(dir.path()).isEmpty());
    EXPECT_EQ(CleanHtmlTags(tables,
                            u"<p>a<div class=n>b</div><x>c<em>d&quot;e&nbsp;f<br><q>g<script>h</script>"),
              s(u"a\nb<x>c*d\"e&nbsp;fgh"));

    // Without the files the built-in rows come back.
    QDir(dir.path()).removeRecursively();
    // A folder without the files reports no problem and restores the built-in rows, so "&quot;" is
    // kept again and "<p>" breaks the line.
    EXPECT_TRUE(tables.loadReplacementFiles(dir.path()).isEmpty());
    EXPECT_EQ(CleanHtmlTags(tables, u"<p>a&quot;"), s(u"\na&quot;"));
}
