#include "ServerSearch.h"

#include "PinyinKeys.h"
#include "StoreEngine.h"

#include <QSet>

namespace ServerSearch {

namespace {

// "$n" for a value added to `params`.
QByteArray bind(StoreEngine::ServerValues &params, qint64 value)
{
    params.append(StoreEngine::serverBigint(value));
    return '$' + QByteArray::number(params.size());
}

// The ids of the recipes that may hold one probe's key. The ids of
// one pair come off the table's key in order, so the server meets the
// pairs' ids in step (a merge) instead of hashing every one of them.
QByteArray candidatesOf(const SearchGrams::Probe &probe, StoreEngine::ServerValues &params)
{
    if (probe.all.empty()) {
        QByteArray sql = "SELECT id FROM searchgrams WHERE gram BETWEEN " + bind(params, probe.from);
        return sql + " AND " + bind(params, probe.to);
    }
    QByteArray sql = "SELECT g0.id FROM searchgrams g0";
    for (size_t i = 1; i < probe.all.size(); ++i) {
        const QByteArray g = 'g' + QByteArray::number(qulonglong(i));
        sql += " JOIN searchgrams " + g + " ON " + g + ".id = g0.id AND " + g + ".gram = " + bind(params, probe.all[i]);
    }
    return sql + " WHERE g0.gram = " + bind(params, probe.all[0]);
}

} // namespace

bool readMatching(const QSqlDatabase &db, Column column, const std::vector<SearchGrams::Probe> *probes,
                  const Matches &matches, Hits &found)
{
    QByteArray sql = column == Column::Name ? "SELECT id, name, name FROM cookbook"
                                            : "SELECT id, name, source FROM cookbook";
    StoreEngine::ServerValues params;
    if (probes) {
        // The candidates' ids as one array: the recipes are then read by
        // their key, a handful of rows for a rare key.
        QByteArray candidates;
        for (const SearchGrams::Probe &probe : *probes) {
            candidates += candidates.isEmpty() ? "(" : " UNION (";
            candidates += candidatesOf(probe, params) + ')';
        }
        sql += " WHERE id = ANY (ARRAY (" + candidates + "))";
    }
    sql += " ORDER BY id";
    const qsizetype before = found.size();
    const bool ok = StoreEngine::scanServer(db, sql.constData(), params, [&](const StoreEngine::ServerRow &row) {
        if (matches(row[2]))
            found.append({StoreEngine::serverInteger(row[0]), QString::fromUtf8(row[1])});
    });
    if (!ok)
        found.resize(before);
    return ok;
}

void appendBySound(const QSqlDatabase &db, const QList<RowLocator> &bySound, qsizetype firstFound, Hits &found)
{
    if (bySound.isEmpty())
        return;
    QSet<RowLocator> already;
    for (qsizetype i = firstFound; i < found.size(); ++i)
        already.insert(found[i].locator);
    StoreEngine::ServerBigintArray ids;
    for (const RowLocator id : bySound) {
        if (!already.contains(id))
            ids.append(id);
    }
    if (ids.size() == 0)
        return;
    StoreEngine::scanServer(db, "SELECT id, name FROM cookbook WHERE id = ANY ($1) ORDER BY id", {ids.value()},
                            [&](const StoreEngine::ServerRow &row) {
                                found.append({StoreEngine::serverInteger(row[0]), QString::fromUtf8(row[1])});
                            });
}

QList<RowLocator> matchingBySound(const QSqlDatabase &db, RecipeKeysTable::Column column, const PinyinKey &key,
                                  bool narrowed)
{
    QList<RowLocator> ids;
    if (key.isEmpty())
        return ids;
    const bool byName = column == RecipeKeysTable::Column::Name;
    QByteArray sql = byName ? "SELECT id, namepinyin, nameinitials FROM recipekeys"
                            : "SELECT id, sourcepinyin FROM sourcekeys";
    const SearchGrams::SoundProbe probe =
        narrowed ? SearchGrams::probeSound(key.letters(), byName ? SearchGrams::Spelled::Name : SearchGrams::Spelled::Source)
                 : SearchGrams::SoundProbe();
    StoreEngine::ServerValues params;
    if (!probe.isEmpty()) {
        // The recipes holding every row of at least one group.
        QByteArray candidates;
        for (const std::vector<qint64> &group : probe.groups) {
            SearchGrams::Probe all;
            all.all = group;
            candidates += candidates.isEmpty() ? "(" : " UNION (";
            candidates += candidatesOf(all, params) + ')';
        }
        sql += " WHERE id = ANY (ARRAY (" + candidates + "))";
    }
    sql += " ORDER BY id";
    const bool ok = StoreEngine::scanServer(db, sql.constData(), params, [&](const StoreEngine::ServerRow &row) {
        if (byName ? key.matchesName(row[1], row[2]) : key.matches(row[1]))
            ids.append(StoreEngine::serverInteger(row[0]));
    });
    // A damaged side table: every recipe is read instead.
    if (!ok && !probe.isEmpty())
        return matchingBySound(db, column, key, false);
    return ids;
}

} // namespace ServerSearch
