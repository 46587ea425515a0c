#pragma once

// One shopping list for many dishes (a week's meals): every ingredient line
// of every dish, times the dish's factor, added up by ingredient and unit
// kind, grouped by the section of the market it is bought in.

#include "Units.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Amounts {

struct ShoppingEntry
{
    QString section;    // 蔬菜、肉禽蛋、水产、豆制品、主食干货、调味料、其它, or "家里应该有" for staples
    QString name;       // as the line names it (joined synonyms shown under one name)
    QString amount;     // "1.65公斤" / "3斤3两", "4勺2小勺", "5个、200克", "适量"
    QStringList dishes; // the dishes that need it, in the order added
};

class MergedShoppingList
{
public:
    MergedShoppingList();
    ~MergedShoppingList();
    MergedShoppingList(const MergedShoppingList &other);
    MergedShoppingList &operator=(const MergedShoppingList &other);

    void setUnitSystem(UnitSystem system);
    // 家里常备: names that go to "家里应该有" instead of the list; the
    // default list is defaultStaples().
    void setStaples(const QStringList &names);
    static QStringList defaultStaples();

    // One dish's ingredient lines (the recipe's source text), its amounts
    // multiplied by `factor` (the dish cooked for more or fewer people).
    void addDish(const QString &dish, const QString &sourceText, double factor);

    // Sections in the order of sections(), "家里应该有" last; names in each
    // section in the order they were first added.
    QList<ShoppingEntry> entries() const;
    static QStringList sections();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The ingredient an ingredient line names, as the line names it: the text
// before its amount, notes in brackets left out ("牛油果 1个" -> "牛油果").
QString ingredientNameOfLine(const QString &line);

} // namespace Amounts
