/*
 * Writes one batch of imported recipes to a server library in a few round trips. Ids are drawn
 * from the cookbook sequence in one query, each column goes as one array that unnest unpacks row
 * by row, then, when asked, the pinyin keys go into two tables under the same ids. The search
 * grams are fed only after every insert has succeeded. All statements run on the caller's
 * connection, and a false return leaves the batch for the caller to take back.
 */
#include "RecipeBatch.h"

#include "PinyinKeys.h"
#include "SearchGrams.h"
#include "StoreEngine.h"
#include "StringCryp.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace RecipeBatch {

bool insert(QSqlDatabase &database, const QList<Row> &rows, const QString &package, bool withKeys,
            SearchGrams::Writer *grams)
{
    // An empty batch writes nothing and reports success.
    if (rows.isEmpty())
        return true;
    QSqlQuery drawn(database);
    drawn.setForwardOnly(true);
    // generate_series gives one row per recipe, and each row calls nextval, so the query reserves
    // exactly rows.size() ids.
    drawn.prepare(QStringLiteral("SELECT nextval(pg_get_serial_sequence('cookbook', 'id')) "
                               "FROM generate_series(1, CAST(? AS integer))"));
    drawn.addBindValue(int(rows.size()));
    if (!drawn.exec())
        return false;
    QList<qint64> id;
    while (drawn.next())
        id.append(drawn.value(0).toLongLong());
    // Sequence values are drawn in order: sorted, they follow the rows.
    std::sort(id.begin(), id.end());
    // A short id list fails the batch rather than pairing rows with the wrong ids.
    if (id.size() != rows.size())
        return false;

    // Each column one array: nothing is escaped on the way, and the server
    // parses one short statement a batch.
    using StoreEngine::ServerArray;
    ServerArray ids(ServerArray::Of::Bigint, rows.size() * 12);
    ServerArray names(ServerArray::Of::Text);
    ServerArray sources(ServerArray::Of::Bytes);
    ServerArray cookings(ServerArray::Of::Bytes);
    // One text array per group column, in Row::groups order, which must follow $5 to $10 of the
    // insert.
    std::vector<ServerArray> groups(6, ServerArray(ServerArray::Of::Text));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        ids.append(id[r]);
        names.append(row.name.toUtf8());
        sources.append(row.source);
        cookings.append(row.cooking);
        for (int g = 0; g < 6; ++g)
            groups[g].append(row.groups[g].toUtf8());
    }
    StoreEngine::ServerValues recipeColumns = {ids.value(), names.value(), sources.value(), cookings.value()};
    for (const ServerArray &group : groups)
        recipeColumns.append(group.value());
    // $11 is a single value, so every row of the batch gets the same package.
    recipeColumns.append(StoreEngine::serverText(package.toUtf8()));
    // SELECT * yields unnest's columns in argument order, which must line up with the column list;
    // unnest pairs the arrays element by element, so each one holds rows.size() entries.
    if (!StoreEngine::execServer(database,
                                 "INSERT INTO cookbook (id, name, source, cooking, style, ctype, time, taste, stype, "
                                 "season, package) SELECT *, $11 FROM unnest($1::bigint[], $2::text[], $3::bytea[], "
                                 "$4::bytea[], $5::text[], $6::text[], $7::text[], $8::text[], $9::text[], $10::text[])",
                                 recipeColumns, nullptr))
        return false;

    // Kept so the grams get the same spelling the key tables got, without spelling each row twice.
    QList<RecipeKeys> spelled; // the pinyin, which the search pairs hold too
    if (withKeys) {
        ServerArray namePinyin(ServerArray::Of::Text);
        ServerArray nameInitials(ServerArray::Of::Text);
        ServerArray sourcePinyin(ServerArray::Of::Text);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const RecipeKeys keys = PinyinReader::shared().keysFor(rows[r].name, rows[r].plainSource);
            namePinyin.append(keys.namePinyin);
            nameInitials.append(keys.nameInitials);
            sourcePinyin.append(keys.sourcePinyin);
            spelled.append(keys);
        }
        // Both key tables reuse the ids array, so each key row shares its recipe's id.
        if (!StoreEngine::execServer(database,
                                     "INSERT INTO recipekeys (id, namepinyin, nameinitials) "
                                     "SELECT * FROM unnest($1::bigint[], $2::text[], $3::text[])",
                                     {ids.value(), namePinyin.value(), nameInitials.value()}, nullptr)
            || !StoreEngine::execServer(database,
                                        "INSERT INTO sourcekeys (id, sourcepinyin) "
                                        "SELECT * FROM unnest($1::bigint[], $2::text[])",
                                        {ids.value(), sourcePinyin.value()}, nullptr))
            return false;
    }
    // Without keys the grams get empty pinyin views; the same buffer is passed for every row in
    // turn.
    if (grams) {
        // The text as the search sees it: unscrambled from what is stored.
        QByteArray buffer;
        for (qsizetype r = 0; r < rows.size(); ++r)
            grams->add(id[r], rows[r].name, StringCryp::UnscrambleInto(rows[r].source, buffer),
                       withKeys ? QByteArrayView(spelled[r].namePinyin) : QByteArrayView(),
                       withKeys ? QByteArrayView(spelled[r].sourcePinyin) : QByteArrayView());
    }
    return true;
}

} // namespace RecipeBatch
