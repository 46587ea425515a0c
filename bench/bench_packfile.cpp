// Package files against zlib alone on the same bytes: writing should cost
// little more than level-9 deflate, reading a small multiple of inflate.

#include "packdatafile.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

namespace {

// The count of recipes generated and also the row count that BM_ReadPackageFile requires back from
// each read.
constexpr int RecipeCount = 10000;

// Picks one entry by taking the generator's output modulo the list size; the list must not be
// empty, since a size of zero would divide by zero.
QString pick(std::mt19937 &rng, const QStringList &list)
{
    return list[int(rng() % quint32(list.size()))];
}

// Recipes made of real kitchen words in varying order, so the text
// compresses like a real package and not like one record repeated.
RecipeTable makeRecipes()
{
    const QStringList flavours = {"鱼香", "宫保", "红烧", "清炒", "干煸", "糖醋", "蒜蓉", "酱爆",
                                  "香辣", "葱油", "椒盐", "水煮", "回锅", "麻婆", "番茄", "黑椒"};
    const QStringList mains = {"肉丝", "鸡丁", "排骨", "豆腐", "茄子", "土豆丝", "牛柳", "虾仁",
                               "西兰花", "四季豆", "鱼片", "里脊", "鸡翅", "包菜", "木耳", "蘑菇"};
    const QStringList units = {"克", "个", "根", "勺", "片", "瓣", "小把", "毫升"};
    const QStringList aromatics = {"葱", "姜", "蒜", "干辣椒", "花椒", "香菜", "八角", "桂皮"};
    const QStringList seasonings = {"生抽", "老抽", "料酒", "白糖", "香醋", "盐", "淀粉", "蚝油",
                                    "郫县豆瓣酱", "胡椒粉", "鸡精", "香油"};
    const QStringList actions = {"切成细丝", "切块后焯水", "用盐和淀粉抓匀腌十分钟", "冲洗干净沥干水分",
                                 "大火快炒至断生", "小火慢炖", "下锅煸炒出香味", "调成碗汁备用",
                                 "倒入碗汁翻炒均匀", "出锅前淋少许香油", "转中火焖五分钟", "加盖焖至入味"};
    // The empty last entry leaves some recipes with no tip at all.
    const QStringList tips = {"火候要大，动作要快。", "肉丝先上浆，口感更嫩。", "碗汁提前调好，出锅不慌。",
                              "蔬菜焯水时加几滴油，颜色更鲜亮。", "豆瓣酱要小火炒出红油。", ""};
    const QStringList times = {"10分钟", "15分钟", "20分钟", "30分钟", "45分钟", "1小时"};
    const QStringList ctypes = {"炒", "爆", "熘", "烧", "炖", "焖", "蒸", "煮", "炸", "煎"};
    const QStringList stypes = {"猪肉", "牛肉", "禽肉", "蛋类", "水产", "蔬菜", "豆制品", "菌菇"};
    const QStringList tastes = {"麻辣", "香辣", "咸鲜", "酸甜", "清淡", "鲜香", "酱香", "酸辣"};
    const QStringList seasons = {"春季", "夏季", "秋季", "冬季", "四季"};
    const QStringList styles = {"川菜", "粤菜", "鲁菜", "苏菜", "浙菜", "湘菜", "家常菜"};
    const QStringList origins = {"四川", "广东", "山东", "江苏", "浙江", "湖南", "北京", "家传"};

    // A fixed seed means every run builds the same ten thousand recipes, so timings from different
    // runs describe the same bytes.
    std::mt19937 rng(7);
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    for (int i = 0; i < RecipeCount; ++i) {
        const QString main = pick(rng, mains);
        // rng() % 400 runs from 0 to 399, so the main ingredient weighs 100 to 499 grams.
        QStringList source{main + QStringLiteral(" %1克").arg(100 + rng() % 400)};
        // Three to eight further ingredients alternate by k, aromatics on even k and seasonings on
        // odd k; with n = 5 that is aromatic, seasoning, aromatic, seasoning, aromatic.
        for (int k = 0, n = 3 + int(rng() % 6); k < n; ++k) {
            const QStringList &from = k % 2 ? seasonings : aromatics;
            source.append(pick(rng, from) + QStringLiteral(" %1").arg(1 + rng() % 30) + pick(rng, units));
        }
        QStringList steps;
        // Four to eight steps, numbered from 1, each joining two actions on two picked
        // ingredients.
        for (int k = 0, n = 4 + int(rng() % 5); k < n; ++k)
            steps.append(QStringLiteral("%1. ").arg(k + 1) + pick(rng, mains) + pick(rng, actions) + "，"
                         + pick(rng, aromatics) + pick(rng, actions) + "。");
        // Eleven values per row: the name is a flavour prefixed to the main ingredient, the
        // ingredient and step lists are joined with CRLF, and the remaining columns are single
        // picks.
        t.appendRow({pick(rng, flavours) + main, source.join("\r\n"), steps.join("\r\n"), pick(rng, tips),
                     pick(rng, times), pick(rng, ctypes), pick(rng, stypes), pick(rng, tastes),
                     pick(rng, seasons), pick(rng, styles), pick(rng, origins)});
    }
    return t;
}

struct Fixture
{
    // Writes the package once, loads its decompressed contents into data, then deflates those
    // bytes at level 9 into packed, giving the zlib-only benchmarks the same input as the package
    // ones.
    Fixture()
    {
        info.Version = QStringLiteral("1.1");
        info.Language = QStringLiteral("中文1.1");
        info.Title = QStringLiteral("一万道家常菜");
        info.Author = QStringLiteral("厨房书架");
        info.Intro = QStringLiteral("性能测试用的菜谱包。\r\n一万道菜。");
        recipes = makeRecipes();
        path = dir.filePath(QStringLiteral("bench.cpk"));
        WritePackageFile(info, path, recipes, info.Version);
        LoadPackageData(path, &data);
        // compressBound is zlib's worst-case output size, so compress2 cannot run out of room; the
        // buffer is then cut to the size it reports.
        packed.resize(qsizetype(compressBound(uLong(data.size()))));
        uLongf size = uLongf(packed.size());
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
        packed.truncate(qsizetype(size));
    }

