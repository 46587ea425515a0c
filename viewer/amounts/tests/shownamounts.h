#pragma once

// The tests' own reading of an amount a shopping list shows ("1.65公斤",
// "3斤3两", "4勺2小勺、5个"), with a unit table of its own, so that sums
// are checked against something the library did not work out.

#include <QHash>
#include <QRegularExpression>
#include <QString>

struct ShownAmount
{
    double grams = 0;
    double millilitres = 0;
    QHash<QString, double> counts; // by unit
};

inline double shownNumber(const QString &text)
{
    if (text == QStringLiteral("半"))
        return 0.5;
    const qsizetype plus = text.indexOf(QStringLiteral("又"));
    if (plus > 0)
        return text.left(plus).toDouble() + shownNumber(text.mid(plus + 1));
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash > 0)
        return text.left(slash).toDouble() / text.mid(slash + 1).toDouble();
    return text.toDouble();
}

// The lower end of each range ("300-400克" counts 300克).
inline ShownAmount readShown(const QString &shown)
{
    static const QHash<QString, double> grams = {{"克", 1}, {"公斤", 1000}, {"斤", 500}, {"两", 50}};
    static const QHash<QString, double> millilitres = {{"毫升", 1}, {"升", 1000}, {"勺", 15}, {"小勺", 5}, {"杯", 250}};
    static const QRegularExpression piece(QStringLiteral("(\\d+又\\d+/\\d+|\\d+/\\d+|[\\d.]+|半)(\\D*)"));
    ShownAmount result;
    for (QString part : shown.split(QStringLiteral("、"))) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        if (dash > 0) {
            // "300-400克": the lower end has the upper end's unit.
            QString low = part.left(dash);
            if (!low.contains(QRegularExpression(QStringLiteral("\\D$"))) || low.endsWith(QStringLiteral("半")))
                low += part.mid(dash + 1).remove(QRegularExpression(QStringLiteral("^[\\d./又]+")));
            part = low;
        }
        auto it = piece.globalMatch(part);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const double value = shownNumber(m.captured(1));
            const QString unit = m.captured(2);
            if (grams.contains(unit))
                result.grams += value * grams.value(unit);
            else if (millilitres.contains(unit))
                result.millilitres += value * millilitres.value(unit);
            else
                result.counts[unit] += value;
        }
    }
    return result;
}
