/*
 * Totals what a fixed basket of names needs across dishes. Each ingredient read is matched to one
 * basket name, scaled by the dish's servings and stored under that name together with its dish.
 * totalOf, detailOf and dishCount add up these stored needs again on every call, so they reflect
 * every addDish made so far.
 */
#include "ShoppingTotals.h"

#include "AmountSum.h"

#include <QRegularExpression>

#include <algorithm>

ShoppingTotals::ShoppingTotals(const QStringList &basketNames)
    : m_names(basketNames)
{
    // Longest first, and stable so that names of equal length keep their given order; basketNameOf
    // relies on this to pick 鸡蛋 over 鸡 for "鸡蛋 2个".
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

QString ShoppingTotals::basketNameOf(const QString &ingredient) const
{
    for (const QString &name : m_names) {
        // A substring test that ignores case: the first basket name, and so the longest, found
        // anywhere in the ingredient's name wins.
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
        // Scaling happens once, here; a word amount such as 少许 is kept unchanged, and an unread
        // amount stays 0.
        a.amount *= servings;
        a.upTo *= servings;
        m_needs[name].append({dish, a});
    }
}

int ShoppingTotals::dishCount(const QString &name) const
{
    QStringList dishes;
    // Counts distinct dishes, including those whose line gave no amount.
    for (const Need &need : m_needs.value(name)) {
        if (!dishes.contains(need.dish))
            dishes << need.dish;
    }
    return dishes.size();
}

QString ShoppingTotals::totalOf(const QString &name) const
{
    Amounts::AmountSum sum;
    for (const Need &need : m_needs.value(name))
        sum.add(need.amount);
    return sum.text();
}

QString ShoppingTotals::detailOf(const QString &name) const
{
    QStringList dishes;
    QHash<QString, Amounts::AmountSum> amounts;
    for (const Need &need : m_needs.value(name)) {
        if (!dishes.contains(need.dish))
            dishes << need.dish;
        amounts[need.dish].add(need.amount);
    }
    QStringList parts;
    for (const QString &dish : std::as_const(dishes)) {
        const QString own = amounts.value(dish).text();
        // A dish whose amounts give no text is listed by its name alone.
        parts << (own.isEmpty() ? dish : dish + QLatin1Char(' ') + own);
    }
    return parts.join(QStringLiteral("、"));
}
