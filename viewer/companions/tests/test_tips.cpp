/*
 * Tests the tips document and the tips window. Parse turns stored tips into shown text, indented
 * with two ideographic spaces and using CRLF breaks. CheckTipsDocument reports each broken rule as
 * a readable line; the test changes the shipped document so exactly one rule fails. The tips
 * window is tested for the font sizes it picks for a screen width, its placement on the screen,
 * and how the show-at-start box reaches its hook and the ini file in its folder.
 */
#include "IniFileIO.h"
#include "ShowTip.h"
#include "TipsDocument.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QByteArray shippedXml()
{
    QFile f(QStringLiteral(TIPS_XML));
    // EXPECT rather than ASSERT, so an unreadable path gives empty bytes and the tests that parse
    // them fail later.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QByteArray oneRow(const QByteArray &tip)
{
    return "<Document><ROW><title>T</title><tip>" + tip + "</tip></ROW></Document>";
}

} // namespace

TEST(TipsDocument, ShownTextIsIndentedOnceAndBreaksBecomeCrLf)
{
    struct Case { QByteArray stored; QString shown; };
    // Indentation is added once at the start. A newline, a stored carriage return followed by a
    // newline, and a lone carriage return each become one CRLF. A blank line gives two CRLFs in a
    // row.
    const Case cases[] = {
        {"一行", QStringLiteral("\u3000\u3000一行")},
        {"上\n下", QStringLiteral("\u3000\u3000上\r\n下")},
        {"上&#13;\n下", QStringLiteral("\u3000\u3000上\r\n下")},
        {"上&#13;下", QStringLiteral("\u3000\u3000上\r\n下")},
        {"一\n\n三", QStringLiteral("\u3000\u3000一\r\n\r\n三")},
    };
    for (const Case &c : cases) {
        QString error;
        const TipsDocument doc = TipsDocument::parse(oneRow(c.stored), &error);
        ASSERT_EQ(doc.count(), 1) << error.toStdString();
        EXPECT_EQ(doc.tipAt(0).TipText, c.shown) << c.stored.toStdString();
        EXPECT_EQ(doc.tipAt(0).TipTitle, QStringLiteral("T"));
    }
}

TEST(TipsDocument, RefusesDocumentsOfAnotherForm)
{
    // Empty input, a wrong root, title after tip, an extra child, an unknown element, and an
    // unclosed root. Each yields no rows and a message.
    const QByteArray bad[] = {
        "",
        "<Tips><ROW><title>T</title><tip>x</tip></ROW></Tips>",
        "<Document><ROW><tip>x</tip><title>T</title></ROW></Document>",
        "<Document><ROW><title>T</title><tip>x</tip><note/></ROW></Document>",
        "<Document><ITEM/></Document>",
        "<Document><ROW><title>T</title><tip>x</tip></ROW>",
    };
    for (const QByteArray &xml : bad) {
        QString error;
        EXPECT_EQ(TipsDocument::parse(xml, &error).count(), 0) << xml.toStdString();
        EXPECT_FALSE(error.isEmpty()) << xml.toStdString();
    }
}

