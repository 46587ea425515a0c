// The style sheet model: finding rules, reading and setting properties,
// colours, and the sheet's bytes.

#include "CssEdit.h"
#include "gbktext.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// The rule is already in the shape the setter writes: one tab-indented declaration per line and CR
// LF breaks. The expected sheets therefore differ from it only by the change.
const char *const BodyOnly = "body {\r\n\tfont-family: SimSun;\r\n\tcolor: #336699;\r\n}\r\n";

// name becomes the test name through the lambda at 761, so each must be unique and use only
// letters, digits and underscores.
struct SetCase
{
    const char *name;
    const char *css;
    const char *selector;
    const char *property;
    const char *value;
    const char *expected;
};

// An empty fixture, there only so TEST_P can take SetCase parameters.
class SetProperty : public testing::TestWithParam<SetCase>
{
};

TEST_P(SetProperty, GivesTheSheet)
{
    const SetCase &c = GetParam();
    const QString result = SetCssProperty(u8(c.css), u8(c.selector), u8(c.property), u8(c.value));
    // Comparing as std::string makes a failure print both whole sheets.
    EXPECT_EQ(result.toStdString(), std::string(c.expected));
    // Every line break written is CR LF.
    EXPECT_FALSE(QString(result).remove(u8("\r\n")).contains(QRegularExpression(u8("[\r\n]"))));
}

