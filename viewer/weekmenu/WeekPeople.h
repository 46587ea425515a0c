#pragma once

// The week's arithmetic: which Monday a week starts on and which servings
// factor a number of people asks for.

#include "RecipeYield.h"

#include <QDate>

namespace WeekPeople {

// A recipe as written feeds two or three people.
constexpr int DefaultPeople = 2;
constexpr int MostPeople = 30;

// The factor a new dish gets for `people` eaters of a recipe that feeds
// `feeds` (2–3 people where it does not say): ×1 when the people fall in
// its range, else the offered factor (×½ … ×3) nearest to people over the
// middle of the range; past the largest one, plain halves.
double factorFor(int people, const Amounts::RecipeYield &feeds = {2, 3});

// The Monday of the week that holds `day`.
QDate mondayOf(QDate day);

} // namespace WeekPeople
