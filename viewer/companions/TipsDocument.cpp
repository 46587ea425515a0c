/*
 * Parses the built-in tips XML into title and tip rows, formats a row for display, checks the
 * shipped document against fixed counts and length rules, and draws random tips. parse() walks the
 * ROW elements of the Document root with readRow() and returns an empty document on any error.
 * LoadTip() parses the embedded resource once and keeps it for the run, and PickRandomTip() picks
 * from it uniformly. CheckTipsDocument counts titles, lengths, line breaks and repeats, and lists
 * every rule that is broken.
 */
#include "TipsDocument.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Title and number of tips the shipped document holds under it.
struct TitleQuota
{
    const char *title;
    int count;
};

// The counts add up to TipCount: 128 + 34 + 20 + 14 + 14 = 210.
constexpr TitleQuota Quotas[] = {
    {"厨房小窍门", 128},
    {"新年食俗", 34},
    {"烹调百科", 20},
    {"随园食单", 14},
    {"营养百科", 14},
};
constexpr int TipCount = 210;
constexpr int MinLength = 13;
constexpr int MaxLength = 149;
constexpr int MinWithBreaks = 20;
// The texts should vary in length: a good share long enough to tell a
// story or give the reason behind a warning, and a few one-liners.
constexpr int LongLength = 60;
constexpr int MinLong = 40;
constexpr int ShortLength = 20;
constexpr int MinShort = 3;

// Counts characters as they are seen: line breaks are skipped and a surrogate pair counts once,
// e.g. "ab\r\nc" gives 3.
int visibleLength(const QString &text)
{
    int n = 0;
    for (QChar c : text) {
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && !c.isLowSurrogate())
            ++n;
    }
    return n;
}

bool readRow(QXmlStreamReader &xml, TipsDocument::Row *row, QString *why)
{
    const char *expected[] = {"title", "tip"};
    QString *fields[] = {&row->title, &row->tip};
    for (int k = 0; k < 2; ++k) {
        // Reads exactly a title and then a tip; any other child, or one out of order, fails the
        // row.
        if (!xml.readNextStartElement() || xml.name() != QLatin1String(expected[k])) {
            *why = QStringLiteral("ROW without <%1> in its place").arg(QLatin1String(expected[k]));
            return false;
        }
        *fields[k] = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            return false;
    }
    // Returns false on reaching </ROW>, which leaves the reader ready for the next row; true means
    // a third child.
    if (xml.readNextStartElement()) {
        *why = QStringLiteral("ROW with more than <title> and <tip>");
        return false;
    }
    return true;
}

} // namespace

TipsDocument TipsDocument::parse(const QByteArray &text, QString *error)
{
    TipsDocument doc;
    QXmlStreamReader xml(text);
    QString why;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Document")) {
        why = QStringLiteral("root element is not <Document>");
    } else {
        // Stops at </Document>, at a reader error, or at the first reason set by the checks.
        while (why.isEmpty() && xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("ROW")) {
                why = QStringLiteral("<%1> inside <Document>").arg(xml.name());
                break;
            }
            Row row;
            if (!readRow(xml, &row, &why))
                break;
            doc.m_rows.append(row);
        }
    }
    // A reason from the checks takes precedence; a reader error alone, such as broken markup,
    // still fails the parse.
    if (why.isEmpty() && xml.hasError())
        why = xml.errorString();
    if (why.isEmpty())
        return doc;
    if (error)
        *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(why);
    // Any failure gives an empty document, never the rows read before the error.
    return {};
}

TSingleTip TipsDocument::tipAt(int i) const
{
    const Row &row = m_rows.at(i);
    QString text = row.tip;
    // CR LF is turned into LF first, so that "a\r\nb" does not become two breaks; lone CRs follow,
    // and only then is every LF made CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The two ideographic spaces indent only the first line.
    return {row.title, QStringLiteral("\u3000\u3000") + text};
}

QStringList CheckTipsDocument(const TipsDocument &doc)
{
    QStringList problems;
    if (doc.count() != TipCount)
        problems << QStringLiteral("%1 tips instead of %2").arg(doc.count()).arg(TipCount);

    QHash<QString, int> perTitle;
    QSet<QString> seen;
    int withBreaks = 0;
    int longTips = 0;
    int shortTips = 0;
    for (int i = 0; i < doc.count(); ++i) {
        const TipsDocument::Row &row = doc.rows().at(i);
        perTitle[row.title] += 1;
        const int len = visibleLength(row.tip);
        if (len < MinLength || len > MaxLength)
            problems << QStringLiteral("tip %1 has %2 characters (%3 to %4 allowed)")
                            .arg(i + 1).arg(len).arg(MinLength).arg(MaxLength);
        longTips += len >= LongLength;
        shortTips += len <= ShortLength;
        if (row.tip.contains(QLatin1Char('\n')) || row.tip.contains(QLatin1Char('\r')))
            ++withBreaks;
        // Repeats are compared after simplified(), so texts that differ only in spacing or line
        // breaks count as the same tip.
        const QString key = row.tip.simplified();
        if (seen.contains(key))
            problems << QStringLiteral("tip %1 repeats an earlier one").arg(i + 1);
        seen.insert(key);
    }
    for (const TitleQuota &q : Quotas) {
        const QString title = QString::fromUtf8(q.title);
        // take() removes each known title, so what is left afterwards are the unknown titles; a
        // title that never occurs counts as 0.
        const int n = perTitle.take(title);
        if (n != q.count)
            problems << QStringLiteral("%1 tips titled %2 instead of %3").arg(n).arg(title).arg(q.count);
    }
    for (auto it = perTitle.cbegin(); it != perTitle.cend(); ++it)
        problems << QStringLiteral("%1 tips under the unknown title \"%2\"").arg(it.value()).arg(it.key());
    if (withBreaks < MinWithBreaks)
        problems << QStringLiteral("only %1 tips hold a line break (at least %2 wanted)")
                        .arg(withBreaks).arg(MinWithBreaks);
    if (longTips < MinLong)
        problems << QStringLiteral("only %1 tips of %2 characters or more (at least %3 wanted)")
                        .arg(longTips).arg(LongLength).arg(MinLong);
    if (shortTips < MinShort)
        problems << QStringLiteral("only %1 tips of %2 characters or fewer (at least %3 wanted)")
                        .arg(shortTips).arg(ShortLength).arg(MinShort);
    return problems;
}

const TipsDocument &LoadTip()
{
    // A function-local static, so the resource is parsed once, on the first call, and C++ makes
    // that first initialisation thread-safe.
    static const TipsDocument doc = [] {
        QFile f(QStringLiteral(":/companions/tips.xml"));
        f.open(QIODevice::ReadOnly);
        return TipsDocument::parse(f.readAll());
    }();
    return doc;
}

TSingleTip PickRandomTip()
{
    const TipsDocument &doc = LoadTip();
    if (doc.count() == 0)
        return {};
    // bounded(n) returns 0 to n-1, so every row is equally likely.
    return doc.tipAt(int(QRandomGenerator::global()->bounded(doc.count())));
}
