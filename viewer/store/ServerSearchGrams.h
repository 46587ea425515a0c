#pragma once

// The table searchgrams (SearchGrams.h) of a library on a server: the same
// rows, in the server's types. Every statement is a round trip there, so
// rows go to the server and come off it many thousands a statement, as
// bigint arrays. Internal to the recipe store.

#include "CookbookRow.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace ServerSearchGrams {

using Rows = std::vector<std::pair<qint64, RowLocator>>; // (pair, recipe id)

bool exists(const QSqlDatabase &db);

// Creates the table when it is missing and fills it anew from every
// recipe of the library. `progress` (when given) hears how many recipes
// are done every few thousand, and stops the fill by answering false.
bool fill(QSqlDatabase &database, QString *error,
          const std::function<bool(qint64 recipesDone)> &progress = {});

// Adds the rows of recipes that have none yet (in order of their pairs,
// for the table's key), and takes rows away (a row not there is no
// fault).
bool store(const QSqlDatabase &db, const Rows &rows, QString *error);
bool remove(const QSqlDatabase &db, const Rows &rows, QString *error);

} // namespace ServerSearchGrams
