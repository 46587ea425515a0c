#pragma once

// How many people a recipe feeds, as the recipe states it: the first line
// of its method reads "（2–3人份）" or "（4人份）".

#include <QString>

#include <optional>

namespace Amounts {

struct RecipeYield
{
    int from = 0;
    int to = 0; // the same as `from` for one number

    double middle() const { return (from + to) / 2.0; }
};

// The yield the method text states on its first line; nothing when it
// states none, or a number no household cooks for.
std::optional<RecipeYield> yieldOf(const QString &cookingText);

} // namespace Amounts
