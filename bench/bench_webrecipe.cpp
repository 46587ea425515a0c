// Reading the recipes of a saved web page must take time in proportion to
// the page, however its markup is broken. Each iteration reads 10 MB of
// pages of one shape: a hundred different pages of 100 KB, ten of 1 MB or
// one of 10 MB, so the three sizes of a shape take the same time when the
// work is linear, and no size gains from finding its page in the cache.
// The floor decodes the same bytes and counts their '<'.
#include "HtmlTagCleaner.h"
#include "TextImport.h"
#include "WebRecipe.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr qsizetype BytesPerIteration = 10 * 1000 * 1000;

enum Shape { Closed, UnclosedLi, NestedDiv, ManyLt };

const WebRecipe::CategoryValues &categories()
{
    static const WebRecipe::CategoryValues values = {
        {"川菜", "家常菜", "其它"}, {"猪肉", "蔬菜", "其它"}, {"炒", "烧", "其它"},
        {"麻辣", "酸甜", "其它"}, {"四季", "无关"},           {"10分钟", "30分钟", "其它"},
    };
    return values;
}

// One recipe as a site marks it up, its ingredients and steps with or
// without their end tags.
QString recipeItem(int number, bool closeItems)
{
    const QString end = closeItems ? QStringLiteral("</li>") : QString();
    QString item = QStringLiteral("<div itemscope itemtype=\"http://schema.org/Recipe\">\n"
                                  "<h1 itemprop=\"name\">家常菜第%1道</h1>\n"
                                  "<meta itemprop=\"totalTime\" content=\"PT30M\">\n<ul class=\"ingredients\">\n")
                       .arg(number);
    for (int i = 1; i <= 12; ++i)
        item += QStringLiteral("<li itemprop=\"recipeIngredient\">用料%1 %2克%3\n").arg(i).arg(i * 10).arg(end);
    item += QStringLiteral("</ul>\n<ol>\n");
    for (int i = 1; i <= 5; ++i)
        item += QStringLiteral("<li itemprop=\"recipeInstructions\"><p>第%1步：锅中放油，下料翻炒，"
                               "加盐调味，小火焖五分钟。%2\n")
                    .arg(i)
                    .arg(end);
    item += QStringLiteral("</ol>\n<p itemprop=\"description\">酸辣爽口，下饭好菜。</p>\n</div>\n"
                           "<div class=\"comments\"><!-- 评论 --><p>网友：照着做了，很好吃！<p>网友：少放点盐。</div>\n");
    return item;
}

// Page `index` of a set: its recipes numbered from index * 100000.
QString pageOf(Shape shape, qsizetype bytes, int index)
{
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>菜谱</title>"
                                  "<style>li { margin: 0 }</style></head><body>\n");
    const auto utf8Size = [](const QString &s) { return s.toUtf8().size(); };
    qsizetype size = utf8Size(page);
    switch (shape) {
    case Closed:
    case UnclosedLi:
        for (int n = index * 100000 + 1; size < bytes; ++n) {
            const QString item = recipeItem(n, shape == Closed);
            size += utf8Size(item);
            page += item;
        }
        break;
    case NestedDiv: {
        page += QStringLiteral("<div itemscope itemtype=\"http://schema.org/Recipe\"><h1 itemprop=\"name\">千层饼%1</h1>\n")
                    .arg(index);
        const QString layer = QStringLiteral("<div itemprop=\"recipeInstructions\">擀开，抹油，叠起。\n");
        const qsizetype layerSize = utf8Size(layer);
        int layers = 0;
        for (; size < bytes; ++layers) {
            page += layer;
            size += layerSize;
        }
        page += QStringLiteral("</div>").repeated(layers + 1);
        break;
    }
    case ManyLt: {
        page += recipeItem(index, true);
        size = utf8Size(page);
        const QString text = QStringLiteral("辣度 < 3，价格 <5元，温度<<高 ");
        const qsizetype textSize = utf8Size(text);
        while (size < bytes) {
            page += text;
            size += textSize;
        }
        page += u'>';
        break;
    }
    }
    page += QStringLiteral("</body></html>\n");
    return page;
}

// The pages of one iteration: 10 MB in pages of `kilobytes`.
const QList<QByteArray> &pageSet(Shape shape, qsizetype kilobytes)
{
    static std::map<std::pair<int, qsizetype>, QList<QByteArray>> sets;
    QList<QByteArray> &set = sets[{int(shape), kilobytes}];
    if (set.isEmpty()) {
        const qsizetype count = qMax<qsizetype>(1, BytesPerIteration / (kilobytes * 1000));
        for (int i = 0; i < count; ++i)
            set << pageOf(shape, kilobytes * 1000, i).toUtf8();
    }
    return set;
}

qsizetype totalSize(const QList<QByteArray> &pages)
{
    qsizetype bytes = 0;
    for (const QByteArray &page : pages)
        bytes += page.size();
    return bytes;
}

// All a caller pays for a page's bytes: decoding, the walk, the cards.
void readPages(benchmark::State &state, Shape shape)
{
    const QList<QByteArray> &pages = pageSet(shape, state.range(0));
    const HtmlTagCleaner::CleanerTables tables;
    qsizetype cards = 0;
    for (auto _ : state) {
        for (const QByteArray &bytes : pages) {
            const WebRecipe::PageRecipes found =
                WebRecipe::readPage(TextImport::decodeFileText(bytes), QString(), tables, categories());
            cards += found.cards.size();
            benchmark::DoNotOptimize(found);
        }
    }
    state.counters["cards_per_page"] = double(cards) / double(pages.size() * state.iterations());
    state.SetBytesProcessed(state.iterations() * totalSize(pages));
}

void BM_WebPage_Closed(benchmark::State &state) { readPages(state, Closed); }
void BM_WebPage_UnclosedLi(benchmark::State &state) { readPages(state, UnclosedLi); }
void BM_WebPage_NestedDiv(benchmark::State &state) { readPages(state, NestedDiv); }
void BM_WebPage_ManyLt(benchmark::State &state) { readPages(state, ManyLt); }

// The floor: decoding the same bytes and counting their '<'.
void BM_ReadBytes(benchmark::State &state)
{
    const QList<QByteArray> &pages = pageSet(UnclosedLi, state.range(0));
    for (auto _ : state) {
        for (const QByteArray &bytes : pages) {
            const QString text = TextImport::decodeFileText(bytes);
            benchmark::DoNotOptimize(text.count(u'<'));
        }
    }
    state.SetBytesProcessed(state.iterations() * totalSize(pages));
}

} // namespace

BENCHMARK(BM_ReadBytes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPage_Closed)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPage_UnclosedLi)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPage_NestedDiv)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPage_ManyLt)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
