// Opening the week's window reads only the week it shows: a plan of twelve
// weeks opens as fast as a plan of the shown week alone (the floor), the
// same dishes on screen in both.
#include "DataAccess.h"
#include "PlanCell.h"
#include "WeekMenuWin.h"
#include "WeekPeople.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString g_oneWeek;
QString g_twelveWeeks;

// Three dishes for every meal of every day of `weeks` weeks, the shown
// week among them.
void makeLibrary(const QString &appDir, int weeks)
{
    TMainDataModule::CreateLibrary(appDir + "/data/cookbook.mdb");
    TMainDataModule store(appDir);
    store.OpenMDBExecute();
    store.beginChanges();
    QList<RowLocator> recipes;
    for (int i = 0; i < 500; ++i) {
        CookbookRow row;
        row.name = QStringLiteral("菜谱%1").arg(i);
        recipes.append(store.appendRecipe(row).value_or(NoLocator));
    }
    // The later weeks lie before and after the shown one.
    const QDate first = WeekPeople::mondayOf(QDate::currentDate()).addDays(-7 * (weeks / 2));
    int n = 0;
    for (int day = 0; day < 7 * weeks; ++day) {
        for (int meal = 0; meal < PlanDish::MealCount; ++meal) {
            for (int dish = 0; dish < 3; ++dish)
                store.addPlanDish(first.addDays(day), meal, recipes[n++ % recipes.size()], 1);
        }
    }
    store.commitChanges();
}

void openWindow(benchmark::State &state, const QString &appDir)
{
    TMainDataModule store(appDir);
    store.OpenMDBExecute();
    int shown = 0;
    for (auto _ : state) {
        WeekMenuWin win(&store);
        win.show();
        QApplication::processEvents();
        shown = win.cell(0, 0)->count();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["dishes_in_first_cell"] = shown;
}

void BM_OpenWeekMenu_OneWeek(benchmark::State &state) { openWindow(state, g_oneWeek); }
void BM_OpenWeekMenu_TwelveWeeks(benchmark::State &state) { openWindow(state, g_twelveWeeks); }
BENCHMARK(BM_OpenWeekMenu_OneWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWeekMenu_TwelveWeeks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir one;
    g_oneWeek = one.path();
    makeLibrary(g_oneWeek, 1);
    QTemporaryDir twelve;
    g_twelveWeeks = twelve.path();
    makeLibrary(g_twelveWeeks, 12);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
