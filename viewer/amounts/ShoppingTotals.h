#pragma once

// What to buy for today's table: for each name of the basket, the amounts
// the dishes need, added up where the units agree or convert.

#include "IngredientAmount.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ShoppingTotals
{
public:
    // The basket's names, longest match wins: the line "葱花 少许" counts
    // for 葱花, not 葱, as the basket itself does.
    explicit ShoppingTotals(const QStringList &basketNames);

    // One dish's ingredient lines (the recipe's source text), its amounts
    // multiplied by `servings` (the dish cooked for more or fewer people).
    void addDish(const QString &dish, const QString &sourceText, double servings = 1);
    // The same with the lines already read (read once per recipe and kept).
    void addDish(const QString &dish, const QList<IngredientAmount> &amounts, double servings = 1);

    // "800克", "5个", "2-3个", "1勺2小勺、适量" (see AmountSum); empty when
    // no dish gives one.
    QString totalOf(const QString &name) const;
    // "番茄炒蛋 2个、蛋炒饭 3个": each dish that needs the name, with its
    // amount where it gives one.
    QString detailOf(const QString &name) const;
    // The dishes that need the name.
    int dishCount(const QString &name) const;

    // Every ingredient of a source text, line by line.
    static QList<IngredientAmount> readSource(const QString &sourceText);

private:
    struct Need
    {
        QString dish;
        IngredientAmount amount;
    };
    QString basketNameOf(const QString &ingredient) const;

    QStringList m_names; // longest first
    QHash<QString, QList<Need>> m_needs;
};
