#pragma once

// The recipekeys table: beside each recipe, by its id, the pinyin of its
// name and of its ingredient text and its name's initials (PinyinKeys.h),
// computed once when the recipe enters the store. A table of its own, so
// that rebuilding Cookbook cannot lose them; a trigger deletes a recipe's
// keys with it. Internal to the recipe store.

#include "CookbookRow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class PinyinKey;
class PinyinReader;

namespace RecipeKeysTable {

bool exists(const QSqlDatabase &db);

// The schema step that brings the table: creates it and its trigger and
// fills it for every recipe the file holds.
bool addTo(QSqlDatabase &database, QString *error);
// The same with a reader of the caller's.
bool addTo(QSqlDatabase &database, PinyinReader &reader, QString *error);

// Stores the keys of the recipe `id` from its name and plain ingredient text.
bool write(const QSqlDatabase &db, RowLocator id, const QString &name, const QString &sourceText,
           QString *error);

enum class Column { Name, Source };

// Ids, in table order, of the recipes whose name (or ingredient text) the
// key matches by its sound.
QList<RowLocator> matching(const QSqlDatabase &db, Column column, const PinyinKey &key);

} // namespace RecipeKeysTable
