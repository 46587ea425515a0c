// The library on a PostgreSQL server on this machine against the local
// file, 20,000 recipes each: opening with the index, name and ingredient
// searches, and a 10,000-recipe import. Each server figure's floor is the
// same work on the local file in the same run; opening has a second floor,
// the same connection and statements done with libpq alone. Also shows how
// long a change takes to reach another client (no floor: its goal is two
// seconds), on this machine and through a home network of a 10 ms round
// trip, and the longest the other client's thread is held meanwhile.
//
// Needs KS_BENCH_PGSERVER, a libpq connection string to a database of a
// server where this user may create databases; bench/ratios.sh starts a
// throwaway server for it.
#include "DataAccess.h"
#include "GeneratedRecipes.h"
#include "LibraryCopy.h"
#include "ServerLibrary.h"
#include "serverproxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int RecipeCount = 20000;
constexpr int ImportCount = 10000;

QString g_maintenance; // the connection string given
QString g_database;    // the database made for this run
QString g_appDir;
std::unique_ptr<QTemporaryDir> g_dir;

QString serverLibrary()
{
    return g_maintenance + QStringLiteral(" dbname=") + g_database;
}

bool onMaintenance(const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("maintenance"));
        db.setConnectOptions(g_maintenance);
        ok = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maintenance"));
    return ok;
}

// The same library as bench_search's, smaller: six to twelve ingredient
// lines of common ingredients, a rare one in one recipe of a thousand.
void makeLocalLibrary()
{
    const QStringList styles = {"川菜", "粤菜", "鲁菜", "苏菜", "浙菜", "湘菜", "闽菜", "徽菜"};
    const QStringList tastes = {"麻辣", "咸鲜", "酸甜", "清淡", "香辣"};
    TMainDataModule::CreateLibrary(g_appDir + "data/cookbook.mdb");
    TMainDataModule store(g_appDir);
    store.OpenMDBExecute();
    GeneratedRecipes recipes;
    store.beginChanges();
    for (int i = 0; i < RecipeCount; ++i) {
        GeneratedRecipes::Recipe recipe = recipes.next(i);
        if (i % 1000 == 500)
            recipe.source += QStringLiteral("鲍鱼 2只\r\n");
        CookbookRow row = GeneratedRecipes::row(recipe);
        row.style = styles[recipes.random()() % styles.size()];
        row.taste = tastes[recipes.random()() % tastes.size()];
        row.ctype = QStringLiteral("炒");
        store.appendRecipe(row);
    }
    store.commitChanges();
}

std::unique_ptr<TMainDataModule> openStore(bool server)
{
    auto store = std::make_unique<TMainDataModule>(g_appDir);
    if (server)
        store->setServer(serverLibrary());
    store->OpenMDBExecute();
    return store;
}

// Opening the library and reading the index's groups and keys, as the
// window does at start (cuisine, then taste).
void openAndIndex(benchmark::State &state, bool server)
{
    for (auto _ : state) {
        const auto store = openStore(server);
        benchmark::DoNotOptimize(store->indexKeys(QStringLiteral("style"), QStringLiteral("taste")).size());
    }
}
// What a connection to the server costs by itself, for reading the two
// figures above.
void BM_ConnectOnly_Server(benchmark::State &state)
{
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("connect"));
            db.setConnectOptions(serverLibrary());
            benchmark::DoNotOptimize(db.open());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("connect"));
    }
}

void BM_OpenAndIndex_Local(benchmark::State &state) { openAndIndex(state, false); }
void BM_OpenAndIndex_Server(benchmark::State &state) { openAndIndex(state, true); }

// The floor of opening a server library: the store's connection (the
// same options) and the statements it sends of its own at open, each
// once, through libpq alone, every value read where libpq holds it. What
// Qt's driver sends by itself as it connects is not part of it.
void BM_OpenAndIndex_PlainLibpq(benchmark::State &state)
{
    const QByteArray options = ServerLibrary::connectOptions(serverLibrary()).toUtf8();
    // As the store words them (ServerLibrary::look(), the version, the
    // subscription to changes, the index of cuisine and taste).
    const char *const statements[] = {
        "SELECT set_config('statement_timeout', '30000', false), "
        "(SELECT string_agg(c.relname, ' ') FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
        "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')), "
        "coalesce((SELECT has_table_privilege(c.oid, 'INSERT') FROM pg_catalog.pg_class c "
        "WHERE c.oid = to_regclass('cookbook')), true) AND current_setting('transaction_read_only') = 'off'",
        "SELECT max(version) FROM libraryversion",
        "LISTEN kitchenshelf_changes",
        "SELECT style, taste, min(id) AS firstrow FROM Cookbook GROUP BY style, taste ORDER BY firstrow",
    };
    for (auto _ : state) {
        PGconn *connection = PQconnectdb(options.constData());
        if (PQstatus(connection) != CONNECTION_OK)
            state.SkipWithError(PQerrorMessage(connection));
        qsizetype bytes = 0;
        for (const char *sql : statements) {
            PGresult *result = PQexec(connection, sql);
            for (int r = 0, rows = PQntuples(result); r < rows; ++r) {
                for (int c = 0, columns = PQnfields(result); c < columns; ++c)
                    bytes += qstrlen(PQgetvalue(result, r, c));
            }
            PQclear(result);
        }
        benchmark::DoNotOptimize(bytes);
        PQfinish(connection);
    }
}