    QTemporaryDir dir;
    QString path;
    TPackageInfo info;
    RecipeTable recipes;
    QByteArray data;   // decompressed package
    QByteArray packed; // the same, deflated by zlib alone
};

// The function-local static is built on the first call, which each benchmark makes before its
// timed loop, so generation and setup stay outside every measurement and the temporary folder
// lasts until exit.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_WritePackageFile(benchmark::State &state)
{
    Fixture &f = fixture();
    // Writing to a second file leaves f.path untouched for BM_ReadPackageFile.
    const QString out = f.dir.filePath(QStringLiteral("write.cpk"));
    for (auto _ : state) {
        PackageError error;
        if (!WritePackageFile(f.info, out, f.recipes, f.info.Version, &error))
            state.SkipWithError("write failed");
    }
    // All four benchmarks report the decompressed size, so their throughputs compare on the same
    // bytes.
    state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_WritePackageFile)->Unit(benchmark::kMillisecond);

void BM_ZlibCompressLevel9(benchmark::State &state)
{
    Fixture &f = fixture();
    // Sized by compressBound so that a single deflate call with Z_FINISH holds the whole output.
    QByteArray out(qsizetype(compressBound(uLong(f.data.size()))), Qt::Uninitialized);
    for (auto _ : state) {
        z_stream zs = {};
        // Window bits 15 and memory level 8 are zlib's defaults, the settings compress2 itself
        // uses.
        deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = reinterpret_cast<Bytef *>(f.data.data());
        zs.avail_in = uInt(f.data.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        deflateEnd(&zs);
        benchmark::DoNotOptimize(zs.total_out);
    }
    state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_ZlibCompressLevel9)->Unit(benchmark::kMillisecond);

void BM_ReadPackageFile(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // A fresh table and info on each pass, so every read starts from empty.
        RecipeTable table;
        TPackageInfo info;
        if (!ReadPackageFile(f.path, &table, &info) || table.rowCount() != RecipeCount)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_ReadPackageFile)->Unit(benchmark::kMillisecond);

void BM_ZlibDecompress(benchmark::State &state)
{
    Fixture &f = fixture();
    // Exactly the original size, which is the room uncompress needs to restore the data in full.
    QByteArray out(f.data.size(), Qt::Uninitialized);
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                   reinterpret_cast<const Bytef *>(f.packed.constData()), uLong(f.packed.size()));
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * f.data.size());
}
BENCHMARK(BM_ZlibDecompress)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