// A sheet whose last line lacked a break gains a trailing CR LF. A rule appended at the end, after
// one empty line, gets none, as in NewRuleAtTheEndAfterOneEmptyLine and EmptySheet.
const SetCase SetCases[] = {
    {"AddsBeforeTheClosingLine", BodyOnly, "body", "font-size", "18pt",
     "body {\r\n\tfont-family: SimSun;\r\n\tcolor: #336699;\r\n\tfont-size: 18pt;\r\n}\r\n"},
    {"ReplacesTheLineWithoutRegardToCase",
     "BODY {\r\n  Font-Size:12px;\r\n}\r\n", "body", "font-size", "18pt",
     "BODY {\r\n\tfont-size: 18pt;\r\n}\r\n"},
    {"NewRuleAtTheEndAfterOneEmptyLine", BodyOnly, "b", "color", "#FF0000",
     "body {\r\n\tfont-family: SimSun;\r\n\tcolor: #336699;\r\n}\r\n\r\nb {\r\n\tcolor: #FF0000;\r\n}"},
    {"BlankLinesGoExceptTheLast", "\r\nbody {\r\n\r\n\tcolor: red;\r\n   \r\n}\r\n\t\r\n", "body", "color", "blue",
     "body {\r\n\tcolor: blue;\r\n}\r\n\t\r\n"},
    {"LoneCrAndLfEndLinesToo", "body {\rcolor: red;\n}", "body", "color", "blue",
     "body {\r\n\tcolor: blue;\r\n}\r\n"},
    {"BraceOnTheNextLine", "h1\r\n{\r\n\tcolor: red;\r\n}\r\n", "h1", "font-size", "20pt",
     "h1\r\n{\r\n\tcolor: red;\r\n\tfont-size: 20pt;\r\n}\r\n"},
    {"BIsNotBodyOrBr", "body {\r\n\tcolor: red;\r\n}\r\nbr {\r\n}\r\n", "b", "color", "blue",
     "body {\r\n\tcolor: red;\r\n}\r\nbr {\r\n}\r\n\r\nb {\r\n\tcolor: blue;\r\n}"},
    {"H1IsNotH1BraceOrAList", "h1{\r\n\tcolor: red;\r\n}\r\nh1, h2 {\r\n\tcolor: red;\r\n}\r\n", "h1", "color", "blue",
     "h1{\r\n\tcolor: red;\r\n}\r\nh1, h2 {\r\n\tcolor: red;\r\n}\r\n\r\nh1 {\r\n\tcolor: blue;\r\n}"},
    {"EmptySheet", "", "body", "color", "#000000", "\r\nbody {\r\n\tcolor: #000000;\r\n}"},
    // Sheets outside the one-item-a-line shape: what is set stays inside
    // its rule and the sheet stays valid CSS.
    {"SelectorOnTheLastLineGetsItsRule", "p {\r\n}\r\nh1\r\n", "h1", "color", "blue",
     "p {\r\n}\r\nh1 {\r\n\tcolor: blue;\r\n}\r\n"},
    {"MissingClosingBraceIsAdded", "p {\r\n}\r\nh1 {\r\n\tcolor: red;\r\n", "h1", "font-size", "20pt",
     "p {\r\n}\r\nh1 {\r\n\tcolor: red;\r\n\tfont-size: 20pt;\r\n}\r\n"},
    {"RuleOnOneLineIsSetInItsLine", "h1 { color: red; font-size:12pt } p { margin: 0 }\r\n", "h1", "font-size", "20pt",
     "h1 { color: red; font-size: 20pt; } p { margin: 0 }\r\n"},
    {"RuleOnOneLineGainsTheDeclarationInItsLine", "h1 { color: red }\r\n", "h1", "font-size", "20pt",
     "h1 { color: red; font-size: 20pt; }\r\n"},
    // A set changes the first declaration of its line only: what shares
    // the line (more declarations, the "}") stays as written.
    {"DeclarationsSharingALine", "b {\r\n\tcolor: red; font-size: 9pt;\r\n\tline-height: 1; }\r\n", "b", "color", "blue",
     "b {\r\n\tcolor: blue; font-size: 9pt;\r\n\tline-height: 1; }\r\n"},
    {"DeclarationSharingTheClosingLine", "b {\r\n\tcolor: red }\r\n", "b", "color", "blue",
     "b {\r\n\tcolor: blue; }\r\n"},
    {"AddedBeforeAClosingLineWithADeclaration", "b {\r\n\tcolor: red; }\r\n", "b", "font-size", "9pt",
     "b {\r\n\tfont-size: 9pt;\r\n\tcolor: red; }\r\n"},
    // Rules that span lines are kept as written, read and set below
    // their selector line.
    {"FirstDeclarationOnTheSelectorLine", "b { color: red;\n\tcolor: blue;\n}", "b", "color", "#00FF00",
     "b { color: red;\r\n\tcolor: #00FF00;\r\n}\r\n"},
    {"RuleWithoutItsOwnBraceEndsAtTheNextOne", "h1 {\n\tcolor: red;\nb {\n\tcolor: blue;\n}", "h1", "font-size", "20pt",
     "h1 {\r\n\tcolor: red;\r\nb {\r\n\tcolor: blue;\r\n\tfont-size: 20pt;\r\n}\r\n"},
    {"RuleWithoutItsOwnBraceSetsItsOwnLine", "h1 {\n\tcolor: red;\nb {\n\tcolor: blue;\n}", "h1", "color", "#000000",
     "h1 {\r\n\tcolor: #000000;\r\nb {\r\n\tcolor: blue;\r\n}\r\n"},
    {"UnendedDeclarationOnTheSelectorLine", "b { color: red\n\tfont-size: 9pt;\n}", "b", "color", "blue",
     "b { color: red\r\n\tfont-size: 9pt;\r\n\tcolor: blue;\r\n}\r\n"},
    {"UnendedDeclarationBeforeTheNextRule", "body {\n\tcolor: red\np {\n\tcolor: blue;\n}", "body", "color", "#000000",
     "body {\r\n\tcolor: #000000;\r\np {\r\n\tcolor: blue;\r\n}\r\n"},
    {"LoneSelectorBeforeABlankLastLine", "b\n ", "b", "color", "blue",
     "b {\r\n\tcolor: blue;\r\n}\r\n \r\n"},
    {"MissingBraceBeforeABlankLastLine", "h1 {\r\n\tcolor: red;\r\n\t", "h1", "color", "blue",
     "h1 {\r\n\tcolor: blue;\r\n}\r\n\t\r\n"},
    {"LineBreaksInTheValueStayOut", "b {\r\n}\r\n", "b", "font-family", "A\rB\nC",
     "b {\r\n\tfont-family: A B C;\r\n}\r\n"},
    {"CommentStaysWhole", "b { color: red; /* not; this: one */ }", "b", "color", "blue",
     "b { color: blue; /* not; this: one */ }\r\n"},
    {"QuotedSemicolonStaysInItsValue", "b { font-family: \"a;b\", serif; }", "b", "color", "red",
     "b { font-family: \"a;b\", serif; color: red; }\r\n"},
    // A selector line inside a rule that has no "}" of its own, and a
    // brace on the line after a selector: only the declaration set changes.
    {"SelectorInsideAnUnclosedRule", "td {\nh2 {\n\tcolor: red;\nbr\n\t{ color: blue; }\n\tfont-size: 9pt;\n}", "br",
     "color", "#000000", "td {\r\nh2 {\r\n\tcolor: red;\r\nbr\r\n\t{ color: #000000; }\r\n\tfont-size: 9pt;\r\n}\r\n"},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(CssEdit, SetProperty, testing::ValuesIn(SetCases),
                         [](const testing::TestParamInfo<SetCase> &p) { return std::string(p.param.name); });

// Sheets made of the pieces real sheets and broken ones hold: whatever is
// set, every other line stays as it was (blank ones aside) and every line
// ends with CR LF.
TEST(CssEdit, ASetChangesNoOtherLine)
{
    // Besides well-formed lines, the pieces include lone selectors, lone braces, one-line rules,
    // an unclosed rule and blank lines, so random joins produce broken sheets.
    const QStringList pieces = {"td {", "h2 {", "br", "\t{", "}", "\tcolor: red;", "\tfont-size: 12pt;",
                                "body {", "\t{ color: blue; }", "p { margin: 0; }", "", "  ", "h2", "td",
                                u8("\tfont-family: 宋体, serif;"), "b { color: #000 }", "h1 { font-size:9pt"};
    const QStringList selectors = {"td", "h2", "br", "body", "p", "b", "h1"};
    const QStringList properties = {"color", "font-size", "font-family", "line-height"};
    // A fixed seed makes every run build the same 5000 sheets, so a failure reproduces. Each draw
    // takes the state's high bits modulo range.
    quint32 seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(range));
    };
    for (int n = 0; n < 5000; ++n) {
        QStringList written;
        // Each sheet has 1 to 10 pieces.
        for (int i = 0, count = 1 + next(10); i < count; ++i)
            written << pieces[next(int(pieces.size()))];
        // Lines are joined by either CR LF or LF, and the sheet may or may not end with CR LF, so
        // both line ends and a missing last break are covered.
        const QString css = written.join(next(2) ? u8("\r\n") : u8("\n")) + (next(2) ? u8("\r\n") : QString());
        const QString selector = selectors[next(int(selectors.size()))];
        const QString property = properties[next(int(properties.size()))];
        const QString result = SetCssProperty(css, selector, property, u8("1px"));
        ASSERT_FALSE(QString(result).remove(u8("\r\n")).contains(QRegularExpression(u8("[\r\n]"))))
            << css.toStdString();
        const QStringList after = result.split(u8("\r\n"));
        int changed = 0;
        // The input is compared after RemoveBlankLines, since the setter drops blank lines too.
        // Any non-blank input line that appears nowhere in the output counts as changed, and at
        // most one may: the declaration set.
        for (const QString &line : RemoveBlankLines(css).split(u8("\r\n"))) {
            if (!line.trimmed().isEmpty() && !after.contains(line))
                ++changed;
        }
        ASSERT_LE(changed, 1) << "set " << selector.toStdString() << " " << property.toStdString() << " in\n"
                              << css.toStdString() << "\ngave\n" << result.toStdString();
    }
}

