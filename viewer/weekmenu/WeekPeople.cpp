#include "WeekPeople.h"

#include "ServingScale.h"

#include <cmath>

namespace WeekPeople {

double factorFor(int people)
{
    if (people <= 0)
        return 1;
    if (people <= 3)
        return people == 1 ? 0.5 : 1;
    // A recipe for 2.5 people on average: the offered factor closest to
    // people / 2.5, then plain halves beyond the largest one.
    const double wanted = people / 2.5;
    const QList<double> &offered = ServingScale::factors();
    if (wanted <= offered.last() + 0.25) {
        double best = offered.first();
        for (const double factor : offered) {
            if (std::abs(factor - wanted) < std::abs(best - wanted))
                best = factor;
        }
        return best;
    }
    return std::round(wanted * 2) / 2;
}

QDate mondayOf(QDate day)
{
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : QDate();
}

} // namespace WeekPeople
