// Recipe search on a library of 100,000 recipes, next to the cost of
// merely reading the columns a search has to look at: a search may not
// cost much more than that read. The floor the goals use is
// BM_ReadNameAndSource_Engine, the engine's own read, which is how the
// searches read; BM_ReadNameAndSource shows what Qt's driver would add.
#include "DataAccess.h"
#include "GeneratedRecipes.h"
#include "PinyinKeys.h"
#include "SearchGrams.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int RecipeCount = 100000;

std::unique_ptr<TMainDataModule> g_store;
QString g_databasePath;
// The program folder the schema-step benchmark opens a file from before
// the recipes' pinyin in, again and again.
QString g_olderAppDir;

void makeLibrary(const QString &appDir)
{
    QString error;
    TMainDataModule::CreateLibrary(appDir + "/data/cookbook.mdb", &error);
    TMainDataModule store(appDir);
    store.OpenMDBExecute();
    GeneratedRecipes recipes;
    store.beginChanges();
    for (int i = 0; i < RecipeCount; ++i) {
        GeneratedRecipes::Recipe recipe = recipes.next(i);
        // The rare ingredient: in one recipe of a thousand.
        if (i % 1000 == 500)
            recipe.source += QStringLiteral("鲍鱼 2只\r\n");
        CookbookRow row = GeneratedRecipes::row(recipe);
        row.taste = QStringLiteral("麻辣");
        row.ctype = QStringLiteral("炒");
        store.appendRecipe(row);
    }
    store.commitChanges();
}

