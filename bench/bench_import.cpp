// Importing a package of 10,000 recipes, against the floor: the same rows
// inserted into an empty library with plain prepared statements in one
// transaction: the recipes into Cookbook, and the search pairs the import
// stores for them into searchgrams (worked out and put in key order before
// the clock starts, one row a statement of the engine's own). The import
// should stay within 1.5 times the floor.
#include "DataAccess.h"
#include "StoreEngine.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Each import and each floor run stores this many recipes. The import benchmark checks the
// library's count against it, and both benchmarks report it as items processed.
constexpr int kRecipes = 10000;

RecipeTable makePackage()
{
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    // Every row shares these texts; only the number in the name varies, from 红烧肉0 to 红烧肉9999.
    const QString source = QStringLiteral("五花肉 500克\r\n葱 2根\r\n姜 3片\r\n冰糖 30克\r\n老抽 1勺");
    const QString cooking = QString(300, QChar(0x7092)); // 炒
    for (int i = 0; i < kRecipes; ++i) {
        // name, source, cooking, tip, time, ctype, stype, taste, season, style, from
        t.appendRow({QStringLiteral("红烧肉%1").arg(i), source, cooking, QStringLiteral("小火慢炖。"),
                     QStringLiteral("1小时"), QStringLiteral("烧"), QStringLiteral("猪肉"), QStringLiteral("咸鲜"),
                     QStringLiteral("四季"), QStringLiteral("本帮菜"), QStringLiteral("上海")});
    }
    return t;
}

const RecipeTable &package()
{
    // The table is built once, on the first call, and shared by both benchmarks, so its 10,000
    // rows are never rebuilt inside a timing loop.
    static const RecipeTable t = makePackage();
    return t;
}

// A program folder with an empty library, made outside the timed part.
struct FreshLibrary
{
    // Declared before store, so the store is destroyed before the temporary directory that holds
    // its files is removed.
    QTemporaryDir dir;
    std::unique_ptr<TMainDataModule> store;

    FreshLibrary()
    {
        const QString appDir = dir.path() + QLatin1Char('/');
        TMainDataModule::CreateLibrary(appDir + "data/cookbook.mdb");
        store = std::make_unique<TMainDataModule>(appDir);
        store->OpenMDBExecute();
    }
};

void BM_AppendCurPackage(benchmark::State &state)
{
    for (auto _ : state) {
        // Building the fresh library and copying the package in are untimed; only
        // AppendCurPackageExecute runs on the clock.
        state.PauseTiming();
        auto lib = std::make_unique<FreshLibrary>();
        lib->store->PackageDataSet = package();
        lib->store->CurPackagePath = lib->dir.path() + "/packages/hongshao.cpk";
        lib->store->CurPackageInfo.Title = QStringLiteral("红烧大全");
        state.ResumeTiming();

        QString error;
        // A failed import marks the benchmark as errored with the import's own message, and the
        // loop ends at its next pass.
        if (!lib->store->AppendCurPackageExecute(&error))
            state.SkipWithError(error.toUtf8().constData());

        state.PauseTiming();
        // The count is checked while the clock is paused, so the query behind it adds nothing to
        // the import's time.
        if (lib->store->recipeCount() != kRecipes)
            state.SkipWithError("not every recipe was imported");
        lib.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecipes);
}

// The rows exactly as the import stores them.
struct StoredRow
{
    QString name;
    QByteArray source, cooking;
    QString style, ctype, time, taste, stype, season;
};

// The searchgrams rows, in key order, that importing the package into an
// empty library stores.
std::vector<std::pair<qint64, qint64>> importedGrams()
{
    // One untimed import into a throwaway library gives the floor exactly the search pairs the
    // import stores.
    FreshLibrary lib;
    lib.store->PackageDataSet = package();
    lib.store->CurPackagePath = lib.dir.path() + "/packages/hongshao.cpk";
    lib.store->CurPackageInfo.Title = QStringLiteral("红烧大全");
    // The result is not checked here; BM_InsertFloor's empty check catches an import that stored
    // no pairs.
    lib.store->AppendCurPackageExecute(nullptr);
    std::vector<std::pair<qint64, qint64>> grams;
    // A unique connection name keeps this connection apart from any connection the store holds
    // open.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(lib.dir.path() + "/data/cookbook.mdb");
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT gram, id FROM searchgrams ORDER BY gram, id"));
        while (q.next())
            grams.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    // Called only after the block has closed, once no QSqlDatabase or QSqlQuery still refers to
    // the connection.
    QSqlDatabase::removeDatabase(connection);
    return grams;
}

void BM_InsertFloor(benchmark::State &state)
{
    const std::vector<std::pair<qint64, qint64>> grams = importedGrams();
    if (grams.empty())
        state.SkipWithError("the import stored no search pairs");
    const RecipeTable &pkg = package();
    QList<StoredRow> rows;
    rows.reserve(kRecipes);
    for (int r = 0; r < pkg.rowCount(); ++r) {
        const QStringList v = pkg.row(r);
        // The table's columns follow makePackage's comment, so v[9] is style, v[5] ctype, v[4]
        // time, v[7] taste, v[6] stype and v[8] season, in StoredRow's order. Tip and from are
        // left out, and both texts are scrambled just as the import stores them.
        rows.append({v[0], StringCryp::ScrambleText(Gbk::encode(v[1])), StringCryp::ScrambleText(Gbk::encode(v[2])),
                     v[9], v[5], v[4], v[7], v[6], v[8]});
    }
    const QString package = QStringLiteral("hongshao.cpk");

    for (auto _ : state) {
        // Creating and opening the empty library stay off the clock, which starts just before the
        // transaction.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.path() + "/data/cookbook.mdb";
        TMainDataModule::CreateLibrary(path);
        const QString connection = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.open();
            state.ResumeTiming();

            // Both tables are written in this one transaction and committed once, so the floor
            // pays for a single commit.
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO Cookbook (name, source, cooking, style, ctype, time, taste, "
                                     "stype, season, package) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const StoredRow &row : rows) {
                q.bindValue(0, row.name);
                q.bindValue(1, row.source);
                q.bindValue(2, row.cooking);
                q.bindValue(3, row.style);
                q.bindValue(4, row.ctype);
                q.bindValue(5, row.time);
                q.bindValue(6, row.taste);
                q.bindValue(7, row.stype);
                q.bindValue(8, row.season);
                q.bindValue(9, package);
                if (!q.exec())
                    state.SkipWithError("insert refused");
            }
            // Ends the Qt statement's active state before the same connection is used directly
            // through the engine handle.
            q.finish();

            // The search pairs go through one engine statement, prepared once and stepped once per
            // pair.
            sqlite3 *engine = StoreEngine::handle(db);
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(engine, "INSERT INTO searchgrams (gram, id) VALUES (?, ?)", -1, &stmt, nullptr);
            for (const auto &[gram, id] : grams) {
                sqlite3_bind_int64(stmt, 1, gram);
                sqlite3_bind_int64(stmt, 2, id);
                if (sqlite3_step(stmt) != SQLITE_DONE)
                    state.SkipWithError("search pair refused");
                // Resetting lets the same statement be bound and stepped again for the next pair.
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
            db.commit();

            // Closing the database and removing the connection are left out of the timing.
            state.PauseTiming();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecipes);
}

} // namespace

// The floor is registered first, so it runs before the import.
BENCHMARK(BM_InsertFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendCurPackage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object has to exist before any benchmark, because the Qt SQL connections
    // need one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
