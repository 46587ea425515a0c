#include "RecipeYield.h"

#include <QRegularExpression>

namespace Amounts {

namespace {
constexpr int MostPeople = 100;
}

std::optional<RecipeYield> yieldOf(const QString &cookingText)
{
    // Only the first line counts: a number of people further down is part
    // of a step ("分成4人份装碗").
    const QString first = cookingText.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression stated(QStringLiteral("^[（(]\\s*(\\d{1,3})\\s*(?:[–\\-~～至到]\\s*(\\d{1,3}))?\\s*人份\\s*[）)]$"));
    const QRegularExpressionMatch match = stated.match(first);
    if (!match.hasMatch())
        return std::nullopt;
    RecipeYield yield;
    yield.from = match.captured(1).toInt();
    yield.to = match.hasCaptured(2) ? match.captured(2).toInt() : yield.from;
    if (yield.from < 1 || yield.to < yield.from || yield.to > MostPeople)
        return std::nullopt;
    return yield;
}

} // namespace Amounts
