/*
 * Holds a set of recipe ids as sorted runs of first and last id: the constructor merges ids into
 * runs, text and fromText write and read them as comma-separated runs, and contains finds an id by
 * binary search over the runs' starts.
 */
#include "RecipeRanges.h"

#include <algorithm>

RecipeRanges::RecipeRanges(QList<RowLocator> ids)
{
    std::sort(ids.begin(), ids.end());
    for (RowLocator id : ids) {
        // An id at most one past the current run's end joins that run, so duplicates and
        // neighbours merge: 5,6,6,7,10 gives runs 5-7 and 10.
        if (!m_runs.isEmpty() && id <= m_runs.last().second + 1)
            m_runs.last().second = std::max(m_runs.last().second, id);
        else
            m_runs.append({id, id});
    }
}

QString RecipeRanges::text() const
{
    QString text;
    for (const auto &[first, last] : m_runs) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(first);
        if (last != first)
            text += QLatin1Char('-') + QString::number(last);
    }
    return text;
}

RecipeRanges RecipeRanges::fromText(QStringView text)
{
    RecipeRanges ranges;
    for (QStringView run : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype dash = run.indexOf(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = true;
        const RowLocator first = run.left(dash < 0 ? run.size() : dash).toLongLong(&firstOk);
        const RowLocator last = dash < 0 ? first : run.mid(dash + 1).toLongLong(&lastOk);
        // One bad run empties the whole set; "-5" leaves the first part empty, so it fails too.
        if (!firstOk || !lastOk || last < first)
            return {};
        ranges.m_runs.append({first, last});
    }
    std::sort(ranges.m_runs.begin(), ranges.m_runs.end());
    return ranges;
}

bool RecipeRanges::contains(RowLocator id) const
{
    // The first run starting after id is found; only the run before it can hold id.
    const auto it = std::upper_bound(m_runs.cbegin(), m_runs.cend(), id,
                                     [](RowLocator value, const QPair<RowLocator, RowLocator> &run) {
                                         return value < run.first;
                                     });
    return it != m_runs.cbegin() && id <= std::prev(it)->second;
}
