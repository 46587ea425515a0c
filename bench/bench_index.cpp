// Opening the library and building the index (every group and key) must
// cost about the same on a small library and on a huge one; opening a key
// fills its recipes at little more than the cost of reading their names.
#include "DataAccess.h"
#include "IndexTree.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

QString g_sampleDir;
QString g_smallDir;
QString g_largeDir;

void makeLibrary(const QString &appDir, int count)
{
    TMainDataModule::CreateLibrary(appDir + "/data/cookbook.mdb");
    TMainDataModule store(appDir);
    store.OpenMDBExecute();
    store.beginChanges();
    const char *styles[] = {"川菜", "粤菜", "鲁菜", "苏菜", "浙菜", "湘菜", "闽菜", "徽菜"};
    const char *tastes[] = {"麻辣", "咸鲜", "酸甜", "清淡", "香辣"};
    const QByteArray source = StringCryp::ScrambleText(Gbk::encode(u"五花肉 500克\r\n葱 2根\r\n姜 3片\r\n冰糖 30克"));
    const QByteArray cooking = StringCryp::ScrambleText(Gbk::encode(QString(300, QChar(0x7092))));
    for (int i = 0; i < count; ++i) {
        CookbookRow row;
        row.name = QStringLiteral("菜谱%1").arg(i);
        row.style = QString::fromUtf8(styles[i % 8]);
        row.taste = QString::fromUtf8(tastes[i % 5]);
        row.ctype = QStringLiteral("炒");
        row.source = source;
        row.cooking = cooking;
        store.appendRecipe(row);
    }
    store.commitChanges();
}

void openAndIndex(benchmark::State &state, const QString &appDir)
{
    QTreeWidget tree;
    for (auto _ : state) {
        TMainDataModule store(appDir);
        store.OpenMDBExecute();
        IndexTree::LoadIndexTree(&tree, store, QStringLiteral("style"), QStringLiteral("taste"));
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}

void BM_OpenAndIndex_Sample(benchmark::State &state) { openAndIndex(state, g_sampleDir); }
// Generated libraries with the same groups and keys, so any difference
// comes from the table's size.
void BM_OpenAndIndex_1k(benchmark::State &state) { openAndIndex(state, g_smallDir); }
void BM_OpenAndIndex_100k(benchmark::State &state) { openAndIndex(state, g_largeDir); }

// The largest key of the 100,000-recipe library (every key holds 2,500),
// grouped as the index starts (cuisine, then taste):
// filling it, and giving its nodes back, as a user's click pays.
void BM_ExpandLargestKey_100k(benchmark::State &state)
{
    TMainDataModule store(g_largeDir);
    store.OpenMDBExecute();
    QTreeWidget tree;
    IndexTree::LoadIndexTree(&tree, store, QStringLiteral("style"), QStringLiteral("taste"));
    QTreeWidgetItem *key = tree.topLevelItem(0)->child(0);
    for (auto _ : state) {
        IndexTree::FillKeyNode(key);
        benchmark::DoNotOptimize(key->childCount());
        qDeleteAll(key->takeChildren());
        key->setData(0, IndexTree::FilledRole, false);
    }
    state.counters["recipes"] = 2500;
}

// Floor: the same rows' locators and names read straight from the engine.
void BM_ReadKeyNames_100k(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2((g_largeDir + "/data/cookbook.mdb").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, name FROM Cookbook WHERE style = ?1 AND taste = ?2 ORDER BY id", -1, &stmt,
                       nullptr);
    const QByteArray style = QStringLiteral("川菜").toUtf8();
    const QByteArray taste = QStringLiteral("麻辣").toUtf8();
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, style.constData(), style.size(), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, taste.constData(), taste.size(), SQLITE_STATIC);
        QList<std::pair<qint64, QString>> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.append({sqlite3_column_int64(stmt, 0),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                                           sqlite3_column_bytes(stmt, 1))});
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(rows.size());
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

BENCHMARK(BM_OpenAndIndex_Sample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandLargestKey_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadKeyNames_100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_sampleDir = QStringLiteral(KS_PROGRAM_DIR);
    QTemporaryDir small;
    g_smallDir = small.path();
    makeLibrary(g_smallDir, 1000);
    QTemporaryDir large;
    g_largeDir = large.path();
    makeLibrary(g_largeDir, 100000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
