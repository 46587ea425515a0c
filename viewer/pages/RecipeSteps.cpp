#include "RecipeSteps.h"

#include "IngredientAmount.h"
#include "RecipeYield.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The kinds of step numbers; numbers inside a paragraph only cut it when
// they are of the kind that opened it, so "（2）" after "2、" stays text.
enum class Kind { None, Dotted, Bracketed, Circled, Word };

struct Marker
{
    Kind kind = Kind::None;
    int number = 0;
    qsizetype length = 0; // the number and what follows it up to the text
};

int numberOf(const QString &digits)
{
    const double value = ParseAmountNumber(digits);
    return value >= 1 && value <= 999 && value == int(value) ? int(value) : 0;
}

// The step number at `at` in `text`, or Kind::None.
Marker markerAt(const QString &text, qsizetype at)
{
    // "1.5千克" and "3.2" are amounts: a dot followed by a digit is no number's end.
    static const QRegularExpression dotted(QStringLiteral(
        "(\\d{1,3})\\s*(?:[.．](?!\\d)|[、)）:：])[\\s\\x{3000}]*"));
    static const QRegularExpression bracketed(QStringLiteral(
        "[（(]\\s*(\\d{1,3})\\s*[)）][\\s\\x{3000}]*[:：、.．]?[\\s\\x{3000}]*"));
    static const QRegularExpression word(QStringLiteral(
        "(?:第\\s*([\\d一二三四五六七八九十两]{1,4})\\s*步|步骤\\s*([\\d一二三四五六七八九十两]{1,4}))"
        "[\\s\\x{3000}]*[:：、,，.．]?[\\s\\x{3000}]*"));
    if (at >= text.size())
        return {};
    const QChar first = text.at(at);
    if (first.unicode() >= 0x2460 && first.unicode() <= 0x2473) { // ① to ⑳
        qsizetype end = at + 1;
        while (end < text.size() && (text.at(end).isSpace() || text.at(end) == u'：' || text.at(end) == u':'))
            ++end;
        return {Kind::Circled, first.unicode() - 0x2460 + 1, end - at};
    }
    const auto tryOne = [&](const QRegularExpression &re, Kind kind) -> Marker {
        const auto m = re.match(text, at, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return {};
        const int n = numberOf(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        return n > 0 ? Marker{kind, n, m.capturedLength()} : Marker{};
    };
    if (first.isDigit())
        return tryOne(dotted, Kind::Dotted);
    if (first == u'（' || first == u'(')
        return tryOne(bracketed, Kind::Bracketed);
    if (first == u'第' || first == u'步')
        return tryOne(word, Kind::Word);
    return {};
}

bool isSentenceEnd(QChar c)
{
    static const QString ends = QStringLiteral("。！？；;!?\u3000");
    return c.isSpace() || ends.contains(c);
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text.at(begin).isSpace() || text.at(begin) == QChar(0x3000)))
        ++begin;
    while (end > begin && (text.at(end - 1).isSpace() || text.at(end - 1) == QChar(0x3000)))
        --end;
    return text.mid(begin, end - begin);
}

bool startsAsTip(const QString &paragraph, qsizetype *skip)
{
    for (const QString &lead : {QStringLiteral("提示："), QStringLiteral("提示:"), QStringLiteral("小贴士："),
                                QStringLiteral("小贴士:")}) {
        if (paragraph.startsWith(lead)) {
            *skip = lead.size();
            return true;
        }
    }
    return false;
}

} // namespace

QList<RecipeStep> CutRecipeSteps(const QString &cookingText)
{
    QList<RecipeStep> steps;
    QList<RecipeStep> tips;
    bool numbered = false; // a number has opened a step
    // What an unnumbered paragraph continues: the last tip, or the last
    // numbered step.
    RecipeStep *open = nullptr;

    const auto append = [](RecipeStep &step, const QString &text) {
        const QString t = trimmed(text);
        if (t.isEmpty())
            return;
        if (!step.text.isEmpty())
            step.text += u'\n';
        step.text += t;
    };

    QString text = cookingText;
    text.replace(u'\r', u'\n');
    const QStringList paragraphs = text.split(u'\n', Qt::SkipEmptyParts);
    bool first = true;
    for (const QString &raw : paragraphs) {
        const QString paragraph = trimmed(raw);
        if (paragraph.isEmpty())
            continue;
        // "（2–3人份）" above the steps says how many the dish feeds; it is
        // nothing to do.
        if (std::exchange(first, false) && Amounts::yieldOf(paragraph))
            continue;
        qsizetype tipSkip = 0;
        if (startsAsTip(paragraph, &tipSkip)) {
            tips.append({0, trimmed(paragraph.mid(tipSkip)), true});
            open = &tips.last();
            continue;
        }
        const Marker lead = markerAt(paragraph, 0);
        if (lead.kind == Kind::None) {
            if (open && (numbered || open->isTip)) {
                append(*open, paragraph);
            } else {
                steps.append({0, paragraph, false});
                open = nullptr; // the append may have moved what it pointed at
            }
            continue;
        }
        // Cut the paragraph at each following number of the same kind
        // that counts on and stands after a sentence end.
        numbered = true;
        Marker current = lead;
        qsizetype pieceStart = lead.length;
        for (qsizetype i = pieceStart; i <= paragraph.size(); ++i) {
            Marker next;
            if (i < paragraph.size() && isSentenceEnd(paragraph.at(i - 1))) {
                next = markerAt(paragraph, i);
                if (next.kind != current.kind || next.number != current.number + 1)
                    next = {};
            }
            if (i < paragraph.size() && next.kind == Kind::None)
                continue;
            steps.append({current.number, QString(), false});
            append(steps.last(), paragraph.mid(pieceStart, i - pieceStart));
            if (next.kind == Kind::None)
                break;
            current = next;
            pieceStart = i + next.length;
            i = pieceStart - 1;
        }
        open = &steps.last();
    }

    QList<RecipeStep> result;
    for (const RecipeStep &step : std::as_const(steps)) {
        if (!step.text.isEmpty())
            result.append(step);
    }
    for (const RecipeStep &tip : std::as_const(tips)) {
        if (!tip.text.isEmpty())
            result.append(tip);
    }
    return result;
}
