/*
 * Builds one shopping list across several dishes. addDish reads each recipe line into ingredients,
 * files each under its canonical name and adds its amount to that name's AmountSum. entries() then
 * walks the market sections, then the staples section, listing items in the order they were first
 * added. The unit system and the staples list are read only in entries(), so changing either after
 * dishes were added still reshapes the output.
 */
#include "MergedShoppingList.h"

#include "AmountSum.h"
#include "IngredientAmount.h"
#include "IngredientNames.h"

#include <QHash>
#include <QRegularExpression>

namespace Amounts {

namespace {

// The section for staples, which entries() lists after every market section.
const QString &stapleSection()
{
    static const QString name = QStringLiteral("家里应该有");
    return name;
}

} // namespace

struct MergedShoppingList::Data
{
    struct Item
    {
        QString name;
        QString section;
        AmountSum sum;
        QStringList dishes;
    };
    UnitSystem system = UnitSystem::Metric;
    // Kept in canonical form, so the exact-match test against canonical item names in entries()
    // also finds a staple written as 西红柿 under 番茄.
    QStringList staples = canonical(MergedShoppingList::defaultStaples());
    // Items keep the order they were first added in, and byName holds each item's index into this
    // list, so items may only be appended.
    QList<Item> items;
    QHash<QString, qsizetype> byName; // canonical name -> items

    static QStringList canonical(const QStringList &names)
    {
        QStringList result;
        for (const QString &n : names)
            result << canonicalName(n.trimmed());
        return result;
    }
};

MergedShoppingList::MergedShoppingList()
    : d(std::make_unique<Data>())
{
}

MergedShoppingList::~MergedShoppingList() = default;

MergedShoppingList::MergedShoppingList(const MergedShoppingList &other)
    : d(std::make_unique<Data>(*other.d))
{
}

MergedShoppingList &MergedShoppingList::operator=(const MergedShoppingList &other)
{
    *d = *other.d;
    return *this;
}

void MergedShoppingList::setUnitSystem(UnitSystem system)
{
    d->system = system;
}

void MergedShoppingList::setStaples(const QStringList &names)
{
    d->staples = Data::canonical(names);
}

QStringList MergedShoppingList::defaultStaples()
{
    return {QStringLiteral("盐"), QStringLiteral("食用油"), QStringLiteral("生抽")};
}

void MergedShoppingList::addDish(const QString &dish, const QString &sourceText, double factor)
{
    // Only the factors a cook picks make sense; anything else counts the
    // dish as written rather than print a nonsense total.
    if (!(factor > 0 && factor <= 100))
        factor = 1;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : sourceText.split(lineBreak, Qt::SkipEmptyParts)) {
        for (const IngredientAmount &a : ParseIngredientLine(line)) {
            if (a.name.isEmpty() || isWater(a.name))
                continue;
            const QString name = canonicalName(a.name);
            auto at = d->byName.constFind(name);
            if (at == d->byName.cend()) {
                // A new name gets the index it is about to occupy, then its row; its section is
                // fixed here from the canonical name.
                at = d->byName.insert(name, d->items.size());
                d->items.append({name, sectionOf(name), {}, {}});
            }
            Data::Item &item = d->items[*at];
            item.sum.add(a, factor);
            // A dish that lists the same ingredient twice is named once, though both of its
            // amounts are added.
            if (!item.dishes.contains(dish))
                item.dishes << dish;
        }
    }
}

QList<ShoppingEntry> MergedShoppingList::entries() const
{
    QList<ShoppingEntry> result;
    result.reserve(d->items.size());
    QStringList order = sections();
    order << stapleSection();
    // Every section sectionOf returns is in sections(), so each item lands in exactly one pass:
    // its market section, or the staples pass if its name is a staple.
    for (const QString &section : std::as_const(order)) {
        const bool staples = section == stapleSection();
        for (const Data::Item &item : std::as_const(d->items)) {
            const bool isStaple = d->staples.contains(item.name);
            if (isStaple == staples && (staples || item.section == section))
                result.append({section, item.name, item.sum.text(d->system), item.dishes});
        }
    }
    return result;
}

QStringList MergedShoppingList::sections()
{
    return marketSections();
}

QString ingredientNameOfLine(const QString &line)
{
    const QList<IngredientAmount> parts = ParseIngredientLine(line);
    // Empty when the line yields no ingredient.
    return parts.isEmpty() ? QString() : parts.first().name;
}

} // namespace Amounts
