/*
 * Cuts text into spoken pieces. SpeechPieceCutter scans from its position to the next sentence
 * mark or the length limit, rewrites that span for speech with spoken(), and skips spans with no
 * letter or digit. SpeechPieceWalk chains cutters over parts made only when reached, giving each
 * part a fresh cutter.
 */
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

QString spoken(QStringView piece)
{
    static const QRegularExpression fraction(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)"));
    static const QRegularExpression range(QStringLiteral("(\\d)\\s*[-~\u2013\u2014\uFF5E\u301C]\\s*(\\d)"));
    QString text = piece.trimmed().toString();
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    }
    text.replace(fraction, QStringLiteral("\\2分之\\1"));
    // The range rule pairs only the digits next to the dash, yet "10-12" still comes out as
    // "10到12".
    text.replace(range, QStringLiteral("\\1到\\2"));
    return text.trimmed();
}

} // namespace

SpeechPieceCutter::SpeechPieceCutter(QString text, int maxChars)
    : m_text(std::move(text))
    , m_maxChars(qMax(maxChars, 8))
{
}

bool SpeechPieceCutter::next(QString *piece)
{
    const qsizetype n = m_text.size();
    while (m_pos < n) {
        const qsizetype start = m_pos;
        qsizetype lastSoft = -1;
        qsizetype end = n;
        for (qsizetype i = start; i < n; ++i) {
            const QChar c = m_text.at(i);
            if (endsSentence(c)) {
                end = i + 1;
                break;
            }
            if (softBreak(c))
                lastSoft = i;
            // With a limit of 100, a comma at index 60 (at least 50) gives a cut after it; a comma
            // at 30 is too early, so the cut falls after index 99.
            if (i + 1 - start >= m_maxChars) {
                // Too long without a sentence mark: cut at the last comma
                // or space of the second half, or else right here.
                end = lastSoft >= start + m_maxChars / 2 ? lastSoft + 1 : i + 1;
                // A high surrogate left last is moved to the next piece, which can make this piece
                // one unit shorter than the limit.
                if (end < n && m_text.at(end - 1).isHighSurrogate() && m_text.at(end).isLowSurrogate())
                    --end;
                break;
            }
        }
        // m_pos moves on before the check and end always exceeds start, so a piece with nothing to
        // say is skipped without looping forever.
        m_pos = end;
        const QString text = spoken(QStringView(m_text).mid(start, end - start));
        if (hasSomethingToSay(text)) {
            *piece = text;
            return true;
        }
    }
    return false;
}

QStringList SpeechPieces(const QString &text, int maxChars)
{
    QStringList pieces;
    SpeechPieceCutter cutter(text, maxChars);
    for (QString piece; cutter.next(&piece);)
        pieces.append(piece);
    return pieces;
}

SpeechPieceWalk::SpeechPieceWalk(std::vector<Part> parts, int maxChars)
    : m_parts(std::move(parts))
    , m_maxChars(maxChars)
{
}

bool SpeechPieceWalk::next(QString *piece)
{
    // An exhausted cutter is dropped so that nextInPart() makes the next part; a part without
    // pieces, such as a lone line end, is passed over.
    while (!nextInPart(piece)) {
        if (m_nextPart >= m_parts.size())
            return false;
        m_cutter.reset();
    }
    return true;
}

bool SpeechPieceWalk::nextInPart(QString *piece)
{
    if (!m_cutter) {
        if (m_nextPart >= m_parts.size())
            return false;
        m_cutter.emplace(m_parts[m_nextPart++](), m_maxChars);
    }
    return m_cutter->next(piece);
}
