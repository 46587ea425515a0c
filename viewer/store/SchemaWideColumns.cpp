#include "SchemaWideColumns.h"

#include "StoreEngine.h"
#include "StoreQuery.h"

#include <QSqlQuery>
#include <QVariant>

namespace SchemaSteps {

bool widenRecipeColumns(QSqlDatabase &database, QString *error)
{
    QSqlQuery q(database);
    auto exec = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        if (error)
            *error = StoreQuery::errorText(q);
        return false;
    };

    // A file without the recipe table has nothing to widen.
    if (!StoreEngine::hasTable(database, QStringLiteral("cookbook")))
        return true;

    // The server changes a check in place.
    if (StoreEngine::isServer(database)) {
        return exec(QStringLiteral("ALTER TABLE cookbook DROP CONSTRAINT name, "
                                   "ADD CONSTRAINT name CHECK (length(name) <= 60), DROP CONSTRAINT time, "
                                   "ADD CONSTRAINT time CHECK (length(time) <= 10)"));
    }

    // SQLite cannot change a CHECK in place: copy into a table of the new
    // shape and put it in the old one's place. Dropping the old table drops
    // its counter too, so the counter is carried over by hand; otherwise a
    // new recipe could take the id of one deleted earlier, and a tree node
    // or history entry still holding that id would find the wrong recipe.
    if (!exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Cookbook' COLLATE NOCASE")))
        return false;
    const QVariant counter = q.next() ? q.value(0) : QVariant();
    q.finish();

    const QString steps[] = {
        QStringLiteral(R"(CREATE TABLE Cookbook_wide (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            name TEXT DEFAULT '' CONSTRAINT name CHECK (length(name) <= 60),
            source BLOB,
            cooking BLOB,
            style TEXT DEFAULT '' CONSTRAINT style CHECK (length(style) <= 10),
            ctype TEXT DEFAULT '' CONSTRAINT ctype CHECK (length(ctype) <= 10),
            time TEXT DEFAULT '' CONSTRAINT time CHECK (length(time) <= 10),
            taste TEXT DEFAULT '' CONSTRAINT taste CHECK (length(taste) <= 10),
            stype TEXT DEFAULT '' CONSTRAINT stype CHECK (length(stype) <= 10),
            season TEXT DEFAULT '' CONSTRAINT season CHECK (length(season) <= 10),
            package TEXT DEFAULT '' CONSTRAINT package CHECK (length(package) <= 255)
        ) STRICT)"),
        QStringLiteral("INSERT INTO Cookbook_wide (id, name, source, cooking, style, ctype, time, taste, "
                       "stype, season, package) SELECT id, name, source, cooking, style, ctype, time, "
                       "taste, stype, season, package FROM Cookbook"),
        QStringLiteral("DROP TABLE Cookbook"),
        QStringLiteral("ALTER TABLE Cookbook_wide RENAME TO Cookbook"),
    };
    for (const QString &sql : steps) {
        if (!exec(sql))
            return false;
    }
    if (counter.isValid()) {
        q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'Cookbook'"));
        q.addBindValue(counter);
        if (!StoreQuery::run(q, error))
            return false;
        // Nothing to update when the table was empty: the copy left no counter.
        if (q.numRowsAffected() == 0) {
            q.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Cookbook', ?)"));
            q.addBindValue(counter);
            if (!StoreQuery::run(q, error))
                return false;
        }
    }
    return true;
}

} // namespace SchemaSteps