TEST(CssEdit, SettingTwiceReplacesWhatTheFirstSetAdded)
{
    const QString once = SetCssProperty(u8(BodyOnly), u8("body"), u8("font-size"), u8("18pt"));
    const QString twice = SetCssProperty(once, u8("body"), u8("font-size"), u8("20pt"));
    EXPECT_EQ(twice, u8("body {\r\n\tfont-family: SimSun;\r\n\tcolor: #336699;\r\n\tfont-size: 20pt;\r\n}\r\n"));
    // The size reader returns only the number, without its unit.
    EXPECT_EQ(GetCssFontSize(twice, u8("body")), u8("20"));

    // A rule the first set appended is found by the second.
    const QString added = SetCssProperty(u8(BodyOnly), u8("b"), u8("font-size"), u8("16pt"));
    // The second set also removes the empty line the first put before b and ends the sheet with CR
    // LF.
    EXPECT_EQ(SetCssProperty(added, u8("b"), u8("font-size"), u8("18pt")),
              u8("body {\r\n\tfont-family: SimSun;\r\n\tcolor: #336699;\r\n}\r\nb {\r\n\tfont-size: 18pt;\r\n}\r\n"));
}

TEST(CssEdit, RemoveBlankLines)
{
    // Whitespace-only lines count as blank, and both CR LF and lone LF end lines.
    EXPECT_EQ(RemoveBlankLines(u8("a\r\n\r\n \t\nb\r\n")), u8("a\r\nb\r\n"));
    EXPECT_EQ(RemoveBlankLines(u8("a\r\n \r\n\r\n")), u8("a\r\n\r\n"));
    // A last line without a break gains CR LF, while an empty string stays empty.
    EXPECT_EQ(RemoveBlankLines(u8("a")), u8("a\r\n"));
    EXPECT_EQ(RemoveBlankLines(QString()), QString());
}

