#pragma once

// Query helpers shared by the files of the recipe store (DataAccess*.cpp);
// not for use outside the store.

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace StoreQuery {

// The engine's own text where it gave one (it names the refused column).
inline QString errorText(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

inline bool run(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = errorText(q);
    return false;
}

// Grouping fields the index may use; anything else is refused rather than
// put into SQL.
inline QString groupColumn(const QString &field)
{
    static const QStringList allowed = {"style", "ctype", "time", "taste", "stype", "season"};
    const QString f = field.toLower();
    return allowed.contains(f) ? f : QString();
}

} // namespace StoreQuery
