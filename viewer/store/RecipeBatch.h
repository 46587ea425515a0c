#pragma once

// Many recipes of one import in one statement per table, for a server
// library, where every statement is a round trip. Internal to the store.

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace SearchGrams {
class Writer;
}

namespace RecipeBatch {

constexpr int Size = 500;

struct Row
{
    QString name;
    QByteArray source;  // scrambled
    QByteArray cooking; // scrambled
    QString groups[6];  // style, ctype, time, taste, stype, season
    QString plainSource; // for the pinyin keys
};

// Inserts the rows (from `package`) under ids drawn from the recipe table's
// own sequence, in order, with their pinyin keys when `withKeys`, and
// hands them to `grams` (when given) once they are in. False when the
// server refused; the caller takes the batch back.
bool insert(QSqlDatabase &database, const QList<Row> &rows, const QString &package, bool withKeys,
            SearchGrams::Writer *grams = nullptr);

} // namespace RecipeBatch
