#pragma once

// What a shopping list needs to know of an ingredient's name: the name it
// is filed under (番茄 and 西红柿 are one thing), the market section it is
// bought in, and whether it is bought at all (water is not).

#include <QString>
#include <QStringList>

namespace Amounts {

// The name of a small table of ours for names that mean the same thing
// (西红柿 -> 番茄, 蒜苔 -> 蒜薹); any other name as it is. Names that only
// look alike stay apart (生抽/老抽, 葱/大葱/小葱).
QString canonicalName(const QString &name);

// 蔬菜、肉禽蛋、水产、豆制品、主食干货、调味料 or 其它, from a table of ours:
// the name itself, else the longest known name it ends with ("素蚝油" is
// bought as 蚝油), else the longest it holds ("鲜鱼片": 鱼).
QString sectionOf(const QString &name);

// The market sections in the order a list shows them.
const QStringList &marketSections();

// Tap water in its forms (清水, 温水): on no shopping list.
bool isWater(const QString &name);

} // namespace Amounts
