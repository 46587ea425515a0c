#pragma once

// The table searchgrams: for every recipe, each pair of neighbouring
// characters of its name and of its plain ingredient text (the last
// character paired with an end mark), one row per distinct pair. A search
// reads the recipes holding every pair of its key, or for a one-character
// key every pair that starts with it, and then tests those recipes as a
// scan would: the table only narrows down where to look, so what a search
// finds and the order it lists it in do not depend on it. Internal to the
// recipe store.
//
// Characters are those the searches compare: code points of the name as
// stored (UTF-8), and GBK characters of the ingredient text, cut as the
// ingredient search cuts them (a lead byte and the byte after it, or one
// byte).
//
// A library on a server keeps the same rows; ServerSearchGrams.h stores
// them there and ServerSearch.h reads them.
//
// A name's pinyin (its spelled form, PinyinKeys.h) adds the first two
// letters of each syllable and the first letters of each two neighbouring
// syllables of a run. A key typed as letters is used up by the starts of
// neighbouring syllables: by one syllable, whose first two letters are
// the key's, or by two or more, where the second starts at one of the key's
// next few letters (a syllable is at most MaxSyllable letters long; a name
// with a longer one is listed apart and always read).

#include "CookbookRow.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>
#include <vector>

namespace SearchGrams {

enum class Field { Name = 1, Source = 2, SyllableHead = 3, SyllablePair = 4, LongSyllable = 5 };

constexpr int MaxSyllable = 6;

// The pairs of a text, each once, as the numbers the table keeps.
std::vector<qint64> ofName(const QString &name);
std::vector<qint64> ofSource(QByteArrayView gbkText);

// What to look up for a key: the pairs a text holding it must hold all of,
// or for a one-character key the range of pairs it starts. Empty when the
// key cannot be looked up (empty text); the caller then scans.
struct Probe
{
    std::vector<qint64> all; // every one of these
    qint64 from = 0;         // or any in [from, to] when `all` is empty
    qint64 to = -1;
    bool isEmpty() const { return all.empty() && from > to; }
};
Probe probeName(const QString &key);
Probe probeSource(QByteArrayView gbkKey);
// For the letters of a key typed as pinyin: the recipes holding any of
// `any` may match.
std::vector<qint64> probeSound(QByteArrayView letters);

bool exists(const QSqlDatabase &db);

// The schema step that brings the table, and the rebuild of a file that
// lost it: creates it and fills it for every recipe the file holds.
bool addTo(QSqlDatabase &database, QString *error);

// Keeps the table exact as recipes come and go; writes are gathered and
// stored in order of their pairs, many rows a statement.
class Writer
{
public:
    explicit Writer(const QSqlDatabase &db);
    void add(RowLocator id, const QString &name, QByteArrayView gbkSource, QByteArrayView spelledName = {});
    // Stores what was added since the last flush.
    bool flush(QString *error);

private:
    bool storeThroughEngine(QString *error);
    bool storeThroughQuery(QString *error);

    QSqlDatabase m_db;
    std::vector<std::pair<qint64, RowLocator>> m_rows;
};

// Takes away the rows of recipes about to be deleted: those of `package`,
// or the one recipe `id`. Reads their texts to know their pairs.
bool removePackage(const QSqlDatabase &db, const QString &package, QString *error);
bool removeRecipe(const QSqlDatabase &db, RowLocator id, QString *error);

} // namespace SearchGrams
