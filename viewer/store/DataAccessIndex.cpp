// The index's groups and the recipes of one group, read through the
// grouping indexes so that opening a library of 100,000 recipes costs about
// what opening one of 1,000 does: the distinct values are walked one index
// probe at a time (each "next value after this one") instead of scanning
// the table.

#include "DataAccess.h"

#include "StoreEngine.h"
#include "StoreQuery.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

using StoreQuery::groupColumn;

// The smallest value of `column` after `after` among the rows matching
// the prefix condition; a null `after` starts from the smallest value,
// nulls included (they sort first). The rows are taken in the order of
// `order`, which begins with `column`: the columns of the grouping index
// that the other probes read, so that all of them touch the same pages.
class NextValue
{
public:
    NextValue(const QSqlDatabase &db, const QString &column, const QString &prefix, const QString &order)
        : m_first(db)
        , m_afterNull(db)
        , m_after(db)
    {
        const QString where = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" AND ");
        const QString tail = QStringLiteral(" ORDER BY %1 LIMIT 1").arg(order);
        const QString head = QStringLiteral("SELECT %1 FROM Cookbook WHERE ").arg(column);
        m_first.prepare(head + (prefix.isEmpty() ? QStringLiteral("1") : prefix) + tail);
        m_afterNull.prepare(head + where + column + QStringLiteral(" IS NOT NULL") + tail);
        m_after.prepare(head + where + column + QStringLiteral(" > ?") + tail);
        for (QSqlQuery *q : {&m_first, &m_afterNull, &m_after})
            q->setForwardOnly(true);
    }

    // Values of the prefix condition's parameters, bound before each probe.
    QVariantList prefixValues;

    std::optional<QVariant> first() { return probe(m_first, {}); }
    std::optional<QVariant> after(const QVariant &value)
    {
        return value.isNull() ? probe(m_afterNull, {}) : probe(m_after, {value});
    }

private:
    std::optional<QVariant> probe(QSqlQuery &q, const QVariantList &extra)
    {
        for (const QVariant &v : prefixValues)
            q.addBindValue(v);
        for (const QVariant &v : extra)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return std::nullopt;
        QVariant value = q.value(0);
        q.finish();
        return value;
    }

    QSqlQuery m_first;
    QSqlQuery m_afterNull;
    QSqlQuery m_after;
};

} // namespace

QList<IndexKey> TMainDataModule::indexKeys(const QString &firstField, const QString &secondField) const
{
    const auto held = deadline();
    QList<IndexKey> keys;
    const QString first = groupColumn(firstField);
    const QString second = groupColumn(secondField);
    if (!m_open[MainTable] || first.isEmpty() || second.isEmpty())
        return keys;

    const QSqlDatabase database = db();
    if (StoreEngine::isServer(database)) {
        // The server groups the table in one pass at its end, which costs
        // less than a round trip for every probe.
        QSqlQuery q(database);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1, %2, min(id) AS firstrow FROM Cookbook GROUP BY %1, %2 ORDER BY firstrow")
                        .arg(first, second)))
            return keys;
        while (q.next())
            keys.append({q.value(0), q.value(1), q.value(2).toLongLong()});
        return keys;
    }
    // Ordered by both fields, the first field's values are probed in the
    // pair's own index, not in another that merely begins with the field:
    // on a large library that would read as many pages again.
    NextValue firstValues(database, first, QString(), first + QStringLiteral(", ") + second);
    NextValue secondValues(database, second, StoreEngine::sameAs(database, first), second);
    QSqlQuery firstRow(database);
    firstRow.setForwardOnly(true);
    // Within one pair the grouping index is in row order, so the first row
    // is a single probe too.
    firstRow.prepare(QStringLiteral("SELECT id FROM Cookbook WHERE %1 AND %2 ORDER BY id LIMIT 1")
                         .arg(StoreEngine::sameAs(database, first), StoreEngine::sameAs(database, second)));

    for (auto f = firstValues.first(); f; f = firstValues.after(*f)) {
        secondValues.prefixValues = {*f};
        for (auto s = secondValues.first(); s; s = secondValues.after(*s)) {
            firstRow.addBindValue(*f);
            firstRow.addBindValue(*s);
            if (!firstRow.exec() || !firstRow.next())
                continue;
            keys.append({*f, *s, firstRow.value(0).toLongLong()});
            firstRow.finish();
        }
    }
    std::sort(keys.begin(), keys.end(),
              [](const IndexKey &a, const IndexKey &b) { return a.firstRow < b.firstRow; });
    return keys;
}

QList<IndexRow> TMainDataModule::indexKeyRows(const QString &firstField, const QString &secondField,
                                              const IndexKey &key) const
{
    const auto held = deadline();
    QList<IndexRow> rows;
    const QString first = groupColumn(firstField);
    const QString second = groupColumn(secondField);
    if (!m_open[MainTable] || first.isEmpty() || second.isEmpty())
        return rows;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, name FROM Cookbook WHERE %1 AND %2 ORDER BY id")
                  .arg(StoreEngine::sameAs(db(), first), StoreEngine::sameAs(db(), second)));
    q.addBindValue(key.first);
    q.addBindValue(key.second);
    if (!q.exec())
        return rows;
    const QString firstText = key.first.toString();
    const QString secondText = key.second.toString();
    while (q.next())
        rows.append({q.value(0).toLongLong(), firstText, secondText, q.value(1).toString()});
    return rows;
}

bool TMainDataModule::indexKeyHasRows(const QString &firstField, const QString &secondField, const IndexKey &key) const
{
    const auto held = deadline();
    const QString first = groupColumn(firstField);
    const QString second = groupColumn(secondField);
    if (!m_open[MainTable] || first.isEmpty() || second.isEmpty())
        return false;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM Cookbook WHERE %1 AND %2 LIMIT 1")
                  .arg(StoreEngine::sameAs(db(), first), StoreEngine::sameAs(db(), second)));
    q.addBindValue(key.first);
    q.addBindValue(key.second);
    return q.exec() && q.next();
}
