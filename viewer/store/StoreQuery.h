#pragma once

// Query helpers shared by the files of the recipe store (DataAccess*.cpp);
// not for use outside the store.

#include "StoreEngine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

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

// The sentence for a refusal the user can act on, whatever step it came
// from; empty for the others.
inline QString connectionLostText()
{
    return QStringLiteral("和共享菜谱库的连接断了，请检查网络后再试一次。");
}

inline QString refusalText(const QSqlError &e)
{
    if (StoreEngine::isReadOnlyRefusal(e))
        return QStringLiteral("这个共享菜谱库只允许查看");
    if (StoreEngine::isConnectionLost(e))
        return connectionLostText();
    return {};
}

inline QString failure(Step step, const QSqlError &e)
{
    const QString refusal = refusalText(e);
    return refusal.isEmpty() ? failure(step, errorText(e)) : refusal;
}

// The same for a statement, whose connection may have broken under it
// without a code to say so.
inline QString failure(Step step, const QSqlQuery &q)
{
    if (StoreEngine::connectionBroken(q.driver()))
        return connectionLostText();
    return failure(step, q.lastError());
}

inline bool run(QSqlQuery &q, QString *error)
{
    // A refused prepare leaves the engine's reason on the query; running
    // the query anyway would replace it with a text about a query never
    // prepared.
    if (!q.isActive() && q.lastError().isValid()) {
        if (error)
            *error = failure(Step::Prepare, q);
        return false;
    }
    if (q.exec())
        return true;
    if (error)
        *error = failure(Step::Exec, q);
    return false;
}

// The id an INSERT … RETURNING id gave its row, once it ran; the
// statement is done afterwards. Both engines hand the id back this way.
inline std::optional<qint64> insertedId(QSqlQuery &q)
{
    if (!q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    return id;
}

// Starts or ends a transaction; the engine's reason on failure.
inline bool begin(QSqlDatabase &database, QString *error)
{
    if (database.transaction())
        return true;
    if (error)
        *error = failure(Step::Exec, database.lastError());
    return false;
}

inline bool commit(QSqlDatabase &database, QString *error)
{
    if (database.commit())
        return true;
    if (error)
        *error = failure(Step::Commit, database.lastError());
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
