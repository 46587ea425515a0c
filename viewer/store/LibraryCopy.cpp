#include "LibraryCopy.h"

#include "DataAccess.h"
#include "LongWork.h"
#include "ServerLibrary.h"
#include "ServerSearchGrams.h"
#include "StoreEngine.h"
#include "StoreQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace LibraryCopy {

namespace {

struct CopiedTable
{
    const char *name;
    const char *columns; // the first is the id
};

// In an order that puts every recipe before the keys that refer to it.
const CopiedTable kTables[] = {
    {"cookbook", "id, name, source, cooking, style, ctype, time, taste, stype, season, package"},
    {"packageinfo", "id, title, intro, filename, inputtime, arthor, contentdigest"},
    {"sourcelist", "id, name"},
    {"themes", "id, name, themelist"},
    {"style", "id, title, cssfile, backcolor"},
    {"datemenu", "id, menudate, dishes"},
    {"recipekeys", "id, namepinyin, nameinitials"},
    {"sourcekeys", "id, sourcepinyin"},
};

// Tables with an identity of their own: the next id goes past the
// copied ones.
const char *const kIdentityTables[] = {"cookbook", "packageinfo", "sourcelist", "themes", "style", "datemenu"};

// A connection of its own for the copy, closed and removed on every path.
class Connection
{
public:
    explicit Connection(const QString &driver)
        : m_name(QStringLiteral("copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

qint64 count(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    // Table names come from the fixed list above.
    return q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

Outcome copyToServer(const QString &appDir, const QString &server, const Progress &progress, QString *error)
{
    auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return Outcome::Failed;
    };

    // Both libraries opened by the store first: the file is taken to this
    // version, the server database gets its tables.
    QString openError;
    {
        TMainDataModule local(appDir);
        QString missing;
        local.showMessage = [&missing](const QString &message) { missing = message; };
        if (!local.OpenMDBExecute(&openError))
            return failed(openError);
        if (!missing.isEmpty())
            return failed(missing);
        TMainDataModule shared(appDir);
        shared.setServer(server);
        if (!shared.OpenMDBExecute(&openError))
            return failed(openError);
        if (!shared.isWritable())
            return failed(QStringLiteral("这个共享菜谱库只允许查看"));
    }

    // The copy runs on a server connection of its own in a thread of its
    // own: the window stays alive on a slow network, and a cancel stops
    // even a statement in flight. The file is read in that thread too.
    bool notEmpty = false;
    openError.clear();
    const LongWork::Outcome outcome = LongWork::onServer(
        server,
        [&](QSqlDatabase &target, LongWork::Control &control, QString *reason) {
            const auto fail = [reason](const QString &why) {
                if (reason)
                    *reason = why;
                return false;
            };
            Connection from(QStringLiteral("QSQLITE"));
            from.db().setDatabaseName(TMainDataModule(appDir).databasePath());
            from.db().setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!from.db().open())
                return fail(StoreQuery::failure(StoreQuery::Step::Open, from.db().lastError()));

            const QStringList sourceTables = StoreEngine::tableNames(from.db());
            const QStringList targetTables = StoreEngine::tableNames(target);
            qint64 total = 0;
            for (const CopiedTable &t : kTables) {
                const QString name = QString::fromLatin1(t.name);
                if (targetTables.contains(name) && count(target, name) > 0) {
                    notEmpty = true;
                    return fail(QStringLiteral("共享菜谱库里已经有内容了。本机的菜谱库只能复制到一个空的共享菜谱库。"));
                }
                if (sourceTables.contains(name, Qt::CaseInsensitive))
                    total += count(from.db(), name);
            }
            // The search pairs are built recipe by recipe.
            const bool withPairs = targetTables.contains(QStringLiteral("searchgrams"));
            const qint64 recipes = sourceTables.contains(QStringLiteral("cookbook"), Qt::CaseInsensitive)
                ? count(from.db(), QStringLiteral("cookbook"))
                : 0;
            if (withPairs)
                total += recipes;

            QSqlQuery run(target);
            // A client that starts on the library meanwhile sees it empty or whole.
            if (!run.exec(QStringLiteral("BEGIN")) || !run.exec(QStringLiteral("SET LOCAL statement_timeout = 0")))
                return fail(StoreQuery::failure(StoreQuery::Step::Exec, run));
            const auto rollback = [&target] {
                if (!StoreEngine::connectionBroken(target))
                    QSqlQuery(target).exec(QStringLiteral("ROLLBACK"));
                return false;
            };

            qint64 done = 0;
            for (const CopiedTable &t : kTables) {
                const QString name = QString::fromLatin1(t.name);
                if (!sourceTables.contains(name, Qt::CaseInsensitive) || !targetTables.contains(name))
                    continue;
                const QString columns = QString::fromLatin1(t.columns);
                const int width = columns.count(QLatin1Char(',')) + 1;
                QSqlQuery read(from.db());
                read.setForwardOnly(true);
                if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(columns, name))) {
                    fail(StoreQuery::failure(StoreQuery::Step::Exec, read));
                    return rollback();
                }
                QStringList marks;
                for (int c = 0; c < width; ++c)
                    marks << QStringLiteral("?");
                QSqlQuery write(target);
                write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, columns, marks.join(QLatin1Char(','))));
                while (read.next()) {
                    for (int c = 0; c < width; ++c)
                        write.bindValue(c, read.value(c));
                    if (!StoreQuery::run(write, reason))
                        return rollback();
                    ++done;
                    if (done % 100 == 0 && !control.proceed(done, total))
                        return rollback();
                }
            }
            // The search pairs are built from the recipes just copied rather
            // than read from the file: the server takes the same inserts
            // either way, working the pairs out costs about what reading
            // their rows (some sixty a recipe) would, and the table then
            // holds exactly what the copied recipes hold, whatever state the
            // file's table was in.
            if (withPairs) {
                const qint64 before = done;
                QString gramsError;
                const bool filled = ServerSearchGrams::fill(target, &gramsError, [&](qint64 indexed) {
                    done = before + indexed;
                    return control.proceed(done, total);
                });
                if (!filled) {
                    fail(gramsError);
                    return rollback();
                }
                done = before + recipes;
            }
            for (const char *table : kIdentityTables) {
                if (!run.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), max(id)) FROM %1")
                                  .arg(QLatin1String(table)))) {
                    fail(StoreQuery::failure(StoreQuery::Step::Exec, run));
                    return rollback();
                }
            }
            if (!control.proceed(done, total) || !control.mayCommit())
                return rollback();
            QSqlQuery announce(target);
            announce.prepare(QStringLiteral("SELECT pg_notify(?, 'all')"));
            announce.addBindValue(ServerLibrary::changeChannel());
            announce.exec();
            if (!run.exec(QStringLiteral("COMMIT"))) {
                fail(StoreQuery::failure(StoreQuery::Step::Commit, run));
                return rollback();
            }
            return true;
        },
        progress, &openError);
    switch (outcome) {
    case LongWork::Outcome::Done:
        return Outcome::Copied;
    case LongWork::Outcome::Cancelled:
        return Outcome::Cancelled;
    case LongWork::Outcome::Failed:
        break;
    }
    if (error)
        *error = openError;
    return notEmpty ? Outcome::ServerNotEmpty : Outcome::Failed;
}

} // namespace LibraryCopy
