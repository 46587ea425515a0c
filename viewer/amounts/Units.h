#pragma once

// The units recipes write and what they are worth: mass and volume convert
// within their kind (1斤 = 500克, 1勺 = 15毫升); every other unit counts
// pieces of its own (个, 根, 瓣) and joins only itself.

#include <QString>
#include <QStringList>

namespace Amounts {

enum class UnitKind { Count, Mass, Volume };

// How a shopping list writes masses: 1.65公斤 or 3斤3两 (setting "购物单位").
enum class UnitSystem { Metric, Market }; // 公制 / 市制

struct UnitInfo
{
    UnitKind kind = UnitKind::Count;
    double toBase = 1; // grams for mass, millilitres for volume, 1 for counts
    // Written in whole numbers and tenths, never in fractions: 克, 毫升, g, ml.
    bool fine = false;
    // Written in decimals rather than a cook's fractions: 公斤, 升, kg, L.
    bool decimal = false;
};

// What a unit as written is worth; Latin units in either case ("G", "mL").
// A unit not in the table is a count of its own.
UnitInfo unitInfo(const QString &unit);

// Every unit the reader knows, longest first, so that "小勺" is not read as
// "小" and "勺". Latin units are matched apart (see IngredientAmount.cpp).
const QStringList &chineseUnits();

} // namespace Amounts
