#include "MergedShoppingList.h"

namespace Amounts {

struct MergedShoppingList::Data
{
    UnitSystem system = UnitSystem::Metric;
    QStringList staples = MergedShoppingList::defaultStaples();
    QList<ShoppingEntry> entries;
};

MergedShoppingList::MergedShoppingList()
    : d(std::make_unique<Data>())
{
}

MergedShoppingList::~MergedShoppingList() = default;

MergedShoppingList::MergedShoppingList(const MergedShoppingList &other)
    : d(std::make_unique<Data>(*other.d))
{
}

MergedShoppingList &MergedShoppingList::operator=(const MergedShoppingList &other)
{
    *d = *other.d;
    return *this;
}

void MergedShoppingList::setUnitSystem(UnitSystem system)
{
    d->system = system;
}

void MergedShoppingList::setStaples(const QStringList &names)
{
    d->staples = names;
}

QStringList MergedShoppingList::defaultStaples()
{
    return {QStringLiteral("盐"), QStringLiteral("食用油"), QStringLiteral("生抽")};
}

void MergedShoppingList::addDish(const QString &dish, const QString &sourceText, double factor)
{
    Q_UNUSED(dish)
    Q_UNUSED(sourceText)
    Q_UNUSED(factor)
}

QList<ShoppingEntry> MergedShoppingList::entries() const
{
    return d->entries;
}

QStringList MergedShoppingList::sections()
{
    return {QStringLiteral("蔬菜"), QStringLiteral("肉禽蛋"), QStringLiteral("水产"), QStringLiteral("豆制品"),
            QStringLiteral("主食干货"), QStringLiteral("调味料"), QStringLiteral("其它")};
}

QString ingredientNameOfLine(const QString &line)
{
    return line.trimmed();
}

} // namespace Amounts
