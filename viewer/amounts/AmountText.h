#pragma once

// Writing amounts the way a cook writes them. Every amount written here
// reads back (IngredientAmount.h) as the same amount.

#include "IngredientAmount.h"
#include "Units.h"

#include <QString>

namespace Amounts {

// 300, 1.5, 0.25: at most two decimals, none when whole.
QString formatNumber(double value);

// A number of `unit`: grams and millilitres whole (tenths below one),
// kilograms and litres in decimals, other units in a cook's fractions
// (halves, thirds, quarters, sixths, eighths: "半", "1/3", "1又1/4",
// "1.5"), anything else to a tenth, ten and more whole. `fractions` writes
// halves as fractions too ("2又1/2"), for amounts the recipe wrote so.
QString formatQuantity(double value, const QString &unit, bool fractions = false);

// The quantity and its unit: "半勺", "167克", "1/6个".
QString formatAmount(double value, const QString &unit, bool fractions = false);

// A range of `unit`: "4-6根", "0.5-1碗".
QString formatRange(double low, double high, const QString &unit, bool fractions = false);

// An amount of a line times `factor`, in the line's own unit: "4-6根",
// "2又1/2杯"; empty when the result is too large to be read back.
QString scaledAmount(const IngredientAmount &amount, double factor);

// A shopping total of one kind in the unit a cook would buy it in.
// Masses: under 1公斤 in 克, else "1.65公斤"; or (市制) under 1两 in 克,
// else "3两", "3斤3两". Volumes: spoons as "4勺2小勺" up to 8勺, cups as
// "2杯" when every line wrote cups, else 毫升 and past 1,000 "1.2升".
QString formatMass(double grams, UnitSystem system);
enum class VolumeUnits { Spoons, Cups, Any };
QString formatVolume(double millilitres, VolumeUnits written);

} // namespace Amounts
