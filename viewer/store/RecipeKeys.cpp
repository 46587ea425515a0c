#include "RecipeKeys.h"

#include "PinyinKeys.h"
#include "SearchGrams.h"
#include "ServerSearch.h"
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
// No key is an empty text, never a null.
QString text(const QByteArray &ascii)
{
    return ascii.isEmpty() ? QStringLiteral("") : QString::fromLatin1(ascii);
}

// The two inserts of one recipe's keys.
struct KeyInserts
{
    QSqlQuery name;
    QSqlQuery source;

    explicit KeyInserts(const QSqlDatabase &db)
        : name(db)
        , source(db)
    {
        name.prepare(QStringLiteral("INSERT INTO recipekeys (id, namepinyin, nameinitials) VALUES (?, ?, ?) "
                                    "ON CONFLICT (id) DO UPDATE SET namepinyin = excluded.namepinyin, "
                                    "nameinitials = excluded.nameinitials"));
        source.prepare(QStringLiteral("INSERT INTO sourcekeys (id, sourcepinyin) VALUES (?, ?) "
                                      "ON CONFLICT (id) DO UPDATE SET sourcepinyin = excluded.sourcepinyin"));
    }

    bool insert(RowLocator id, const RecipeKeys &keys, QString *error)
    {
        name.bindValue(0, id);
        name.bindValue(1, text(keys.namePinyin));
        name.bindValue(2, text(keys.nameInitials));
        source.bindValue(0, id);
        source.bindValue(1, text(keys.sourcePinyin));
        return run(name, error) && run(source, error);
    }
};

bool exec(QSqlQuery &q, const char *sql, QString *error)
{
    if (q.exec(QString::fromLatin1(sql)))
        return true;
    if (error)
        *error = StoreQuery::errorText(q);
    return false;
}

} // namespace

namespace {

// The keys of every recipe of a local file, read and written through
// statements of the engine's own: a file of 100,000 recipes would spend
// more time wrapping values for Qt than working out their pinyin.
bool fillThroughEngine(sqlite3 *engine, PinyinReader &reader, QString *error)
{
    sqlite3_stmt *rows = nullptr;
    sqlite3_stmt *name = nullptr;
    sqlite3_stmt *source = nullptr;
    const auto finish = [&](bool ok) {
        if (!ok && error)
            *error = StoreQuery::failure(StoreQuery::Step::Exec, QString::fromUtf8(sqlite3_errmsg(engine)));
        sqlite3_finalize(rows);
        sqlite3_finalize(name);
        sqlite3_finalize(source);
        return ok;
    };
    if (sqlite3_prepare_v2(engine, "SELECT id, name, source FROM Cookbook ORDER BY id", -1, &rows, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(engine,
                              "INSERT INTO recipekeys (id, namepinyin, nameinitials) VALUES (?, ?, ?) "
                              "ON CONFLICT (id) DO UPDATE SET namepinyin = excluded.namepinyin, "
                              "nameinitials = excluded.nameinitials",
                              -1, &name, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(engine,
                              "INSERT INTO sourcekeys (id, sourcepinyin) VALUES (?, ?) "
                              "ON CONFLICT (id) DO UPDATE SET sourcepinyin = excluded.sourcepinyin",
                              -1, &source, nullptr)
            != SQLITE_OK)
        return finish(false);
    const auto bindText = [](sqlite3_stmt *stmt, int at, const QByteArray &ascii) {
        sqlite3_bind_text(stmt, at, ascii.constData(), int(ascii.size()), SQLITE_TRANSIENT);
    };
    QByteArray buffer;
    int step;
    while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(rows, 0);
        const QString recipeName = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, 1)),
                                                     sqlite3_column_bytes(rows, 1));
        const QByteArrayView scrambled(static_cast<const char *>(sqlite3_column_blob(rows, 2)),
                                       sqlite3_column_bytes(rows, 2));
        const RecipeKeys keys = reader.keysFor(recipeName, Gbk::decode(StringCryp::UnscrambleInto(scrambled, buffer)));
        sqlite3_bind_int64(name, 1, id);
        bindText(name, 2, keys.namePinyin);
        bindText(name, 3, keys.nameInitials);
        sqlite3_bind_int64(source, 1, id);
        bindText(source, 2, keys.sourcePinyin);
        if (sqlite3_step(name) != SQLITE_DONE || sqlite3_step(source) != SQLITE_DONE)
            return finish(false);
        sqlite3_reset(name);
        sqlite3_reset(source);
    }
    return finish(step == SQLITE_DONE);
}

} // namespace

