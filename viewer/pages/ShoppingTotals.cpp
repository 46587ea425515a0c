/*
 * Gathers ingredient amounts from dishes under basket names and turns them into per-name totals
 * and per-dish details. addDish parses a dish's source text, keeps only amounts whose ingredient
 * contains a basket name, scales them, and files them with the dish in m_needs under that name.
 * totalOf, detailOf and dishCount only read m_needs for one name, so they show what was added
 * before they are called.
 */
#include "ShoppingTotals.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString amountText(const IngredientAmount &a)
{
    // A word amount is shown as written in place of any number.
    if (!a.word.isEmpty())
        return a.word;
    if (!a.hasAmount())
        return {};
    QString text = ShoppingTotals::formatNumber(a.amount);
    // upTo above zero marks a range: 2 up to 3 with unit 个 prints "2-3个".
    if (a.upTo > 0)
        text += QLatin1Char('-') + ShoppingTotals::formatNumber(a.upTo);
    return text + a.unit;
}

} // namespace

ShoppingTotals::ShoppingTotals(const QStringList &basketNames)
    : m_names(basketNames)
{
    // Longest names first, so basketNameOf prefers a longer name over a shorter one it contains.
    // The stable sort keeps the given order among names of equal length.
    std::stable_sort(m_names.begin(), m_names.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QList<IngredientAmount> ShoppingTotals::readSource(const QString &sourceText)
{
    QList<IngredientAmount> amounts;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : sourceText.split(lineBreak, Qt::SkipEmptyParts))
        amounts += ParseIngredientLine(line);
    return amounts;
}

QString ShoppingTotals::formatNumber(double value)
{
    // Rounds to two decimals, then trims trailing zeros: 2.5 prints "2.50" and becomes "2.5", and
    // 0.3333 gives "0.33".
    const double rounded = std::round(value * 100) / 100;
    // Whole numbers print without a cast, so no value is out of range.
    if (rounded == std::floor(rounded) || !std::isfinite(rounded))
        return QString::number(rounded, 'f', 0);
    static const QRegularExpression trailingZeros(QStringLiteral("0+$"));
    return QString::number(rounded, 'f', 2).remove(trailingZeros);
}

QString ShoppingTotals::basketNameOf(const QString &ingredient) const
{
    for (const QString &name : m_names) {
        // The first contained name wins, ignoring case. An empty result makes addDish drop the
        // amount.
        if (ingredient.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return {};
}

void ShoppingTotals::addDish(const QString &dish, const QString &sourceText, double servings)
{
    addDish(dish, readSource(sourceText), servings);
}

void ShoppingTotals::addDish(const QString &dish, const QList<IngredientAmount> &amounts, double servings)
{
    // Only the factors a cook picks make sense here; anything else counts
    // the dish as written rather than print a nonsense total.
    if (!(servings > 0 && servings <= 100))
        servings = 1;
    for (IngredientAmount a : amounts) {
        const QString name = basketNameOf(a.name);
        if (name.isEmpty())
            continue;
        a.amount *= servings;
        // A zero upTo stays zero after scaling, so an amount that is not a range stays one.
        a.upTo *= servings;
        m_needs[name].append({dish, a});
    }
}

int ShoppingTotals::dishCount(const QString &name) const
{
    QStringList dishes;
    // Counts distinct dish names, so a dish added twice counts once.
    for (const Need &need : m_needs.value(name)) {
        if (!dishes.contains(need.dish))
            dishes << need.dish;
    }
    return dishes.size();
}

QString ShoppingTotals::totalOf(const QString &name) const
{
    // One running sum per unit (converted units share their base), in the
    // order the units first appear; words once each.
    struct Sum
    {
        QString unit;
        double low = 0;
        double high = 0;
        bool range = false;
    };
    QList<Sum> sums;
    QStringList words;
    for (const Need &need : m_needs.value(name)) {
        const IngredientAmount &a = need.amount;
        if (!a.word.isEmpty()) {
            if (!words.contains(a.word))
                words << a.word;
            continue;
        }
        if (!a.hasAmount())
            continue;
        const UnitBase base = BaseOfUnit(a.unit);
        // A unit with a base factor is summed in its base unit. An unknown unit, with factor ≤ 0,
        // gets its own sum under its own spelling.
        const double factor = base.factor > 0 ? base.factor : 1;
        const QString unit = base.factor > 0 ? base.base : a.unit;
        auto it = std::find_if(sums.begin(), sums.end(), [&unit](const Sum &s) { return s.unit == unit; });
        if (it == sums.end()) {
            sums.append({unit});
            it = sums.end() - 1;
        }
        it->low += a.amount * factor;
        // Without a range the amount itself feeds high. So 2-3 plus 1 gives low 3 and high 4,
        // printed "3-4".
        it->high += (a.upTo > 0 ? a.upTo : a.amount) * factor;
        it->range = it->range || a.upTo > 0;
    }
    QStringList parts;
    for (const Sum &s : std::as_const(sums)) {
        QString text = formatNumber(s.low);
        if (s.range && s.high > s.low)
            text += QLatin1Char('-') + formatNumber(s.high);
        parts << text + s.unit;
    }
    // Word amounts follow all numeric sums.
    parts += words;
    return parts.join(QStringLiteral("、"));
}

QString ShoppingTotals::detailOf(const QString &name) const
{
    QStringList dishes;
    QHash<QString, QStringList> amounts;
    // Dishes keep their first-seen order, and a dish with no printable amount is listed by name
    // alone.
    for (const Need &need : m_needs.value(name)) {
        if (!dishes.contains(need.dish))
            dishes << need.dish;
        const QString text = amountText(need.amount);
        if (!text.isEmpty())
            amounts[need.dish] << text;
    }
    QStringList parts;
    for (const QString &dish : std::as_const(dishes)) {
        const QStringList &own = amounts[dish];
        parts << (own.isEmpty() ? dish : dish + QLatin1Char(' ') + own.join(QStringLiteral("、")));
    }
    return parts.join(QStringLiteral("、"));
}
