/*
 * Builds the fixed sample packages the package-file tests share: a header with every field filled
 * in, a recipe table whose rows vary by index, and a sentinel header and table that a failed read
 * should leave as they were. packageData lays out a header and a table with the layout the version
 * string picks, and compressed turns those bytes into what a package file holds. A test calls
 * sampleInfo and sampleRecipes first, then packageData, then compressed.
 */
#pragma once

// Small packages shared by the package-file tests.

#include "packdatafile_base.h"
#include "packdatafile10.h"
#include "packdatafile11.h"
#include "recipetable.h"

#include <QStringList>

namespace PackTest {

// Every header field gets a non-empty value, including an introduction with CRLF line breaks, so
// comparing with operator== after a round trip checks every field.
inline TPackageInfo sampleInfo(const QString &version)
{
    TPackageInfo info;
    info.Version = version;
    info.Language = QStringLiteral("中文1.1");
    info.Title = QStringLiteral("家常小炒");
    info.Author = QStringLiteral("厨房书架");
    info.Intro = QStringLiteral("家里常做的小炒。\r\n火要旺，动作要快。\r\n米饭要多煮一碗。");
    info.DefStyle = QStringLiteral("家常菜");
    info.DefTime = QStringLiteral("15分钟");
    info.DefStype = QStringLiteral("蔬菜");
    info.DefCtype = QStringLiteral("炒");
    info.DefSeason = QStringLiteral("四季");
    info.DefTaste = QStringLiteral("咸鲜");
    info.DefFrom = QStringLiteral("家传");
    return info;
}

// `n` recipes with multi-line texts, empty values and full-width strings.
inline RecipeTable sampleRecipes(int n)
{
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    const QStringList names = {QStringLiteral("鱼香肉丝"), QStringLiteral("番茄炒蛋"),
                               QStringLiteral("地三鲜"), QStringLiteral("Mapo Tofu 麻婆豆腐")};
    // Row i varies with its index. The name cycles through the four names with i appended, so
    // every name is unique. The third value is empty when i is divisible by 3, the fourth is empty
    // for even i, and the last repeats 1 to 5 times. For example, i = 4 gives 鱼香肉丝4, a non-empty
    // third value, an empty fourth value and five repeats.
    for (int i = 0; i < n; ++i) {
        t.appendRow({
            names[i % names.size()] + QString::number(i),
            QStringLiteral("猪里脊 200克\r\n木耳 30克\r\n胡萝卜 半根"),
            i % 3 == 0 ? QString()
                       : QStringLiteral("1. 肉丝加盐、淀粉抓匀。\r\n2. 热油滑散，盛出。\r\n3. 下配料炒匀。"),
            i % 2 ? QStringLiteral("火候要大。") : QString(),
            QStringLiteral("20分钟"),
            QStringLiteral("炒"),
            QStringLiteral("猪肉"),
            QStringLiteral("鱼香"),
            QStringLiteral("四季"),
            QStringLiteral("川菜"),
            QStringLiteral("四川 成都").repeated(1 + i % 5), // cut at 40 bytes
        });
    }
    // appendRow leaves the cursor on the newest row, so this moves it back to the top. With n = 0
    // there is no row and the cursor stays at -1.
    t.first();
    return t;
}

// A table unlike any package, to see whether a failed read touched it.
inline RecipeTable sentinelTable()
{
    // A single four-wide String field with one row matches no package layout, so a table still
    // equal to this after a failed read was not overwritten.
    RecipeTable t({{QStringLiteral("marker"), FieldType::String, 4}});
    t.open();
    t.appendRow({QStringLiteral("abc")});
    return t;
}

// Only Title and Version are set, and 9.9 is neither 1.0 nor 1.1, so this cannot be mistaken for a
// header that was read.
inline TPackageInfo sentinelInfo()
{
    TPackageInfo info;
    info.Title = QStringLiteral("untouched");
    info.Version = QStringLiteral("9.9");
    return info;
}

inline const PackageHeaderLayout &layoutFor(const QString &version)
{
    // Any version other than exactly "1.0" gets the 1.1 layout, including an empty or unknown
    // string.
    return version == QLatin1String("1.0") ? PackageLayout10 : PackageLayout11;
}

// Decompressed content of a package.
inline QByteArray packageData(const TPackageInfo &info, const RecipeTable &table)
{
    QByteArray data;
    BuildPackageLayout(info, table, layoutFor(info.Version), &data);
    return data;
}

// What a package file holds.
inline QByteArray compressed(const QByteArray &data)
{
    QByteArray out;
    CompressData(data, &out);
    return out;
}

} // namespace PackTest
