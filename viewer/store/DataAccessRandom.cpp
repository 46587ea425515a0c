// The random page: a recipe drawn uniformly from the rows there are.
#include "DataAccess.h"

#include <QSqlQuery>
#include <QVariant>

std::optional<RowLocator> TMainDataModule::randomLocator(QRandomGenerator &random) const
{
    if (!m_open[MainTable])
        return std::nullopt;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // Both ends come from the row id's own tree, whatever the table's size.
    if (!q.exec(QStringLiteral("SELECT min(id), max(id) FROM Cookbook")) || !q.next() || q.isNull(0))
        return std::nullopt;
    const qint64 low = q.value(0).toLongLong();
    const qint64 high = q.value(1).toLongLong();
    q.finish();

    // Draw an id between the ends and keep it when its row exists: every
    // existing row is equally likely, and with the few gaps removals leave
    // a draw or two suffice.
    QSqlQuery probe(db());
    probe.setForwardOnly(true);
    probe.prepare(QStringLiteral("SELECT 1 FROM Cookbook WHERE id = ?"));
    for (int attempt = 0; attempt < 64; ++attempt) {
        const RowLocator id = low + RowLocator(random.bounded(quint64(high - low) + 1));
        probe.bindValue(0, id);
        if (probe.exec() && probe.next())
            return id;
    }
    // A table that is mostly gaps: count and step, still uniform.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM Cookbook")) || !q.next())
        return std::nullopt;
    const qint64 count = q.value(0).toLongLong();
    if (count <= 0)
        return std::nullopt;
    return locatorAt(int(random.bounded(quint64(count))));
}
