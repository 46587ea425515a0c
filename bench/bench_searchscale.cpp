// A search must cost about the same on a library of 100,000 recipes as on
// one of 1,000 when it finds as many recipes in both, and not much more
// than one probe of the engine by key. Both libraries hold the same
// few-hit (3 recipes) and many-hit (200 recipes) names and ingredients
// among generated recipes.
#include "DataAccess.h"
#include "GeneratedRecipes.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int FewHits = 3;
constexpr int ManyHits = 200;

std::unique_ptr<TMainDataModule> g_small;
std::unique_ptr<TMainDataModule> g_large;
QString g_largePath;

void makeLibrary(const QString &appDir, int count)
{
    TMainDataModule::CreateLibrary(appDir + "/data/cookbook.mdb");
    TMainDataModule store(appDir);
    store.OpenMDBExecute();
    GeneratedRecipes recipes;
    store.beginChanges();
    for (int i = 0; i < count; ++i) {
        GeneratedRecipes::Recipe recipe = recipes.next(i);
        // Spread evenly over the table, the same number in either library.
        if (i % (count / FewHits) == 1) {
            recipe.name = QStringLiteral("葱油拌面") + QString::number(i);
            recipe.source += QStringLiteral("鲍鱼 2只\r\n");
        }
        if (i % (count / ManyHits) == 2) {
            recipe.name = QStringLiteral("腊味") + recipe.name;
            recipe.source += QStringLiteral("松茸 3朵\r\n");
        }
        const CookbookRow row = GeneratedRecipes::row(recipe);
        store.appendRecipe(row);
    }
    store.commitChanges();
}

enum class Field { Name, Source };

void search(benchmark::State &state, TMainDataModule &store, Field field, const QString &key)
{
    qsizetype found = 0;
    for (auto _ : state) {
        QList<TMainDataModule::SearchHit> hits;
        if (field == Field::Name)
            store.SearchCookBookName(key, hits);
        else
            store.SearchCookBookSource(key, hits);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(found);
}

#define SEARCH_PAIR(label, field, key)                                                                            \
    void BM_##label##_1k(benchmark::State &state) { search(state, *g_small, Field::field, QStringLiteral(key)); }   \
    void BM_##label##_100k(benchmark::State &state) { search(state, *g_large, Field::field, QStringLiteral(key)); } \
    BENCHMARK(BM_##label##_1k)->Unit(benchmark::kMicrosecond);                                                  \
    BENCHMARK(BM_##label##_100k)->Unit(benchmark::kMicrosecond);

SEARCH_PAIR(NameFew, Name, "葱油拌面")
SEARCH_PAIR(NameMany, Name, "腊味")
SEARCH_PAIR(SourceFew, Source, "鲍鱼")
SEARCH_PAIR(SourceMany, Source, "松茸")
SEARCH_PAIR(PinyinFew, Name, "congyoubanmian")
SEARCH_PAIR(PinyinMany, Name, "lawei")
// Ingredients typed as pinyin: the few-hit and many-hit ingredients above.
SEARCH_PAIR(SourcePinyinFew, Source, "baoyu")
SEARCH_PAIR(SourcePinyinMany, Source, "songrong")

// The floor: one prepared statement of the engine finding a recipe by its
// key and reading its name, at 100,000 recipes.
void BM_ProbeByKey_100k(benchmark::State &state)
{
    sqlite3 *engine = nullptr;
    sqlite3_open_v2(g_largePath.toUtf8().constData(), &engine, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(engine, "SELECT id, name FROM Cookbook WHERE id = ?", -1, &stmt, nullptr);
    std::mt19937 draw(3);
    for (auto _ : state) {
        sqlite3_bind_int64(stmt, 1, 1 + draw() % 100000);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(engine);
}
BENCHMARK(BM_ProbeByKey_100k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir small, large;
    makeLibrary(small.path(), 1000);
    makeLibrary(large.path(), 100000);
    g_largePath = large.path() + "/data/cookbook.mdb";
    g_small = std::make_unique<TMainDataModule>(small.path());
    g_small->OpenMDBExecute();
    g_large = std::make_unique<TMainDataModule>(large.path());
    g_large->OpenMDBExecute();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_small.reset();
    g_large.reset();
    return 0;
}
