// Opening the library and building the index must cost the same on a
// small library and on a huge one: only the first rows are read.
#include "DataAccess.h"
#include "IndexTree.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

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
// A generated library just past the index limit: the same index as the
// 100,000-recipe one, so any difference would come from the table's size.
void BM_OpenAndIndex_1k(benchmark::State &state) { openAndIndex(state, g_smallDir); }
void BM_OpenAndIndex_100k(benchmark::State &state) { openAndIndex(state, g_largeDir); }

BENCHMARK(BM_OpenAndIndex_Sample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndIndex_100k)->Unit(benchmark::kMillisecond);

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
