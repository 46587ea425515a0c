#include "AmountText.h"

#include <cmath>

namespace Amounts {

namespace {

constexpr double SpoonLimit = 8 * 15; // past 8勺 a list says 毫升

bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

QString whole(double value)
{
    // Whole numbers print without a cast, so no value is out of range.
    return QString::number(std::round(value), 'f', 0);
}

// A number to a tenth, below a tenth to a hundredth; never shown as 0.
QString tenths(double value)
{
    if (value < 0.095)
        return formatNumber(std::max(0.01, value));
    return formatNumber(std::round(value * 10) / 10);
}

// A cook's fraction of one (k/2, k/3, k/4, k/6, k/8) in lowest terms;
// empty when `part` is none of them.
QString cooksFraction(double part)
{
    for (int below : {2, 3, 4, 6, 8}) {
        for (int above = 1; above < below; ++above) {
            if (near(part, double(above) / below))
                return QStringLiteral("%1/%2").arg(above).arg(below);
        }
    }
    return {};
}

} // namespace

QString formatNumber(double value)
{
    const double rounded = std::round(value * 100) / 100;
    if (rounded == std::floor(rounded) || !std::isfinite(rounded))
        return QString::number(rounded, 'f', 0);
    QString text = QString::number(rounded, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

QString formatQuantity(double value, const QString &unit, bool fractions)
{
    const UnitInfo info = unitInfo(unit);
    if (info.fine)
        return value >= 1 ? whole(value) : tenths(value);
    if (info.decimal)
        return value >= 0.01 ? formatNumber(value) : QStringLiteral("0.01");
    if (value >= 10)
        return whole(value);
    const double wholePart = std::floor(value);
    const double part = value - wholePart;
    const QString wholeText = whole(wholePart);
    if (near(part, 0))
        return wholeText;
    if (near(part, 1))
        return whole(wholePart + 1);
    if (near(part, 0.5) && !fractions) {
        if (wholePart == 0)
            return unit.isEmpty() ? QStringLiteral("0.5") : QStringLiteral("半");
        return wholeText + QStringLiteral(".5");
    }
    const QString fraction = cooksFraction(part);
    if (!fraction.isEmpty())
        return wholePart == 0 ? fraction : wholeText + QStringLiteral("又") + fraction;
    // A tenth that lands on a whole or a half is written as one ("0.45斤"
    // is "半斤", as "0.5斤" would read back).
    const double rounded = std::round(value * 10) / 10;
    if (value >= 0.095 && rounded != value)
        return formatQuantity(rounded, unit, fractions);
    return tenths(value);
}

QString formatAmount(double value, const QString &unit, bool fractions)
{
    return formatQuantity(value, unit, fractions) + unit;
}

QString scaledAmount(const IngredientAmount &a, double factor)
{
    const double low = a.amount * factor;
    const double high = a.upTo * factor;
    if (!(low > 0) || low > MaxAmount || high > MaxAmount)
        return {};
    if (a.upTo > 0)
        return formatRange(low, high, a.unit, a.fractions);
    return formatAmount(low, a.unit, a.fractions);
}

QString formatRange(double low, double high, const QString &unit, bool fractions)
{
    const QString from = formatQuantity(low, unit, fractions);
    const QString to = formatQuantity(high, unit, fractions);
    // Both ends in one style: a range with a fraction at one end writes
    // its halves as fractions too.
    if (!fractions && (from.contains(QLatin1Char('/')) || to.contains(QLatin1Char('/'))))
        return formatRange(low, high, unit, true);
    // "半-1个" reads as no range: a range is written in figures.
    const auto figures = [](const QString &n) { return n == QStringLiteral("半") ? QStringLiteral("0.5") : n; };
    return figures(from) + QLatin1Char('-') + figures(to) + unit;
}

QString formatMass(double grams, UnitSystem system)
{
    if (system == UnitSystem::Metric) {
        if (grams < 1000)
            return formatAmount(grams, QStringLiteral("克"));
        return formatNumber(grams / 1000) + QStringLiteral("公斤");
    }
    if (grams < 50)
        return formatAmount(grams, QStringLiteral("克"));
    // 两 to a tenth (5克), carried into 斤 at ten.
    const double liang = std::round(grams / 5) / 10;
    const double jin = std::floor(liang / 10 + 1e-9);
    const double rest = std::round((liang - jin * 10) * 10) / 10;
    QString text;
    if (jin > 0)
        text = whole(jin) + QStringLiteral("斤");
    if (rest > 0)
        text += formatNumber(rest) + QStringLiteral("两");
    return text;
}

QString formatVolume(double millilitres, VolumeUnits written)
{
    if (written == VolumeUnits::Cups)
        return formatAmount(millilitres / 250, QStringLiteral("杯"), true);
    if (written == VolumeUnits::Spoons && millilitres <= SpoonLimit + 1e-9) {
        const double spoons = std::floor(millilitres / 15 + 1e-9);
        const double rest = millilitres - spoons * 15;
        QString text;
        if (spoons > 0)
            text = whole(spoons) + QStringLiteral("勺");
        // The rest in 小勺 as a fraction, never "半": "1勺半小勺" would read
        // as one and a half 勺.
        if (rest > 0.05)
            text += formatAmount(rest / 5, QStringLiteral("小勺"), true);
        return text.isEmpty() ? formatAmount(millilitres / 5, QStringLiteral("小勺"), true) : text;
    }
    if (millilitres < 1000)
        return formatAmount(millilitres, QStringLiteral("毫升"));
    return formatNumber(millilitres / 1000) + QStringLiteral("升");
}

} // namespace Amounts
