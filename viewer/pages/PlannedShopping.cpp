/*
 * Feeds the dishes planned in a date range into a merged shopping list. Each recipe's ingredient
 * text is unscrambled and decoded once, then reused from a hash keyed by the recipe's locator.
 */
#include "PlannedShopping.h"

#include "DataAccess.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QHash>

int AddPlannedDishes(const TMainDataModule &store, QDate from, QDate to, Amounts::MergedShoppingList &list)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const QList<PlanDish> dishes = store.planDishes(from, to);
    QHash<RowLocator, QString> sources;
    for (const PlanDish &dish : dishes) {
        auto source = sources.constFind(dish.recipe);
        if (source == sources.constEnd()) {
            const std::optional<CookbookRow> row = store.recipe(dish.recipe);
            // A recipe the store cannot find is cached as empty text, so its dish is still added,
            // without lines, and the lookup is not repeated.
            source = sources.insert(dish.recipe, row ? Gbk::decode(StringCryp::UnscrambleText(row->source)) : QString());
        }
        list.addDish(dish.name, *source, dish.factor);
    }
    return int(dishes.size());
}