// A name search and an ingredient search, each with few hits, as one
// query of the search panel.
void search(benchmark::State &state, bool server)
{
    const auto store = openStore(server);
    for (auto _ : state) {
        QList<TMainDataModule::SearchHit> hits;
        store->SearchCookBookName(QStringLiteral("干煸鸭腿"), hits);
        store->SearchCookBookSource(QStringLiteral("鲍鱼"), hits);
        benchmark::DoNotOptimize(hits.size());
    }
}
void BM_Search_Local(benchmark::State &state) { search(state, false); }
void BM_Search_Server(benchmark::State &state) { search(state, true); }

RecipeTable makePackage()
{
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    const QString source = QStringLiteral("五花肉 500克\r\n葱 2根\r\n姜 3片\r\n冰糖 30克\r\n老抽 1勺");
    const QString cooking = QString(300, QChar(0x7092));
    for (int i = 0; i < ImportCount; ++i) {
        t.appendRow({QStringLiteral("红烧肉%1").arg(i), source, cooking, QStringLiteral("小火慢炖。"),
                     QStringLiteral("1小时"), QStringLiteral("烧"), QStringLiteral("猪肉"), QStringLiteral("咸鲜"),
                     QStringLiteral("四季"), QStringLiteral("本帮菜"), QStringLiteral("上海")});
    }
    return t;
}

// Importing a 10,000-recipe package into the 20,000-recipe library; the
// package is removed again outside the timed part.
void import(benchmark::State &state, bool server)
{
    const RecipeTable package = makePackage();
    const auto store = openStore(server);
    store->CurPackagePath = g_appDir + "packages/big.cpk";
    store->CurPackageInfo.Title = QStringLiteral("大包");
    store->PackageDataSet = package;
    for (auto _ : state) {
        QString error;
        if (!store->AppendCurPackageExecute(&error))
            state.SkipWithError(error.toUtf8().constData());
        state.PauseTiming();
        RowLocator row = NoLocator;
        store->SearchPackageInfo(store->CurPackagePath, &row);
        store->DeletePackageExecute(row);
        for (const ThemeRow &theme : store->themes())
            store->deleteTheme(theme.locator);
        state.ResumeTiming();
    }
}
void BM_Import_Local(benchmark::State &state) { import(state, false); }
void BM_Import_Server(benchmark::State &state) { import(state, true); }