// The floors: every row's name and ingredient bytes read, nothing done
// with them; once through Qt's query, once through the engine itself.
void BM_ReadNameAndSource(benchmark::State &state)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("floor"));
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT name, source FROM Cookbook"));
        qsizetype bytes = 0;
        while (q.next())
            bytes += q.value(0).toString().size() + q.value(1).toByteArray().size();
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ReadNameAndSource_Engine(benchmark::State &state)
{
    sqlite3 *engine = nullptr;
    sqlite3_open_v2(g_databasePath.toUtf8().constData(), &engine, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(engine, "SELECT name, source FROM Cookbook", -1, &stmt, nullptr);
        qsizetype bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char *name = sqlite3_column_text(stmt, 0);
            const void *source = sqlite3_column_blob(stmt, 1);
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(source);
            bytes += sqlite3_column_bytes(stmt, 0) + sqlite3_column_bytes(stmt, 1);
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(engine);
}

void searchName(benchmark::State &state, const QString &key)
{
    qsizetype found = 0;
    for (auto _ : state) {
        QList<TMainDataModule::SearchHit> hits;
        g_store->SearchCookBookName(key, hits);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(found);
}

void searchSource(benchmark::State &state, const QString &key)
{
    qsizetype found = 0;
    for (auto _ : state) {
        QList<TMainDataModule::SearchHit> hits;
        g_store->SearchCookBookSource(key, hits);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(found);
}

void BM_SearchCookBookName_Rare(benchmark::State &state) { searchName(state, QStringLiteral("干煸鸭腿")); }
void BM_SearchCookBookName_Common(benchmark::State &state) { searchName(state, QStringLiteral("肉")); }
// By sound: the same dish as the rare name search, typed as pinyin and as
// initials; its floor is that search.
void BM_SearchCookBookName_Pinyin(benchmark::State &state) { searchName(state, QStringLiteral("ganbianyatui")); }
void BM_SearchCookBookName_Initials(benchmark::State &state) { searchName(state, QStringLiteral("gbyt")); }
void BM_SearchCookBookSource_Rare(benchmark::State &state) { searchSource(state, QStringLiteral("鲍鱼")); }
void BM_SearchCookBookSource_Common(benchmark::State &state) { searchSource(state, QStringLiteral("姜")); }

// The random page against showing recipes whose locators are known, drawn
// beforehand from the same spread of rows: both move the store to a row
// (reading it whole, from wherever in the file it lies); the random page
// also draws the row, and must not read the table to do so.
void BM_ShowKnownRecipe(benchmark::State &state)
{
    std::mt19937 draw(5);
    // As many rows as the run visits, so that neither side gains from rows
    // already in the engine's cache.
    std::vector<RowLocator> known(RecipeCount);
    for (RowLocator &row : known)
        row = 1 + RowLocator(draw() % RecipeCount);
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_store->moveTo(known[next++ % known.size()]));
}

void BM_RandomPage(benchmark::State &state)
{
    QRandomGenerator random(11);
    for (auto _ : state)
        benchmark::DoNotOptimize(g_store->moveToRandom(random));
}

BENCHMARK(BM_ShowKnownRecipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadNameAndSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNameAndSource_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCookBookName_Rare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCookBookName_Common)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCookBookName_Pinyin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCookBookName_Initials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCookBookSource_Rare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCookBookSource_Common)->Unit(benchmark::kMillisecond);

// A file from before the recipes' pinyin (no keys, no pairs), which both
// benchmarks below copy before each round, outside the clock.
QString g_olderFile;
// The pairs the steps store for it, in key order.
std::vector<std::pair<qint64, qint64>> g_stepGrams;

// Puts the file from before the pinyin in the program folder `appDir`.
void placeOlderFile(const QString &appDir)
{
    const QString path = appDir + "/data/cookbook.mdb";
    QFile::remove(path);
    QFile::copy(g_olderFile, path);
}

bool exec(sqlite3 *engine, const char *sql)
{
    return sqlite3_exec(engine, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The floor of opening a file from before the pinyin tables, which fills
// the recipes' pinyin and then their pairs (SearchGrams.h): the same
// columns read by the engine and both worked out once, the pinyin by a
// reader that has not met any character yet, as the step's reader has
// not; the keys stored as they come, and the same pair rows as the steps
// store, put in key order beforehand, one row a statement; one
// transaction, through the engine's own prepared statements.
void BM_ReadComputeAndStoreKeys(benchmark::State &state)
{
    QTemporaryDir appDir;
    QDir().mkpath(appDir.path() + "/data");
    const QByteArray path = (appDir.path() + "/data/cookbook.mdb").toUtf8();
    if (g_stepGrams.empty())
        state.SkipWithError("the steps stored no pairs");
    for (auto _ : state) {
        state.PauseTiming();
        placeOlderFile(appDir.path());
        state.ResumeTiming();
        sqlite3 *engine = nullptr;
        sqlite3_open_v2(path.constData(), &engine, SQLITE_OPEN_READWRITE, nullptr);
        const bool made = exec(engine, "BEGIN")
            && exec(engine, "CREATE TABLE recipekeys (id INTEGER PRIMARY KEY, namepinyin TEXT NOT NULL DEFAULT '', "
                            "nameinitials TEXT NOT NULL DEFAULT '') STRICT")
            && exec(engine, "CREATE TABLE sourcekeys (id INTEGER PRIMARY KEY, sourcepinyin TEXT NOT NULL "
                            "DEFAULT '') STRICT")
            && exec(engine, "CREATE TABLE searchgrams (gram INTEGER NOT NULL, id INTEGER NOT NULL, "
                            "PRIMARY KEY (gram, id)) WITHOUT ROWID");
        if (!made)
            state.SkipWithError("tables not made");
        PinyinReader reader;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_stmt *nameKeys = nullptr;
        sqlite3_stmt *sourceKeys = nullptr;
        sqlite3_prepare_v2(engine, "SELECT id, name, source FROM Cookbook", -1, &stmt, nullptr);
        sqlite3_prepare_v2(engine, "INSERT INTO recipekeys (id, namepinyin, nameinitials) VALUES (?, ?, ?)", -1,
                           &nameKeys, nullptr);
        sqlite3_prepare_v2(engine, "INSERT INTO sourcekeys (id, sourcepinyin) VALUES (?, ?)", -1, &sourceKeys,
                           nullptr);
        qsizetype letters = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(stmt, 0);
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                                                   sqlite3_column_bytes(stmt, 1));
            const QByteArray scrambled(static_cast<const char *>(sqlite3_column_blob(stmt, 2)),
                                       sqlite3_column_bytes(stmt, 2));
            const QByteArray source = StringCryp::UnscrambleText(scrambled);
            const RecipeKeys keys = reader.keysFor(name, Gbk::decode(source));
            letters += qsizetype(SearchGrams::ofName(name).size() + SearchGrams::ofSource(source).size()
                                 + SearchGrams::ofSound(keys.namePinyin).size()
                                 + SearchGrams::ofSound(keys.sourcePinyin, SearchGrams::Spelled::Source).size());
            sqlite3_bind_int64(nameKeys, 1, id);
            sqlite3_bind_text(nameKeys, 2, keys.namePinyin.constData(), int(keys.namePinyin.size()), SQLITE_STATIC);
            sqlite3_bind_text(nameKeys, 3, keys.nameInitials.constData(), int(keys.nameInitials.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(sourceKeys, 1, id);
            sqlite3_bind_text(sourceKeys, 2, keys.sourcePinyin.constData(), int(keys.sourcePinyin.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(nameKeys) != SQLITE_DONE || sqlite3_step(sourceKeys) != SQLITE_DONE)
                state.SkipWithError("keys refused");
            sqlite3_reset(nameKeys);
            sqlite3_reset(sourceKeys);
        }
        sqlite3_finalize(stmt);
        sqlite3_finalize(nameKeys);
        sqlite3_finalize(sourceKeys);
        sqlite3_stmt *pair = nullptr;
        sqlite3_prepare_v2(engine, "INSERT INTO searchgrams (gram, id) VALUES (?, ?)", -1, &pair, nullptr);
        for (const auto &[gram, id] : g_stepGrams) {
            sqlite3_bind_int64(pair, 1, gram);
            sqlite3_bind_int64(pair, 2, id);
            if (sqlite3_step(pair) != SQLITE_DONE)
                state.SkipWithError("pair refused");
            sqlite3_reset(pair);
        }
        sqlite3_finalize(pair);
        if (!exec(engine, "COMMIT"))
            state.SkipWithError("not committed");
        sqlite3_close(engine);
        benchmark::DoNotOptimize(letters);
    }
    state.counters["pairs_per_recipe"] = double(g_stepGrams.size()) / RecipeCount;
}

// Opening a library of the version before the pinyin: the steps read every
// recipe, work out its pinyin and its pairs and store them. Putting the
// older file in place is not timed.
void BM_SchemaStepRecipeKeys(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        placeOlderFile(g_olderAppDir);
        state.ResumeTiming();
        {
            TMainDataModule store(g_olderAppDir);
            store.OpenMDBExecute();
            if (store.schemaVersion() != TMainDataModule::SchemaVersion)
                state.SkipWithError("the file was not brought forward");
        }
    }
    // What the rows add to the file.
    const QString path = g_olderAppDir + "/data/cookbook.mdb";
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["older_file_MB"] = double(QFileInfo(g_olderFile).size()) / 1e6;
}

BENCHMARK(BM_ReadComputeAndStoreKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SchemaStepRecipeKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    makeLibrary(dir.path());
    g_databasePath = dir.path() + "/data/cookbook.mdb";
    QTemporaryDir olderDir;
    g_olderAppDir = olderDir.path();
    QDir().mkpath(g_olderAppDir + "/data");
    g_olderFile = g_olderAppDir + "/older.mdb";
    QFile::copy(g_databasePath, g_olderFile);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(g_olderFile);
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT gram, id FROM searchgrams ORDER BY gram, id"));
        while (q.next())
            g_stepGrams.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
        q.finish();
        // The version before the pinyin tables, as such a file is: none
        // of the tables of the later versions, no space left from them.
        for (const char *statement : {"DROP TRIGGER recipekeys_delete", "DROP TABLE recipekeys",
                                      "DROP TABLE sourcekeys", "DROP TABLE searchgrams", "PRAGMA user_version = 3",
                                      "VACUUM"})
            q.exec(QString::fromLatin1(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    {
        // ICU compiles its rules the first time a process asks for them;
        // no caller pays that twice, so neither benchmark does.
        UErrorCode status = U_ZERO_ERROR;
        delete icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"),
                                                   UTRANS_FORWARD, status);
    }
    g_store = std::make_unique<TMainDataModule>(dir.path());
    g_store->OpenMDBExecute();
    {
        QSqlDatabase floor = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        floor.setDatabaseName(g_databasePath);
        floor.open();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_store.reset();
    QSqlDatabase::database(QStringLiteral("floor"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return 0;
}
