#pragma once

// The tables recipekeys (the pinyin of a recipe's name and its initials)
// and sourcekeys (the pinyin of its ingredient text), by recipe id, beside
// Cookbook (PinyinKeys.h). Computed once when a recipe enters the store;
// tables of their own, so that rebuilding Cookbook cannot lose them. A
// trigger deletes a recipe's keys with it. Internal to the recipe store.

#include "CookbookRow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class PinyinKey;
class PinyinReader;
struct RecipeKeys;

namespace RecipeKeysTable {

bool exists(const QSqlDatabase &db);

// The schema step that brings the tables: creates them and the trigger and
// fills them for every recipe the file holds.
bool addTo(QSqlDatabase &database, QString *error);
// The same with a reader of the caller's.
bool addTo(QSqlDatabase &database, PinyinReader &reader, QString *error);

// Stores the keys of recipes from their names and plain ingredient texts;
// its two inserts are prepared once, for as many recipes as an import
// brings.
class Writer
{
public:
    explicit Writer(const QSqlDatabase &db);
    ~Writer();
    bool write(RowLocator id, const QString &name, const QString &sourceText, QString *error);
    // Keys the caller worked out already (PinyinReader::keysFor).
    bool write(RowLocator id, const RecipeKeys &keys, QString *error);

private:
    struct Inserts;
    std::unique_ptr<Inserts> m_inserts;
};

// One recipe's keys, for a caller that adds a single recipe.
bool write(const QSqlDatabase &db, RowLocator id, const QString &name, const QString &sourceText,
           QString *error);

enum class Column { Name, Source };

// Ids, in table order, of the recipes whose name (or ingredient text) the
// key matches by its sound. With `narrowed` a search reads only the
// recipes searchgrams names for the key (SearchGrams.h), or all of them
// when that table fails it.
QList<RowLocator> matching(const QSqlDatabase &db, Column column, const PinyinKey &key, bool narrowed = false);

} // namespace RecipeKeysTable
