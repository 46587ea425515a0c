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
// A name's pinyin (its spelled form, PinyinKeys.h) adds, within each run
// of syllables: the first two letters of each syllable; the first letters
// of each two and of each three neighbouring syllables; and the first two
// letters of a syllable with the first one, and with the first two, of the
// next. A key typed as letters is cut into pieces that are starts of
// syllables (PinyinSyllables.h) in every way it can be; each way asks for
// the rows its first few pieces make, and a name that may match holds all
// rows of at least one way. A name with a syllable off the list is listed
// apart and always read. The pinyin of the ingredient text adds the same
// rows, under numbers of their own.

#include "CookbookRow.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace SearchGrams {

enum class Field {
    Name = 1,
    Source = 2,
    SyllableHead = 3,    // first two letters of a syllable
    SyllablePair = 4,    // first letters of two neighbouring syllables
    OddSyllable = 5,     // a syllable off the list, one row a name
    SyllableTriple = 6,  // first letters of three neighbouring syllables
    HeadAndInitial = 7,  // first two letters of a syllable, first of the next
    TwoHeads = 8,        // first two letters of a syllable and of the next
};
// The sound rows of the ingredient text: the six above from SyllableHead
// on, each this much higher.
constexpr int SourceSound = 6;
enum class Spelled { Name, Source };

// The pairs of a text, each once, as the numbers the table keeps.
std::vector<qint64> ofName(const QString &name);
std::vector<qint64> ofSource(QByteArrayView gbkText);
// The sound rows of a spelled name or ingredient text (PinyinKeys.h).
std::vector<qint64> ofSound(QByteArrayView spelled, Spelled what = Spelled::Name);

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

// What to look up for the letters of a key typed as pinyin: the recipes
// holding every pair of at least one group may match. No group when the
// key cannot be narrowed down (a single letter); the caller then reads
// every recipe's keys.
struct SoundProbe
{
    std::vector<std::vector<qint64>> groups;
    bool isEmpty() const { return groups.empty(); }
};
SoundProbe probeSound(QByteArrayView letters, Spelled what = Spelled::Name);

bool exists(const QSqlDatabase &db);

// The recipes a sound probe names, in id order, read through the engine
// of a local library; nothing when the engine failed (a damaged table).
std::optional<std::vector<qint64>> candidates(const QSqlDatabase &db, const SoundProbe &probe);

// The schema step that brings the table, and the rebuild of a file that
// lost it: creates it and fills it for every recipe the file holds.
bool addTo(QSqlDatabase &database, QString *error);

// Keeps the table exact as recipes come and go; writes are gathered and
// stored in order of their pairs, many rows a statement.
class Writer
{
public:
    explicit Writer(const QSqlDatabase &db);
    void add(RowLocator id, const QString &name, QByteArrayView gbkSource, QByteArrayView spelledName = {},
             QByteArrayView spelledSource = {});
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
