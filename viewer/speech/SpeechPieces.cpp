#include "SpeechPieces.h"

#include <QRegularExpression>

namespace {

bool endsSentence(QChar c)
{
    static const QString marks = QStringLiteral("。！？；!?;\n");
    return marks.contains(c);
}

bool softBreak(QChar c)
{
    static const QString marks = QStringLiteral("，、：,: \t\u3000");
    return marks.contains(c);
}

bool hasSomethingToSay(QStringView piece)
{
    for (const char32_t c : piece.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            return true;
    }
    return false;
}

QString spokenQuantities(QString text)
{
    static const QRegularExpression fraction(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)"));
    static const QRegularExpression range(QStringLiteral("(\\d)\\s*[-~\u2013\u2014\uFF5E\u301C]\\s*(\\d)"));
    text.replace(fraction, QStringLiteral("\\2分之\\1"));
    text.replace(range, QStringLiteral("\\1到\\2"));
    return text;
}

} // namespace

QStringList SpeechPieces(const QString &text, int maxChars)
{
    maxChars = qMax(maxChars, 8);
    QString clean = spokenQuantities(text);
    for (QChar &c : clean) {
        if (c != u'\n' && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            c = u' ';
    }

    QStringList pieces;
    const auto keep = [&pieces](QStringView piece) {
        piece = piece.trimmed();
        if (hasSomethingToSay(piece))
            pieces.append(piece.toString());
    };
    qsizetype start = 0;
    qsizetype lastSoft = -1;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (endsSentence(c)) {
            keep(QStringView(clean).mid(start, i + 1 - start));
            start = i + 1;
            lastSoft = -1;
            continue;
        }
        if (softBreak(c))
            lastSoft = i;
        if (i + 1 - start < maxChars)
            continue;
        // Too long without a sentence mark: cut at the last comma or space
        // of the second half, or else right here.
        qsizetype end = lastSoft >= start + maxChars / 2 ? lastSoft + 1 : i + 1;
        if (end < clean.size() && clean.at(end - 1).isHighSurrogate() && clean.at(end).isLowSurrogate())
            --end;
        keep(QStringView(clean).mid(start, end - start));
        start = end;
        lastSoft = -1;
        i = end - 1;
    }
    keep(QStringView(clean).mid(start));
    return pieces;
}