bool exists(const QSqlDatabase &db)
{
    const QStringList tables = StoreEngine::tableNames(db);
    return tables.contains(QStringLiteral("recipekeys")) && tables.contains(QStringLiteral("sourcekeys"));
}

bool addTo(QSqlDatabase &database, QString *error)
{
    // The shared reader: what it learns here serves the searches after.
    return addTo(database, PinyinReader::shared(), error);
}

bool addTo(QSqlDatabase &database, PinyinReader &reader, QString *error)
{
    QSqlQuery q(database);
    // Safe to run again on a file that has the tables (a file taken back
    // to an older version number): rows are written over, not added.
    // No reference to Cookbook: a rebuild of that table must not take
    // these rows with it. Ids are never handed out twice, so a row left
    // behind could not attach to another recipe. The name keys have a
    // table of their own, apart from the long ingredient keys, so that a
    // name search reads little more than the names.
    const bool server = StoreEngine::isServer(database);
    if (!exec(q,
              server ? "CREATE TABLE IF NOT EXISTS recipekeys (id BIGINT PRIMARY KEY, namepinyin TEXT NOT NULL "
                       "DEFAULT '', nameinitials TEXT NOT NULL DEFAULT '')"
                     : "CREATE TABLE IF NOT EXISTS recipekeys (id INTEGER PRIMARY KEY, namepinyin TEXT NOT NULL "
                       "DEFAULT '', nameinitials TEXT NOT NULL DEFAULT '') STRICT",
              error)
        || !exec(q,
                 server ? "CREATE TABLE IF NOT EXISTS sourcekeys (id BIGINT PRIMARY KEY, sourcepinyin TEXT NOT NULL "
                          "DEFAULT '')"
                        : "CREATE TABLE IF NOT EXISTS sourcekeys (id INTEGER PRIMARY KEY, sourcepinyin TEXT NOT NULL "
                          "DEFAULT '') STRICT",
                 error))
        return false;
    // A file without a recipe table has nothing to fill.
    if (!StoreEngine::hasTable(database, QStringLiteral("cookbook")))
        return true;
    // The server deletes a removal's keys in one statement after it: a
    // reference per key row would cost a check for every key an import
    // writes.
    const bool deletesFollow = server
        ? exec(q,
               "CREATE OR REPLACE FUNCTION recipekeys_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "DELETE FROM recipekeys WHERE id IN (SELECT id FROM gone); "
               "DELETE FROM sourcekeys WHERE id IN (SELECT id FROM gone); RETURN NULL; END $$",
               error)
            && exec(q,
                    "CREATE TRIGGER recipekeys_delete AFTER DELETE ON cookbook REFERENCING OLD TABLE AS gone "
                    "FOR EACH STATEMENT EXECUTE FUNCTION recipekeys_delete()",
                    error)
        : exec(q,
               "CREATE TRIGGER IF NOT EXISTS recipekeys_delete AFTER DELETE ON Cookbook BEGIN "
               "DELETE FROM recipekeys WHERE id = OLD.id; DELETE FROM sourcekeys WHERE id = OLD.id; END",
               error);
    if (!deletesFollow)
        return false;

    if (StoreEngine::handle(database))
        return fillThroughEngine(StoreEngine::handle(database), reader, error);
    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT id, name, source FROM Cookbook ORDER BY id"))) {
        if (error)
            *error = StoreQuery::errorText(rows);
        return false;
    }
    KeyInserts inserts(database);
    while (rows.next()) {
        const QString source = Gbk::decode(StringCryp::UnscrambleText(rows.value(2).toByteArray()));
        if (!inserts.insert(rows.value(0).toLongLong(), reader.keysFor(rows.value(1).toString(), source), error))
            return false;
    }
    return true;
}

