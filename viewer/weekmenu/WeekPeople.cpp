/*
 * Works out a week's Monday and the servings factor for a head count.
 */
#include "WeekPeople.h"

#include "ServingScale.h"

#include <cmath>

namespace WeekPeople {

double factorFor(int people, const Amounts::RecipeYield &feeds)
{
    // No people, no stated range, or a count inside the range gives ×1.
    if (people <= 0 || feeds.from <= 0 || (people >= feeds.from && people <= feeds.to))
        return 1;
    const double wanted = people / feeds.middle();
    const QList<double> &offered = ServingScale::factors();
    if (wanted <= offered.last() + 0.25) {
        double best = offered.first();
        for (const double factor : offered) {
            if (std::abs(factor - wanted) < std::abs(best - wanted))
                best = factor;
        }
        return best;
    }
    // Beyond the offered factors the value is rounded to the nearest half, so a wanted 4.3 gives
    // 4.5.
    return std::round(wanted * 2) / 2;
}

QDate mondayOf(QDate day)
{
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : QDate();
}

} // namespace WeekPeople
