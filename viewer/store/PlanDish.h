#pragma once

#include "CookbookRow.h"

#include <QDate>
#include <QString>

// One dish of the week's plan as the library keeps it.
struct PlanDish
{
    qint64 id = 0; // the plan row
    QDate date;
    int meal = 0;     // PlanDish::Meal
    int position = 0; // order within the meal, from 0
    RowLocator recipe = NoLocator;
    QString name; // the recipe's name, read with the row
    double factor = 1;
    QString note;

    enum Meal { Breakfast, Lunch, Dinner, Snack, MealCount };

    // The factors a dish may carry: what the page offers and a number of
    // people beside it, never nothing or absurdly much.
    static constexpr double MinFactor = 0.25;
    static constexpr double MaxFactor = 20;
    static bool validFactor(double factor) { return factor >= MinFactor && factor <= MaxFactor; }
};

// The first day a week's shopping list covers: the days already past buy
// nothing more, so the list of the week under way starts today. Every
// list of a week (the window, a phone) takes the same days and so shares
// its ticks.
inline QDate shoppingListStart(QDate monday, QDate today)
{
    return today > monday && today <= monday.addDays(6) ? today : monday;
}
