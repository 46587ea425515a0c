#pragma once

// Step to schema version 8: the week's plan and the ticks of its shopping
// list get their tables.

#include <QSqlDatabase>
#include <QString>

namespace SchemaSteps {

// Gives DateMenu the columns of a planned dish (the day, the meal, its
// place in the meal, the recipe, the servings factor and a note) and
// makes the table of ticked shopping items, inside the caller's
// transaction. Rows DateMenu held before name no recipe and stay unread.
bool addPlanTables(QSqlDatabase &database, QString *error);

} // namespace SchemaSteps