struct Writer::Inserts : KeyInserts
{
    using KeyInserts::KeyInserts;
};

Writer::Writer(const QSqlDatabase &db)
    : m_inserts(std::make_unique<Inserts>(db))
{
}

Writer::~Writer() = default;

bool Writer::write(RowLocator id, const QString &name, const QString &sourceText, QString *error)
{
    return m_inserts->insert(id, PinyinReader::shared().keysFor(name, sourceText), error);
}

bool Writer::write(RowLocator id, const RecipeKeys &keys, QString *error)
{
    return m_inserts->insert(id, keys, error);
}

bool write(const QSqlDatabase &db, RowLocator id, const QString &name, const QString &sourceText, QString *error)
{
    return Writer(db).write(id, name, sourceText, error);
}

namespace {

QByteArrayView text(sqlite3_stmt *stmt, int column)
{
    return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
}

// The recipes among those the probe names whose name (or ingredient
// text) the key matches, in id order; nothing when the engine failed.
std::optional<QList<RowLocator>> matchingAmong(sqlite3 *engine, Column column, const PinyinKey &key,
                                               const SearchGrams::SoundProbe &probe, const QSqlDatabase &db)
{
    const std::optional<std::vector<qint64>> candidates = SearchGrams::candidates(db, probe);
    if (!candidates)
        return std::nullopt;
    sqlite3_stmt *stmt = nullptr;
    const char *sql = column == Column::Name ? "SELECT namepinyin, nameinitials FROM recipekeys WHERE id = ?"
                                             : "SELECT sourcepinyin FROM sourcekeys WHERE id = ?";
    if (sqlite3_prepare_v2(engine, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    QList<RowLocator> ids;
    bool failed = false;
    for (const qint64 id : *candidates) {
        sqlite3_bind_int64(stmt, 1, id);
        const int step = sqlite3_step(stmt);
        const bool found = step == SQLITE_ROW
            && (column == Column::Name ? key.matchesName(text(stmt, 0), text(stmt, 1)) : key.matches(text(stmt, 0)));
        if (found)
            ids.append(id);
        failed = failed || (step != SQLITE_ROW && step != SQLITE_DONE);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (failed)
        return std::nullopt;
    return ids;
}

} // namespace

QList<RowLocator> matching(const QSqlDatabase &db, Column column, const PinyinKey &key, bool narrowed)
{
    QList<RowLocator> ids;
    if (key.isEmpty())
        return ids;
    sqlite3 *engine = StoreEngine::handle(db);
    if (!engine)
        return ServerSearch::matchingBySound(db, column, key, narrowed);
    const char *plain = column == Column::Name ? "SELECT id, namepinyin, nameinitials FROM recipekeys"
                                               : "SELECT id, sourcepinyin FROM sourcekeys";
    if (narrowed) {
        const SearchGrams::SoundProbe probe = SearchGrams::probeSound(
            key.letters(), column == Column::Name ? SearchGrams::Spelled::Name : SearchGrams::Spelled::Source);
        if (!probe.isEmpty()) {
            const std::optional<QList<RowLocator>> found = matchingAmong(engine, column, key, probe, db);
            if (found)
                return *found;
        }
    }
    const QByteArray sql = QByteArray(plain) + " ORDER BY id";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return ids;
    }
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        const bool found = column == Column::Name ? key.matchesName(text(stmt, 1), text(stmt, 2))
                                                  : key.matches(text(stmt, 1));
        if (found)
            ids.append(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return ids;
}

} // namespace RecipeKeysTable
