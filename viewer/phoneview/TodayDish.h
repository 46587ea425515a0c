#pragma once

#include "CookbookRow.h"

#include <QString>

// A dish on today's table as the main window holds it: the recipe, the
// name shown and the servings factor chosen for it.
struct TodayDish
{
    RowLocator locator = NoLocator;
    QString name;
    double servings = 1;
};
