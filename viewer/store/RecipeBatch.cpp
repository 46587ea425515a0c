#include "RecipeBatch.h"

#include "PinyinKeys.h"
#include "SearchGrams.h"
#include "StringCryp.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace RecipeBatch {

namespace {

// "INSERT INTO table (columns) VALUES (?, …), (?, …)…" for `rows` rows.
QString multiRowInsert(const char *table, const char *columns, int width, int rows)
{
    QStringList marks;
    for (int c = 0; c < width; ++c)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList tuples;
    for (int r = 0; r < rows; ++r)
        tuples << tuple;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(QLatin1String(table), QLatin1String(columns), tuples.join(QStringLiteral(", ")));
}

QString keyText(const QByteArray &ascii)
{
    return ascii.isEmpty() ? QStringLiteral("") : QString::fromLatin1(ascii);
}

} // namespace

bool insert(QSqlDatabase &database, const QList<Row> &rows, const QString &package, bool withKeys,
            SearchGrams::Writer *grams)
{
    if (rows.isEmpty())
        return true;
    QSqlQuery ids(database);
    ids.setForwardOnly(true);
    ids.prepare(QStringLiteral("SELECT nextval(pg_get_serial_sequence('cookbook', 'id')) "
                               "FROM generate_series(1, CAST(? AS integer))"));
    ids.addBindValue(int(rows.size()));
    if (!ids.exec())
        return false;
    QList<qint64> id;
    while (ids.next())
        id.append(ids.value(0).toLongLong());
    // Sequence values are drawn in order: sorted, they follow the rows.
    std::sort(id.begin(), id.end());
    if (id.size() != rows.size())
        return false;

    QSqlQuery recipes(database);
    recipes.prepare(multiRowInsert("Cookbook", "id, name, source, cooking, style, ctype, time, taste, stype, season, package",
                                   11, int(rows.size())));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        recipes.addBindValue(id[r]);
        recipes.addBindValue(row.name);
        recipes.addBindValue(row.source);
        recipes.addBindValue(row.cooking);
        for (const QString &group : row.groups)
            recipes.addBindValue(group);
        recipes.addBindValue(package);
    }
    if (!recipes.exec())
        return false;

    QList<QByteArray> spelledNames; // the names' pinyin, which the search pairs hold too
    if (withKeys) {
        QSqlQuery names(database);
        QSqlQuery sources(database);
        names.prepare(multiRowInsert("recipekeys", "id, namepinyin, nameinitials", 3, int(rows.size())));
        sources.prepare(multiRowInsert("sourcekeys", "id, sourcepinyin", 2, int(rows.size())));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const RecipeKeys keys = PinyinReader::shared().keysFor(rows[r].name, rows[r].plainSource);
            names.addBindValue(id[r]);
            names.addBindValue(keyText(keys.namePinyin));
            names.addBindValue(keyText(keys.nameInitials));
            sources.addBindValue(id[r]);
            sources.addBindValue(keyText(keys.sourcePinyin));
            spelledNames.append(keys.namePinyin);
        }
        if (!names.exec() || !sources.exec())
            return false;
    }
    if (grams) {
        // The text as the search sees it: unscrambled from what is stored.
        QByteArray buffer;
        for (qsizetype r = 0; r < rows.size(); ++r)
            grams->add(id[r], rows[r].name, StringCryp::UnscrambleInto(rows[r].source, buffer),
                       withKeys ? QByteArrayView(spelledNames[r]) : QByteArrayView());
    }
    return true;
}

} // namespace RecipeBatch
