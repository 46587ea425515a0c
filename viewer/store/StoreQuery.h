#pragma once

// Query helpers shared by the files of the recipe store (DataAccess*.cpp);
// not for use outside the store.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace StoreQuery {

// The engine's own text where it gave one (it names the refused column).
inline QString errorText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

inline QString errorText(const QSqlQuery &q)
{
    return errorText(q.lastError());
}

// The step of talking to the engine that failed.
enum class Step { Open, Prepare, Exec, Commit };

// The step that failed with the engine's reason as its detail; the window
// puts this into its own sentence (which file, what to do).
inline QString failure(Step step, const QString &engineText)
{
    switch (step) {
    case Step::Open:
        return QStringLiteral("数据库打不开：%1").arg(engineText);
    case Step::Prepare:
        return QStringLiteral("数据库无法读取这条命令：%1").arg(engineText);
    case Step::Exec:
        return QStringLiteral("数据库执行命令时出错：%1").arg(engineText);
    case Step::Commit:
        break;
    }
    return QStringLiteral("数据库无法保存改动：%1").arg(engineText);
}

inline bool run(QSqlQuery &q, QString *error)
{
    // A refused prepare leaves the engine's reason on the query; running
    // the query anyway would replace it with a text about a query never
    // prepared.
    if (!q.isActive() && q.lastError().isValid()) {
        if (error)
            *error = failure(Step::Prepare, errorText(q));
        return false;
    }
    if (q.exec())
        return true;
    if (error)
        *error = failure(Step::Exec, errorText(q));
    return false;
}

// Starts or ends a transaction; the engine's reason on failure.
inline bool begin(QSqlDatabase &database, QString *error)
{
    if (database.transaction())
        return true;
    if (error)
        *error = failure(Step::Exec, errorText(database.lastError()));
    return false;
}

inline bool commit(QSqlDatabase &database, QString *error)
{
    if (database.commit())
        return true;
    if (error)
        *error = failure(Step::Commit, errorText(database.lastError()));
    database.rollback();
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
