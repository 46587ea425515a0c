#include "ServerSearchGrams.h"

#include "SearchGrams.h"
#include "StoreEngine.h"
#include "StoreQuery.h"
#include "StringCryp.h"

#include <QSqlQuery>

#include <algorithm>

namespace ServerSearchGrams {

namespace {

// Rows a statement: large enough that a whole import takes a few round
// trips, small enough that the server holds one statement's arrays with
// ease (two bigint arrays of 12 bytes a value).
constexpr size_t RowsPerStatement = 50000;

bool exec(QSqlQuery &q, const char *sql, QString *error)
{
    if (q.exec(QString::fromLatin1(sql)))
        return true;
    if (error)
        *error = StoreQuery::failure(StoreQuery::Step::Exec, q);
    return false;
}

// Runs `sql` with the pairs as $1 and the ids as $2, a slice at a time.
bool inSlices(const QSqlDatabase &db, const char *sql, const Rows &rows, QString *error)
{
    for (size_t at = 0; at < rows.size(); at += RowsPerStatement) {
        const size_t count = std::min(RowsPerStatement, rows.size() - at);
        StoreEngine::ServerBigintArray grams{qsizetype(count)};
        StoreEngine::ServerBigintArray ids{qsizetype(count)};
        for (size_t r = at; r < at + count; ++r) {
            grams.append(rows[r].first);
            ids.append(rows[r].second);
        }
        QSqlError failure;
        if (!StoreEngine::execServer(db, sql, {grams.value(), ids.value()}, &failure)) {
            if (error)
                *error = StoreQuery::failure(StoreQuery::Step::Exec, failure);
            return false;
        }
    }
    return true;
}

} // namespace

bool exists(const QSqlDatabase &db)
{
    return StoreEngine::hasTable(db, QStringLiteral("searchgrams"));
}

bool fill(QSqlDatabase &database, QString *error, const std::function<bool(qint64 recipesDone)> &progress)
{
    QSqlQuery q(database);
    // Rows left from an earlier fill go first, so the table is rebuilt
    // whole whatever state it was in. Emptied rather than made anew: the
    // rights the server's owner gave other roles on it stay.
    if ((!exists(database)
         && !exec(q, "CREATE TABLE searchgrams (gram BIGINT NOT NULL, id BIGINT NOT NULL, PRIMARY KEY (gram, id))",
                  error))
        || !exec(q, "DELETE FROM searchgrams", error))
        return false;
    if (!StoreEngine::hasTable(database, QStringLiteral("cookbook")))
        return true;
    // The pinyin as stored, which the sound search reads.
    const char *sql = StoreEngine::hasTable(database, QStringLiteral("recipekeys"))
        ? "SELECT c.id, c.name, c.source, k.namepinyin, s.sourcepinyin FROM cookbook c "
          "LEFT JOIN recipekeys k ON k.id = c.id LEFT JOIN sourcekeys s ON s.id = c.id ORDER BY c.id"
        : "SELECT id, name, source, '', '' FROM cookbook ORDER BY id";
    SearchGrams::Writer writer(database);
    QByteArray buffer;
    qint64 done = 0;
    bool stored = true;
    QSqlError readFailure;
    const bool read = StoreEngine::scanServer(database, sql, {}, [&](const StoreEngine::ServerRow &row) {
        if (!stored)
            return;
        writer.add(StoreEngine::serverInteger(row[0]), QString::fromUtf8(row[1]),
                   StringCryp::UnscrambleInto(row[2], buffer), row[3], row[4]);
        // Stored a few thousand recipes at a time: memory stays small, and
        // a copy's progress bar moves every second or so.
        if (++done % 4096 == 0)
            stored = writer.flush(error) && (!progress || progress(done));
    }, &readFailure);
    if (!read) {
        if (error)
            *error = StoreQuery::failure(StoreQuery::Step::Exec, readFailure);
        return false;
    }
    // The server plans a search by what it knows of the table: told now,
    // rather than when it next looks on its own, after the first searches.
    return stored && writer.flush(error) && exec(q, "ANALYZE searchgrams", error);
}

bool store(const QSqlDatabase &db, const Rows &rows, QString *error)
{
    // Rows come for recipes new to the table (ids are never handed out
    // twice, and a fill empties it first), each pair once a recipe: the
    // check for a row already there would cost the server more than half
    // as much again as the insert.
    return inSlices(db, "INSERT INTO searchgrams (gram, id) SELECT * FROM unnest($1::bigint[], $2::bigint[])", rows,
                    error);
}

bool remove(const QSqlDatabase &db, const Rows &rows, QString *error)
{
    return inSlices(db,
                    "DELETE FROM searchgrams g USING unnest($1::bigint[], $2::bigint[]) AS d (gram, id) "
                    "WHERE g.gram = d.gram AND g.id = d.id",
                    rows, error);
}

} // namespace ServerSearchGrams
