#include "RecipeKeys.h"

#include "PinyinKeys.h"
#include "StoreEngine.h"
#include "StoreQuery.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QSqlQuery>
#include <QVariant>

namespace RecipeKeysTable {

using StoreQuery::run;

namespace {

// The keys are ASCII; bound as text, since the table is strict about it.
QString text(const QByteArray &ascii)
{
    return QString::fromLatin1(ascii);
}

bool insertKeys(QSqlQuery &insert, RowLocator id, const RecipeKeys &keys, QString *error)
{
    insert.bindValue(0, id);
    insert.bindValue(1, text(keys.namePinyin));
    insert.bindValue(2, text(keys.nameInitials));
    insert.bindValue(3, text(keys.sourcePinyin));
    return run(insert, error);
}

const char *const InsertSql =
    "INSERT OR REPLACE INTO recipekeys (id, namepinyin, nameinitials, sourcepinyin) VALUES (?, ?, ?, ?)";

} // namespace

bool exists(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'recipekeys'"))
        && q.next();
}

bool addTo(QSqlDatabase &database, QString *error)
{
    PinyinReader reader;
    return addTo(database, reader, error);
}

bool addTo(QSqlDatabase &database, PinyinReader &reader, QString *error)
{
    QSqlQuery q(database);
    // No reference to Cookbook: a rebuild of that table must not take
    // these rows with it. Ids are never handed out twice, so a row left
    // behind could not attach to another recipe.
    if (!q.exec(QStringLiteral("CREATE TABLE recipekeys ("
                               "id INTEGER PRIMARY KEY, "
                               "namepinyin TEXT NOT NULL DEFAULT '', "
                               "nameinitials TEXT NOT NULL DEFAULT '', "
                               "sourcepinyin TEXT NOT NULL DEFAULT '') STRICT"))) {
        if (error)
            *error = StoreQuery::errorText(q);
        return false;
    }
    // A file without a recipe table has nothing to fill.
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'cookbook' "
                               "COLLATE NOCASE"))
        || !q.next())
        return true;
    q.finish();
    if (!q.exec(QStringLiteral("CREATE TRIGGER recipekeys_delete AFTER DELETE ON Cookbook "
                               "BEGIN DELETE FROM recipekeys WHERE id = OLD.id; END"))) {
        if (error)
            *error = StoreQuery::errorText(q);
        return false;
    }

    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT id, name, source FROM Cookbook ORDER BY id"))) {
        if (error)
            *error = StoreQuery::errorText(rows);
        return false;
    }
    QSqlQuery insert(database);
    insert.prepare(QString::fromLatin1(InsertSql));
    while (rows.next()) {
        const QString source = Gbk::decode(StringCryp::UnscrambleText(rows.value(2).toByteArray()));
        if (!insertKeys(insert, rows.value(0).toLongLong(), reader.keysFor(rows.value(1).toString(), source), error))
            return false;
    }
    return true;
}

bool write(const QSqlDatabase &db, RowLocator id, const QString &name, const QString &sourceText, QString *error)
{
    QSqlQuery insert(db);
    insert.prepare(QString::fromLatin1(InsertSql));
    return insertKeys(insert, id, PinyinReader::shared().keysFor(name, sourceText), error);
}

QList<RowLocator> matching(const QSqlDatabase &db, Column column, const PinyinKey &key)
{
    QList<RowLocator> ids;
    sqlite3 *engine = StoreEngine::handle(db);
    if (key.isEmpty() || !engine)
        return ids;
    const char *sql = column == Column::Name ? "SELECT id, namepinyin, nameinitials FROM recipekeys ORDER BY id"
                                             : "SELECT id, sourcepinyin FROM recipekeys ORDER BY id";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(engine, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return ids;
    }
    auto view = [stmt](int i) {
        return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const bool found = column == Column::Name ? key.matchesName(view(1), view(2)) : key.matches(view(1));
        if (found)
            ids.append(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return ids;
}

} // namespace RecipeKeysTable
