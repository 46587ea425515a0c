// Amounts: scaling a recipe page must take time in proportion to its
// amounts (14,000 amounts no more than 12 times 1,400), and within 1.5
// times the plainest way to read the same lines; the week's shopping list
// of 28 dishes within 2 times the plainest sum of the same parsed lines.
#include "GeneratedRecipes.h"
#include "IngredientAmount.h"
#include "MergedShoppingList.h"
#include "ServingScale.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// A recipe page fragment of `amounts` ingredient lines, as the viewer
// shows a recipe's list: paragraphs, some with markup inside.
QString page(int amounts)
{
    static const QStringList lines = {"鸡胸肉 300克", "香菜 两三根", "面粉 1又1/4杯", "<b>生抽</b> 1勺",
                                      "葱 1根（1根切段，1根切末）", "盐 适量", "黄油 20g", "鸡蛋 2<i>个</i>"};
    QString html;
    for (int i = 0; i < amounts; ++i)
        html += QStringLiteral("<p>　　") + lines.at(i % lines.size()) + QStringLiteral("</p>\r\n");
    return html;
}

void BM_ScaleHtml(benchmark::State &state)
{
    const QString html = page(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ServingScale::scaleHtml(html, 2));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScaleHtml)->Arg(1400)->Arg(14000)->Unit(benchmark::kMillisecond);

// The floor: the page's text read the plainest way (tags dropped with one
// regular expression, each line read), nothing written.
void BM_ReadPageLines(benchmark::State &state)
{
    const QString html = page(int(state.range(0)));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (auto _ : state) {
        int read = 0;
        for (const QString &line : QString(html).remove(tag).split(QLatin1Char('\n')))
            read += int(ParseIngredientLine(line).size());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadPageLines)->Arg(1400)->Arg(14000)->Unit(benchmark::kMillisecond);

QList<GeneratedRecipes::Recipe> week()
{
    GeneratedRecipes generated;
    QList<GeneratedRecipes::Recipe> dishes;
    for (int i = 0; i < 28; ++i)
        dishes << generated.next(i);
    return dishes;
}

void BM_WeekShoppingList(benchmark::State &state)
{
    const QList<GeneratedRecipes::Recipe> dishes = week();
    for (auto _ : state) {
        Amounts::MergedShoppingList list;
        list.setUnitSystem(Amounts::UnitSystem::Market);
        for (int i = 0; i < dishes.size(); ++i)
            list.addDish(dishes[i].name, dishes[i].source, i % 2 ? 1.5 : 1);
        benchmark::DoNotOptimize(list.entries());
    }
}
BENCHMARK(BM_WeekShoppingList)->Unit(benchmark::kMicrosecond);

// The floor: the same lines read and summed by name and unit as written,
// with no unit joined, no section, no text written.
void BM_PlainSumOfParsedLines(benchmark::State &state)
{
    const QList<GeneratedRecipes::Recipe> dishes = week();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (auto _ : state) {
        QHash<QString, QHash<QString, double>> sums;
        for (int i = 0; i < dishes.size(); ++i) {
            for (const QString &line : dishes[i].source.split(lineBreak, Qt::SkipEmptyParts)) {
                for (const IngredientAmount &a : ParseIngredientLine(line))
                    sums[a.name][a.unit] += a.amount * (i % 2 ? 1.5 : 1);
            }
        }
        benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(BM_PlainSumOfParsedLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