// From one client's change to the other client's window being told.
void BM_ChangeSeenByAnotherClient(benchmark::State &state)
{
    const auto writer = openStore(true);
    const auto reader = openStore(true);
    for (auto _ : state) {
        QEventLoop wait;
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        const auto heard = QObject::connect(reader.get(), &TMainDataModule::changedElsewhere, &wait, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        const auto theme = writer->appendTheme(QStringLiteral("周末"));
        wait.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QObject::disconnect(heard);
        if (theme)
            writer->deleteTheme(*theme);
        // The removal's own announcement is not part of the next round.
        QEventLoop settle;
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
    }
}

// A 50-recipe package imported on one machine, seen on another through a
// proxy of ours on loopback that holds every packet 5 ms each way (a 10 ms
// round trip, home Wi-Fi): from the import's return (committed and
// announced) to the other store handing the recipes to its window. The
// other store's thread ticks every millisecond meanwhile; "blocked_ms" is
// the longest it went without a tick, the removal's arrival included
// ("removal_s"). "round_trip_ms" is one plain statement through the proxy.
void BM_ChangeSeenThroughSlowNetwork(benchmark::State &state)
{
    char *failure = nullptr;
    PQconninfoOption *given = PQconninfoParse(g_maintenance.toUtf8().constData(), &failure);
    int port = 5432;
    for (PQconninfoOption *o = given; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, "port") == 0 && o->val)
            port = QByteArray(o->val).toInt();
    }
    PQconninfoFree(given);
    PQfreemem(failure);
    ServerProxy proxy(port, 5);
    auto reader = std::make_unique<TMainDataModule>(g_appDir);
    reader->setServer(proxy.connection(g_database));
    QString error;
    if (!reader->OpenMDBExecute(&error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    RecipeTable package(RecipeTable::recipeFields());
    package.open();
    for (int i = 0; i < 50; ++i)
        package.appendRow({QStringLiteral("家常豆腐%1").arg(i), QStringLiteral("豆腐 1块\r\n青椒 1个"), QStringLiteral("煎。"),
                           QString(), QStringLiteral("20分钟"), QStringLiteral("烧"), QStringLiteral("豆制品"),
                           QStringLiteral("咸鲜"), QStringLiteral("四季"), QStringLiteral("家常菜"), QString()});

    // The writer works in a thread of its own, as another machine would.
    const auto onWriter = [](std::function<void(TMainDataModule &)> work) {
        std::unique_ptr<QThread> thread(QThread::create([work = std::move(work)] {
            TMainDataModule writer(g_appDir);
            writer.setServer(serverLibrary());
            writer.OpenMDBExecute();
            work(writer);
        }));
        thread->start();
        return thread;
    };
    QElapsedTimer clock;
    clock.start();
    // Gaps count while a change comes in, not while this thread waits for
    // the writer on purpose.
    bool measuring = false;
    qint64 longestGap = 0;
    qint64 lastTick = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start(1);
    const auto waitFor = [&](QEventLoop &loop) {
        lastTick = clock.nsecsElapsed();
        measuring = true;
        loop.exec();
        measuring = false;
    };
    double slowestRemoval = 0;
    double slowestArrival = 0;
    QString writerError;
    for (auto _ : state) {
        std::atomic<qint64> committed{0};
        QEventLoop arrived;
        QTimer::singleShot(10000, &arrived, &QEventLoop::quit);
        qint64 arrival = 0;
        const auto heard = QObject::connect(reader.get(), &TMainDataModule::recipesAddedElsewhere, &arrived, [&] {
            arrival = clock.nsecsElapsed();
            arrived.quit();
        });
        const auto writer = onWriter([&](TMainDataModule &store) {
            store.CurPackagePath = g_appDir + "packages/tofu.cpk";
            store.CurPackageInfo.Title = QStringLiteral("豆腐");
            store.PackageDataSet = package;
            if (!store.AppendCurPackageExecute(&writerError))
                writerError = QStringLiteral("import: ") + writerError;
            committed = clock.nsecsElapsed();
        });
        waitFor(arrived);
        QObject::disconnect(heard);
        writer->wait();
        // The rows may come in before the writer's call has returned.
        const double seen = arrival == 0 ? 10.0 : double(std::max<qint64>(0, arrival - committed)) / 1e9;
        state.SetIterationTime(seen);
        slowestArrival = std::max(slowestArrival, seen);

        QEventLoop gone;
        QTimer::singleShot(10000, &gone, &QEventLoop::quit);
        qint64 removal = 0;
        const auto heardGone = QObject::connect(reader.get(), &TMainDataModule::recipesRemovedElsewhere, &gone, [&] {
            removal = clock.nsecsElapsed();
            gone.quit();
        });
        const auto remover = onWriter([&](TMainDataModule &store) {
            RowLocator row = NoLocator;
            store.CurPackagePath = g_appDir + "packages/tofu.cpk";
            store.SearchPackageInfo(store.CurPackagePath, &row);
            if (!store.DeletePackageExecute(row, &writerError))
                writerError = QStringLiteral("removal: ") + writerError;
            for (const ThemeRow &theme : store.themes())
                store.deleteTheme(theme.locator);
            committed = clock.nsecsElapsed();
        });
        waitFor(gone);
        QObject::disconnect(heardGone);
        remover->wait();
        if (!writerError.isEmpty()) {
            state.SkipWithError(writerError.toUtf8().constData());
            break;
        }
        slowestRemoval = std::max(slowestRemoval,
                                  removal == 0 ? 10.0 : double(std::max<qint64>(0, removal - committed)) / 1e9);
    }
    state.counters["blocked_ms"] = double(longestGap) / 1e6;
    state.counters["seen_s"] = slowestArrival;
    state.counters["removal_s"] = slowestRemoval;
    // One plain statement through the proxy, for scale.
    PGconn *plain = PQconnectdb(proxy.connection(g_database).toUtf8().constData());
    QElapsedTimer trip;
    trip.start();
    PQclear(PQexec(plain, "SELECT 1"));
    state.counters["round_trip_ms"] = double(trip.nsecsElapsed()) / 1e6;
    PQfinish(plain);
}

BENCHMARK(BM_ConnectOnly_Server)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_Local)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_Server)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_PlainLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Local)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Server)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_Local)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Import_Server)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ChangeSeenByAnotherClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ChangeSeenThroughSlowNetwork)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_maintenance = qEnvironmentVariable("KS_BENCH_PGSERVER");
    if (g_maintenance.isEmpty()) {
        std::fprintf(stderr, "bench_server: KS_BENCH_PGSERVER is not set (bench/ratios.sh starts a server)\n");
        return 0;
    }
    g_dir = std::make_unique<QTemporaryDir>();
    g_appDir = g_dir->path() + QLatin1Char('/');
    g_database = QStringLiteral("bench") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!onMaintenance(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(g_database))) {
        std::fprintf(stderr, "bench_server: cannot create a database on the server\n");
        return 1;
    }
    makeLocalLibrary();
    QString error;
    if (LibraryCopy::copyToServer(g_appDir, serverLibrary(), {}, &error) != LibraryCopy::Outcome::Copied) {
        std::fprintf(stderr, "bench_server: %s\n", error.toUtf8().constData());
        onMaintenance(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(g_database));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QSqlDatabase::removeDatabase(QString());
    onMaintenance(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(g_database));
    return 0;
}
