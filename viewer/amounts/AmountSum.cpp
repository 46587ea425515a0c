/*
 * Adds up one ingredient's amounts across lines into parts that are formatted by the functions of
 * AmountText. add() merges each amount into a part keyed by kind and, for counts only, by the
 * written unit. Amount words are collected separately. text() formats each part and then appends
 * the words.
 */
#include "AmountSum.h"

#include "AmountText.h"

#include <QRegularExpression>

#include <algorithm>

namespace Amounts {

void AmountSum::add(const IngredientAmount &a, double factor)
{
    // A line that has a word adds only the word, never an amount. Repeated words are kept once.
    if (!a.word.isEmpty()) {
        if (!m_words.contains(a.word))
            m_words << a.word;
        return;
    }
    if (!a.hasAmount())
        return;
    const UnitInfo info = unitInfo(a.unit);
    // Mass and volume parts use an empty unit, so every mass line falls into one part. Counts stay
    // apart per unit.
    const QString unit = info.kind == UnitKind::Count ? a.unit : QString();
    auto it = std::find_if(m_parts.begin(), m_parts.end(),
                           [&](const Part &p) { return p.kind == info.kind && p.unit == unit; });
    if (it == m_parts.end()) {
        m_parts.append({info.kind, unit});
        it = m_parts.end() - 1;
    }
    it->low += a.amount * info.toBase * factor;
    // A line without a range adds the same value to both ends. For example, with factor and toBase
    // of 1, "2个" and then "3-4个" give low 5, high 6 and a range.
    it->high += (a.upTo > 0 ? a.upTo : a.amount) * info.toBase * factor;
    it->range = it->range || a.upTo > 0;
    it->fractions = it->fractions || a.fractions;
    if (info.kind == UnitKind::Volume) {
        const double spoon = info.toBase;
        // A single line in another volume unit clears this flag for the whole part.
        it->spoonsOnly = it->spoonsOnly && (spoon == 15 || spoon == 5);
        it->cupsOnly = it->cupsOnly && spoon == 250;
    }
}

QString AmountSum::partText(const Part &part, double value, UnitSystem system) const
{
    switch (part.kind) {
    case UnitKind::Mass:
        return formatMass(value, system);
    case UnitKind::Volume:
        return formatVolume(value, part.cupsOnly     ? VolumeUnits::Cups
                                   : part.spoonsOnly ? VolumeUnits::Spoons
                                                     : VolumeUnits::Any);
    case UnitKind::Count:
        break;
    }
    return formatAmount(value, part.unit, part.fractions);
}

QString AmountSum::text(UnitSystem system) const
{
    QStringList parts;
    for (const Part &p : m_parts) {
        // Count ranges go to formatRange, which writes both ends in one style, for example "5-6个".
        if (p.kind == UnitKind::Count && p.range && p.high > p.low) {
            parts << formatRange(p.low, p.high, p.unit, p.fractions);
            continue;
        }
        const QString low = partText(p, p.low, system);
        // A part marked as a range whose ends came out equal is written once.
        if (!p.range || p.high <= p.low) {
            parts << low;
            continue;
        }
        const QString high = partText(p, p.high, system);
        // "300-400克" rather than "300克-400克" where both end in one unit
        // after a plain number.
        static const QRegularExpression simple(QStringLiteral("^([\\d./又]+)(\\D+)$"));
        const QRegularExpressionMatch l = simple.match(low);
        const QRegularExpressionMatch h = simple.match(high);
        if (l.hasMatch() && h.hasMatch() && l.captured(2) == h.captured(2))
            parts << l.captured(1) + QLatin1Char('-') + high;
        else
            parts << low + QLatin1Char('-') + high;
    }
    parts += m_words;
    return parts.join(QStringLiteral("、"));
}

} // namespace Amounts
