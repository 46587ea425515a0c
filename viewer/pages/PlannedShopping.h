#pragma once

// The shopping list of the week's plan: the window's list and the phone's
// list are made from the same dishes the same way.

#include "MergedShoppingList.h"

#include <QDate>

class TMainDataModule;

// Adds the dishes planned from `from` to `to` to `list`, each at its own
// factor; how many dishes there were. Each recipe's lines are read once
// however often the plan holds it.
int AddPlannedDishes(const TMainDataModule &store, QDate from, QDate to, Amounts::MergedShoppingList &list);
