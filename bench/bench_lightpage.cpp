// What a click on a recipe costs in the light page view: the recipe read
// from the store, its page built, parsed, laid out and drawn as the view
// shows it (800 x 600), against the store read of the same recipe alone.

#include "DataAccess.h"
#include "LightPage.h"
#include "ShowCookBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString g_appDir;
std::unique_ptr<TMainDataModule> g_store;
QList<RowLocator> g_locators;

void BM_StoreReadRecipe(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        std::optional<CookbookRow> row = g_store->recipe(g_locators[i++ % g_locators.size()]);
        benchmark::DoNotOptimize(row);
    }
}

void BM_ShowRecipeLightPage(benchmark::State &state)
{
    const QString css = g_appDir + QStringLiteral("/style/softgreen.css");
    LightPage page(g_appDir);
    QImage screen(800, 600, QImage::Format_RGB32);
    qsizetype i = 0;
    for (auto _ : state) {
        const std::optional<CookbookRow> row = g_store->recipe(g_locators[i++ % g_locators.size()]);
        page.setHtml(BuildRecipePage(*row, false, css, g_appDir));
        page.layout(screen.width(), screen.height());
        screen.fill(page.backgroundColor());
        QPainter painter(&screen);
        page.draw(&painter, screen.rect());
    }
}

BENCHMARK(BM_StoreReadRecipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowRecipeLightPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A copy of the shipped library and styles: opening a library may
    // bring its schema up to date.
    QTemporaryDir dir;
    g_appDir = dir.path();
    const QDir shipped(QStringLiteral(KS_PROGRAM_DIR));
    QDir().mkpath(g_appDir + "/data");
    QDir().mkpath(g_appDir + "/style");
    QFile::copy(shipped.filePath("data/cookbook.mdb"), g_appDir + "/data/cookbook.mdb");
    QFile::copy(shipped.filePath("style/softgreen.css"), g_appDir + "/style/softgreen.css");
    g_store = std::make_unique<TMainDataModule>(g_appDir);
    if (!g_store->OpenMDBExecute())
        return 1;
    for (const IndexRow &row : g_store->indexRows("style", "ctype", 100))
        g_locators << row.locator;
    if (g_locators.isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_store.reset();
    return 0;
}
