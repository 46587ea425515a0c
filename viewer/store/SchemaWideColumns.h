#pragma once

// Step to schema version 2: the recipe columns widened so that every value a
// valid package holds fits (name 60, every category 10 characters).

#include <QSqlDatabase>
#include <QString>

namespace SchemaSteps {

// Rebuilds Cookbook with the wider checks inside the caller's transaction,
// keeping every row, its id and the AUTOINCREMENT counter.
bool widenRecipeColumns(QSqlDatabase &database, QString *error);

} // namespace SchemaSteps