TEST(TipsDocument, ShippedDocumentPassesTheCheck)
{
    QString error;
    const TipsDocument doc = TipsDocument::parse(shippedXml(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(CheckTipsDocument(doc), QStringList());
    // The built-in resource is the same document.
    EXPECT_EQ(LoadTip().count(), doc.count());
}

TEST(TipsDocument, CheckNamesEachBrokenRule)
{
    const QString xml = QString::fromUtf8(shippedXml());
    const TipsDocument shipped = TipsDocument::parse(shippedXml());
    const QString first = shipped.rows().at(0).tip;
    const QString second = shipped.rows().at(1).tip;

    struct Case { QString xml; QString expected; };
    // Each case breaks one rule: 5 characters is too short, 150 too long, a repeated text, a title
    // outside the known set. Removing every row under one title leaves 196 of 210, so that title
    // holds 14 rows.
    const Case cases[] = {
        {QString(xml).replace(first, QStringLiteral("太短的一条")), QStringLiteral("tip 1 has 5 characters")},
        {QString(xml).replace(first, QString(150, QChar(0x5473))), QStringLiteral("tip 1 has 150 characters")},
        {QString(xml).replace(second, first), QStringLiteral("tip 2 repeats")},
        {QString(xml).replace(QStringLiteral("<title>营养百科</title>"), QStringLiteral("<title>养生</title>")),
         QStringLiteral("under the unknown title \"养生\"")},
        {QString(xml).replace(QStringLiteral("<ROW>"), QStringLiteral("<ROW>\n")).remove(QRegularExpression(QStringLiteral("<ROW>\n<title>营养百科</title><tip>[^<]*</tip></ROW>"))),
         QStringLiteral("196 tips instead of 210")},
    };
    for (const Case &c : cases) {
        const QStringList problems = CheckTipsDocument(TipsDocument::parse(c.xml.toUtf8()));
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(c.expected))
            << c.expected.toStdString() << " not in: " << problems.join(QLatin1Char('|')).toStdString();
    }

    // Long tips cut down to 50 characters, short ones padded to 30: the
    // document keeps its counts but loses the spread of lengths.
    QString flat = xml;
    for (const TipsDocument::Row &row : shipped.rows()) {
        // Lengths are counted without newlines. Each original row.tip, breaks included, is still
        // used to find the text to replace.
        const QString tip = QString(row.tip).remove(QLatin1Char('\n'));
        // A tip of 60 or more is cut to 50. One of 20 or fewer is padded to 30 with ideographic
        // full stops, so a 12-character tip gains 18.
        if (tip.size() >= 60)
            flat.replace(row.tip, tip.left(50));
        else if (tip.size() <= 20)
            flat.replace(row.tip, tip + QString(30 - tip.size(), QChar(0x3002)));
    }
    const QString flatProblems = CheckTipsDocument(TipsDocument::parse(flat.toUtf8())).join(QLatin1Char('|'));
    EXPECT_TRUE(flatProblems.contains(QStringLiteral("only 0 tips of 60 characters or more"))) << flatProblems.toStdString();
    EXPECT_TRUE(flatProblems.contains(QStringLiteral("only 0 tips of 20 characters or fewer"))) << flatProblems.toStdString();

    QString noBreaks = xml;
    // Each match runs from <tip> to its first newline, so this removes the first line break of
    // each tip.
    noBreaks.replace(QRegularExpression(QStringLiteral("(<tip>[^<]*)\n")), QStringLiteral("\\1"));
    EXPECT_TRUE(CheckTipsDocument(TipsDocument::parse(noBreaks.toUtf8())).join(QLatin1Char('|')).contains(QStringLiteral("line break")));
}

TEST(PickRandomTip, ReachesEveryTipAndIndentsIt)
{
    const TipsDocument &doc = LoadTip();
    QSet<QString> seen;
    // Picks until every tip has been seen, at most 20000 times. Counting distinct texts only
    // reaches the tip count because tips do not repeat.
    for (int i = 0; i < 20000 && seen.size() < doc.count(); ++i) {
        const TSingleTip t = PickRandomTip();
        ASSERT_TRUE(t.TipText.startsWith(QStringLiteral("\u3000\u3000")));
        ASSERT_FALSE(t.TipTitle.isEmpty());
        seen.insert(t.TipText);
    }
    EXPECT_EQ(seen.size(), doc.count());
}

TEST(TipForm, FontSizesFollowTheScreen)
{
    struct Case { int width; int memo; int label; };
    // With the value 10 passed as second argument, an 800-wide screen gets memo size 8 while wider
    // ones keep 10. The label is 13 every time.
    for (const Case &c : {Case{1024, 10, 13}, Case{800, 8, 13}, Case{1280, 10, 13}, Case{1920, 10, 13}}) {
        const TTipForm::FontSizes s = TTipForm::fontSizesFor(c.width, 10);
        EXPECT_EQ(s.memo, c.memo) << c.width;
        EXPECT_EQ(s.label, c.label) << c.width;
    }
}

// Centred on the main window, but never partly off its screen.
TEST(TipForm, OpensWhollyOnTheScreen)
{
    QTemporaryDir dir;
    QWidget main;
    const QRect screen = main.screen()->availableGeometry();
    // The main window is put at the screen's top-left and then flush with its bottom-right. The
    // form centred on it must still lie inside the available area.
    for (const QPoint corner : {screen.topLeft(), screen.bottomRight() - QPoint(200, 150)}) {
        main.setGeometry(QRect(corner, QSize(200, 150)));
        TTipForm form(dir.path(), true, &main);
        form.show();
        EXPECT_TRUE(screen.contains(form.geometry())) << form.x() << "," << form.y();
        form.hide();
    }
}

TEST(TipForm, ShowsATipAndKeepsTheCheckBoxStateOnClose)
{
    QTemporaryDir dir;
    QList<bool> told;
    // Passing true makes the box start checked.
    TTipForm form(dir.path(), true, nullptr);
    form.showAtStartChanged = [&told](bool on) { told << on; };
    EXPECT_TRUE(form.IfShowCheckBox->isChecked());

    form.show();
    EXPECT_TRUE(form.Memo1->toPlainText().startsWith(QStringLiteral("\u3000\u3000")));
    EXPECT_FALSE(form.Label1->text().isEmpty());
    EXPECT_EQ(form.Memo1->focusPolicy(), Qt::NoFocus);

    // Closing reports the unchecked state once through the hook and writes false as IfShowTip
    // under Tip. hasKey proves the false was stored rather than read back as a default.
    form.IfShowCheckBox->setChecked(false);
    form.close();
    EXPECT_EQ(told, QList<bool>{false});
    const IniFile ini(dir.filePath(QStringLiteral("cookbook.ini")));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Tip"), QStringLiteral("IfShowTip"), true));
    EXPECT_TRUE(ini.hasKey(QStringLiteral("Tip"), QStringLiteral("IfShowTip")));
}