// An empty expected string means the reader should return an empty result.
struct ReadCase
{
    const char *name;
    const char *declaration; // the body rule's only declaration line
    const char *family;
    const char *size;
    const char *color;
};

class ReadValues : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadValues, FromTheBodyRule)
{
    const ReadCase &c = GetParam();
    const QString css = u8("body {\r\n") + u8(c.declaration) + u8("\r\n}\r\n");
    EXPECT_EQ(GetCssFontFamily(css, u8("body")).toStdString(), std::string(c.family));
    EXPECT_EQ(GetCssFontSize(css, u8("body")).toStdString(), std::string(c.size));
    EXPECT_EQ(GetCssColor(css, u8("body")).toStdString(), std::string(c.color));
}

// Per these cases, family and size are read only when a ';' ends the value. The family gives its
// first comma item, but a comma after the ';' does not count. The size gives only the leading
// whole number, so "1.5em" reads as "1" and "large" as empty.
const ReadCase ReadCases[] = {
    {"OneFamily", "  font-family:  Noto Sans CJK SC ;", "Noto Sans CJK SC", "", ""},
    {"TwoFamiliesGiveTheFirst", "\tfont-family: KaiTi, serif;", "KaiTi", "", ""},
    {"CommaAfterTheSemicolon", "\tfont-family: KaiTi; /* or SimSun, serif */", "", "", ""},
    {"FamilyWithoutSemicolon", "\tfont-family: KaiTi", "", "", ""},
    {"WholePoints", "\tfont-size: 16pt;", "", "16", ""},
    {"LeadingWholeNumber", "\tfont-size: 1.5em;", "", "1", ""},
    {"NoNumber", "\tfont-size: large;", "", "", ""},
    {"SizeWithoutSemicolon", "\tfont-size: 16pt", "", "", ""},
    {"ColourName", "\tcolor: red;", "", "", "red"},
    {"ColourAsWritten", "\tcolor:#abc ;", "", "", "#abc"},
    {"OtherColourPropertiesAreNotColor", "\tbackground-color: #FFFFFF;", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(CssEdit, ReadValues, testing::ValuesIn(ReadCases),
                         [](const testing::TestParamInfo<ReadCase> &p) { return std::string(p.param.name); });

TEST(CssEdit, ReadersFindTheRightRule)
{
    // b has its brace on the next line and must match neither body nor br. "h1{" with no space is
    // not found as the h1 rule (866).
    const QString css = u8("body {\r\n\tline-height: 18pt;\r\n}\r\nbr {\r\n\tline-height: 30pt;\r\n}\r\n"
                           "b\r\n  {\r\n\tline-height: 24pt;\r\n}\r\nh1{\r\n\tline-height: 40pt;\r\n}\r\n");
    EXPECT_EQ(GetCssLineHeight(css, u8("b")), u8("24"));
    // The selector is matched without regard to case.
    EXPECT_EQ(GetCssLineHeight(css, u8("BODY")), u8("18"));
    EXPECT_EQ(GetCssLineHeight(css, u8("h1")), QString());
    // The property line comes back whole, with its tab and semicolon.
    EXPECT_EQ(GetCssPropertyLine(css, u8("b"), u8("line-height")), u8("\tline-height: 24pt;"));
    EXPECT_EQ(GetCssPropertyLine(css, u8("b"), u8("color")), QString());

    // A rule on one line is read as the setter would lay it out.
    EXPECT_EQ(GetCssColor(u8("h1 { color: #102030 }"), u8("h1")), u8("#102030"));
    // The first declaration standing on the selector line is not read:
    // the one below it is, as a browser would apply the later one.
    EXPECT_EQ(GetCssColor(u8("b { color: red;\n\tcolor: blue;\n}"), u8("b")), u8("blue"));
    // A rule without "}" reads on to the end of the sheet.
    EXPECT_EQ(GetCssColor(u8("h1 {\r\n\tfont-size: 9pt;\r\n\tcolor: red;"), u8("h1")), u8("red"));
    // A property past the rule's "}" is not the rule's.
    EXPECT_EQ(GetCssColor(u8("h1 {\r\n}\r\ncolor: red;\r\n"), u8("h1")), QString());
}

TEST(CssEdit, Colours)
{
    EXPECT_EQ(CssColorToColor(u8("#FF8000")), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(CssColorToColor(u8("#336699")), QColor(0x33, 0x66, 0x99));
    // Characters 6-7 do not exist: "c" then "ab", read as 0xCAB.
    EXPECT_EQ(CssColorToColor(u8("#abc")), QColor(0xAB, 0x0C, 0x00));
    // Anything unreadable, including names and rgb() forms, converts to black.
    for (const char *unreadable : {"red", "", "#", "#zzzzzz", "#12345z", "rgb(1,2,3)"})
        EXPECT_EQ(CssColorToColor(u8(unreadable)), QColor(0, 0, 0)) << unreadable;

    // Output is uppercase hex, two digits per channel.
    EXPECT_EQ(ColorToCssColor(QColor(0xFF, 0x80, 0x00)), u8("#FF8000"));
    EXPECT_EQ(ColorToCssColor(QColor(1, 2, 3)), u8("#010203"));
    EXPECT_EQ(CssColorToColor(ColorToCssColor(QColor(0xAB, 0xCD, 0xEF))), QColor(0xAB, 0xCD, 0xEF));
}

TEST(CssEdit, SheetBytesSurviveAnyCodePage)
{
    // The sheet is encoded as GBK, and CssTextFromBytes must decode it for the family to read back
    // as 宋体.
    const QByteArray gbk = Gbk::encode(u8("b {\r\n\tfont-family: 宋体;\r\n}\r\n"));
    EXPECT_EQ(GetCssFontFamily(CssTextFromBytes(gbk), u8("b")), u8("宋体"));

    // Windows-1252 "café" and UTF-8 "宋" next to ASCII: bytes that are no
    // GBK character come back unchanged after an edit elsewhere.
    const QByteArray foreign = QByteArray("/* caf\xE9; \xE5\xAE\x8B; \x80\xFF */\r\nb {\r\n\tcolor: red;\r\n}\r\n");
    const QString text = CssTextFromBytes(foreign);
    // With no edit, the decoded text turns back into exactly the original bytes.
    EXPECT_EQ(CssTextToBytes(text), foreign);
    // The edit touches only the b rule, so the foreign comment line must come back byte for byte.
    const QByteArray edited = CssTextToBytes(SetCssProperty(text, u8("b"), u8("color"), u8("#000000")));
    EXPECT_TRUE(edited.startsWith("/* caf\xE9; \xE5\xAE\x8B; \x80\xFF */\r\n")) << edited.toStdString();
    EXPECT_TRUE(edited.endsWith("\tcolor: #000000;\r\n}\r\n"));
}

// Every style the program ships is one the settings window can read and
// show: its three edited rules hold all four values, with sizes the lists
// offer.
TEST(CssEdit, ShippedStylesAreReadBackWhole)
{
    // Each row of styles.txt is tab-separated, and its second column names a sheet under style/.
    const QString sources = QStringLiteral(KS_SOURCE_DIR "/sampledata/");
    QFile table(sources + u8("styles.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_GE(rows.size(), 5);
    // The sizes offered by the settings lists; font size and line height must each be one of them.
    const QStringList sizes = u8("8 9 10 11 12 14 16 18 20 22 24 26").split(u' ');
    for (const QString &row : rows) {
        const QString file = row.split(u'\t').value(1).trimmed();
        SCOPED_TRACE(file.toStdString());
        QFile sheetFile(sources + u8("style/") + file);
        ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
        const QString css = QString::fromUtf8(sheetFile.readAll());
        for (const char *selector : {"h1", "body", "b"}) {
            SCOPED_TRACE(selector);
            EXPECT_FALSE(GetCssFontFamily(css, u8(selector)).isEmpty());
            EXPECT_FALSE(GetCssFontFamily(css, u8(selector)).contains(u'"'));
            EXPECT_TRUE(sizes.contains(GetCssFontSize(css, u8(selector))));
            EXPECT_TRUE(sizes.contains(GetCssLineHeight(css, u8(selector))));
            const QString color = GetCssColor(css, u8(selector));
            // The colour must survive conversion to QColor and back unchanged, so it has to be
            // written as uppercase #RRGGBB. A name such as red would come back as #000000.
            EXPECT_EQ(ColorToCssColor(CssColorToColor(color)), color);
        }
    }
}

} // namespace
