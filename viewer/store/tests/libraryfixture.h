#pragma once

#include "DataAccess.h"
#include "StringCryp.h"
#include "serverfixture.h"
#include "gbktext.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// Where a test library lives: the local file or a database on the test
// server. The store's tests run on both through the same fixture.
enum class Engine { Local, Server };

inline std::string engineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Local ? "Local" : "Server";
}

// A program folder in a temporary directory with an empty library: the
// file in it, or an empty database on the test server that the store gives
// its tables when it opens it.
struct TempLibrary
{
    QTemporaryDir dir;
    std::optional<ServerDatabase> server;
    std::unique_ptr<TMainDataModule> store;

    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    explicit TempLibrary(bool create = true)
    {
        if (create) {
            QString error;
            EXPECT_TRUE(TMainDataModule::CreateLibrary(appDir() + "data/cookbook.mdb", &error)) << error.toStdString();
        }
        store = newStore();
    }

    explicit TempLibrary(Engine engine)
        : TempLibrary(engine == Engine::Local)
    {
        if (engine == Engine::Server) {
            server.emplace();
            store->setServer(server->connection());
        }
    }

    bool onServer() const { return server.has_value(); }

    // Another store on the same library, as a second viewer would open it.
    std::unique_ptr<TMainDataModule> newStore() const
    {
        auto other = std::make_unique<TMainDataModule>(appDir());
        if (server)
            other->setServer(server->connection());
        return other;
    }

    // Runs statements on the library through a connection of its own;
    // answers the first column of the last statement's first row.
    QVariant sql(const QStringList &statements) const;

    void open()
    {
        QString error;
        ASSERT_TRUE(store->OpenMDBExecute(&error)) << error.toStdString();
    }

    RowLocator add(const QString &name, const QString &style = {}, const QString &taste = {},
                   const QString &source = {}, const QString &cooking = {}, const QString &ctype = {})
    {
        CookbookRow row;
        row.name = name;
        row.style = style;
        row.taste = taste;
        row.ctype = ctype;
        row.source = StringCryp::ScrambleText(Gbk::encode(source));
        row.cooking = StringCryp::ScrambleText(Gbk::encode(cooking));
        QString error;
        const auto locator = store->appendRecipe(row, &error);
        EXPECT_TRUE(locator.has_value()) << error.toStdString();
        return locator.value_or(NoLocator);
    }
};

// Runs statements on a library file through a connection of its own, as
// another program (or an older version) would; answers the first column
// of the last statement's first row.
inline QVariant onLibraryFile(const QString &appDir, const QStringList &statements)
{
    QVariant last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(appDir + "data/cookbook.mdb");
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements) {
            EXPECT_TRUE(q.exec(s)) << s.toStdString();
            last = q.next() ? q.value(0) : QVariant();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    return last;
}

inline QVariant TempLibrary::sql(const QStringList &statements) const
{
    return server ? server->exec(statements) : onLibraryFile(appDir(), statements);
}

// What importing or removing a package writes, as one comparable list:
// the rows of each table it touches (where the library has the table),
// the package files recorded and the theme titles.
inline QStringList libraryContents(const TempLibrary &lib)
{
    QStringList contents;
    for (const char *table : {"cookbook", "packageinfo", "themes", "recipekeys", "sourcekeys", "searchgrams"}) {
        const QString exists = lib.onServer()
            ? QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = '%1'")
            : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = '%1'");
        if (lib.sql({exists.arg(QLatin1String(table))}).toInt() > 0) {
            contents << QStringLiteral("%1 %2").arg(QLatin1String(table))
                            .arg(lib.sql({QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))}).toInt());
        }
    }
    for (const PackageInfoRow &info : lib.store->packageInfos())
        contents << QStringLiteral("package ") + info.filename;
    for (const ThemeRow &theme : lib.store->themes())
        contents << QStringLiteral("theme ") + theme.name;
    return contents;
}

// A test suite run once on each engine: TEST_P(Suite, Name) with a
// TempLibrary lib(GetParam()).
class EngineTest : public testing::TestWithParam<Engine>
{
};

#define KS_ON_BOTH_ENGINES(Suite)                                                                                    \
    class Suite : public EngineTest                                                                                  \
    {                                                                                                                \
    };                                                                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::Values(Engine::Local, Engine::Server), engineName)

// The names of search hits, in their order.
inline QStringList hitNames(const QList<TMainDataModule::SearchHit> &hits)
{
    QStringList out;
    for (const auto &h : hits)
        out << h.name;
    return out;
}
