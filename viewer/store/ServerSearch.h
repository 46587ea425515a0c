#pragma once

// The recipe searches of a library on a server (DataAccessSearch.cpp does
// those of the local file): the recipes a key may be in are named by
// searchgrams (SearchGrams.h) on the server's side, and only those cross
// the connection; a table that fails the read leaves the search to read
// every recipe. Internal to the recipe store.

#include "DataAccess.h"
#include "RecipeKeys.h"
#include "SearchGrams.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <vector>

class PinyinKey;

namespace ServerSearch {

enum class Column { Name, Source };

using Hits = QList<TMainDataModule::SearchHit>;
// Looks at a recipe's name (UTF-8) or scrambled ingredient bytes.
using Matches = std::function<bool(QByteArrayView)>;

// Appends the recipes whose column `matches` accepts, in table order.
// With `probes` only the recipes searchgrams names for one of them are
// read, without every recipe. False when the server failed the read:
// `found` is then as it was.
bool readMatching(const QSqlDatabase &db, Column column, const std::vector<SearchGrams::Probe> *probes,
                  const Matches &matches, Hits &found);

// Appends the recipes of `bySound` (ids in table order) that `found` does
// not hold from `firstFound` on, in table order.
void appendBySound(const QSqlDatabase &db, const QList<RowLocator> &bySound, qsizetype firstFound, Hits &found);

// RecipeKeysTable::matching() on a server.
QList<RowLocator> matchingBySound(const QSqlDatabase &db, RecipeKeysTable::Column column, const PinyinKey &key,
                                  bool narrowed);

} // namespace ServerSearch
