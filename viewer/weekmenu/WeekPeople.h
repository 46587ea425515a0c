#pragma once

// The week's arithmetic: which Monday a week starts on and which servings
// factor a number of people asks for.

#include <QDate>

namespace WeekPeople {

// A recipe as written feeds two or three people.
constexpr int DefaultPeople = 2;
constexpr int MostPeople = 30;

// The factor a new dish gets for `people` eaters: ×1 for 2 or 3, and for
// more or fewer the nearest factor the page offers (×½ … ×3); past nine
// people one step of ×½ for every 2.5 eaters.
double factorFor(int people);

// The Monday of the week that holds `day`.
QDate mondayOf(QDate day);

} // namespace WeekPeople
