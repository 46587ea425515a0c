// The store's scans: recipe search by name and by ingredient text, and the
// ingredient names a recipe needs.
//
// Keys match whole characters only. Recipe texts are GBK bytes, where the
// trail byte of one character and the lead byte of the next can together
// look like a third character; such a place is not an occurrence.
#include "DataAccess.h"

#include "PinyinKeys.h"
#include "RecipeKeys.h"
#include "StoreEngine.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Index of the first occurrence of `key` in `text` that starts on a
// character boundary, or -1. Both are GBK bytes and `key` is whole
// characters, so a match that starts on a boundary also ends on one.
qsizetype indexOnBoundary(QByteArrayView text, QByteArrayView key)
{
    qsizetype boundary = 0; // a character boundary at or before every later candidate
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(key, from);
        if (at < 0)
            return -1;
        while (boundary < at)
            boundary += Gbk::isLeadByte(static_cast<unsigned char>(text[boundary])) ? 2 : 1;
        if (boundary == at)
            return at;
        from = at + 1;
    }
}

// The byte form a key must have to occur in a GBK text; empty when it
// cannot occur in one (empty, or a character without an exact GBK form,
// which would otherwise be searched for as '?').
QByteArray gbkKey(const QString &key)
{
    if (key.isEmpty())
        return {};
    QByteArray bytes = Gbk::encode(key);
    return Gbk::decode(bytes) == key ? bytes : QByteArray();
}

enum class Searched { Name, Source };

// Walks every recipe in table order and adds those whose name (as UTF-8)
// or scrambled ingredient bytes satisfy `matches` to `found`, then those
// of `bySound` (ids in table order) that did not. A search
// looks at every row, so it reads them through the engine directly: the
// value is looked at where the engine holds it, and only a recipe found
// has its name made into text.
template <typename Matches>
void scanRecipes(const QSqlDatabase &db, Searched searched, Matches &&matches, const QList<RowLocator> &bySound,
                 QList<TMainDataModule::SearchHit> &found)
{
    const char *sql = searched == Searched::Name ? "SELECT id, name, name FROM Cookbook ORDER BY id"
                                                 : "SELECT id, name, source FROM Cookbook ORDER BY id";
    QList<TMainDataModule::SearchHit> soundOnly;
    qsizetype nextBySound = 0;
    // Whether a row the key did not match is found by its sound.
    auto foundBySound = [&](RowLocator id) {
        while (nextBySound < bySound.size() && bySound[nextBySound] < id)
            ++nextBySound;
        return nextBySound < bySound.size() && bySound[nextBySound] == id;
    };
    sqlite3 *engine = StoreEngine::handle(db);
    if (!engine) {
        StoreEngine::scanServer(db, sql, [&](const StoreEngine::ServerRow &row) {
            const RowLocator id = StoreEngine::serverInteger(row[0]);
            QList<TMainDataModule::SearchHit> *into = &found;
            if (!matches(row[2])) {
                if (!foundBySound(id))
                    return;
                into = &soundOnly;
            }
            into->append({id, QString::fromUtf8(row[1])});
        });
        found += soundOnly;
        return;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(engine, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const RowLocator id = sqlite3_column_int64(stmt, 0);
        const void *bytes = searched == Searched::Name ? static_cast<const void *>(sqlite3_column_text(stmt, 2))
                                                       : sqlite3_column_blob(stmt, 2);
        const QByteArrayView value(static_cast<const char *>(bytes), sqlite3_column_bytes(stmt, 2));
        QList<TMainDataModule::SearchHit> *into = &found;
        if (!matches(value)) {
            if (!foundBySound(id))
                continue;
            into = &soundOnly;
        }
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        into->append({id, QString::fromUtf8(name, sqlite3_column_bytes(stmt, 1))});
    }
    sqlite3_finalize(stmt);
    found += soundOnly;
}

// A key holding Latin letters also finds the recipes whose pinyin it
// matches (PinyinKeys.h), listed after those its characters find.
QList<RowLocator> foundBySound(const QSqlDatabase &db, bool haveKeys, RecipeKeysTable::Column column,
                               const QString &key)
{
    if (!haveKeys)
        return {};
    return RecipeKeysTable::matching(db, column, PinyinKey(key, PinyinReader::shared()));
}

// A key in traditional characters also finds texts written in simplified
// ones; empty when the key has no traditional character.
QString simplifiedKey(const QString &key)
{
    const QString simplified = PinyinReader::shared().simplified(key);
    return simplified == key ? QString() : simplified;
}

} // namespace

bool TMainDataModule::SearchCookBookName(const QString &key, QList<SearchHit> &found) const
{
    if (key.isEmpty() || !m_open[MainTable])
        return false;
    // Names are read as UTF-8. A UTF-8 key found in UTF-8 bytes always
    // stands on whole characters, so the bytes are searched as they are.
    const QByteArray utf8Key = key.toUtf8();
    const QByteArray simplified = simplifiedKey(key).toUtf8();
    const QList<RowLocator> bySound = foundBySound(db(), m_hasRecipeKeys, RecipeKeysTable::Column::Name, key);
    const qsizetype before = found.size();
    scanRecipes(db(), Searched::Name, [&](QByteArrayView name) {
        return name.indexOf(utf8Key) >= 0 || (!simplified.isEmpty() && name.indexOf(simplified) >= 0);
    }, bySound, found);
    return found.size() > before;
}

bool TMainDataModule::SearchCookBookSource(const QString &key, QList<SearchHit> &found) const
{
    if (key.isEmpty() || !m_open[MainTable])
        return true;
    const QByteArray bytes = gbkKey(key);
    const QByteArray simplified = gbkKey(simplifiedKey(key));
    const QList<RowLocator> bySound = foundBySound(db(), m_hasRecipeKeys, RecipeKeysTable::Column::Source, key);
    if (bytes.isEmpty() && simplified.isEmpty() && bySound.isEmpty())
        return true;
    // The ingredient text is searched in its byte form: decoding every
    // recipe of a large library would cost more than reading it.
    QByteArray buffer;
    scanRecipes(db(), Searched::Source, [&](QByteArrayView scrambled) {
        if (bytes.isEmpty() && simplified.isEmpty())
            return false;
        const QByteArrayView text = StringCryp::UnscrambleInto(scrambled, buffer);
        return (!bytes.isEmpty() && indexOnBoundary(text, bytes) >= 0)
            || (!simplified.isEmpty() && indexOnBoundary(text, simplified) >= 0);
    }, bySound, found);
    return true;
}

QStringList TMainDataModule::sourceNamesInIndexOrder() const
{
    QStringList names;
    if (!m_open[SourceListTable])
        return names;
    // The list is read in the order of its index `namelength`, whose key and
    // direction the library file defines (longest names first in the files
    // this program creates). The index is a length expression, possibly with
    // the name after it; the ORDER BY is put together from those two terms
    // only, in the directions the file gives.
    QString order;
    if (!StoreEngine::isServer(db())) {
        QSqlQuery info(db());
        if (info.exec(QStringLiteral("PRAGMA index_xinfo(namelength)"))) {
            QStringList terms;
            while (info.next()) {
                if (info.value(5).toInt() == 0) // key = 0: the row id after the key columns
                    continue;
                const int cid = info.value(1).toInt();
                const QString column = info.value(2).toString().toLower();
                QString term;
                if (cid == -2)
                    term = QStringLiteral("length(name)");
                else if (column == QLatin1String("name") || column == QLatin1String("id"))
                    term = column;
                else
                    break; // not the index this program knows; fall back below
                if (info.value(3).toInt() != 0)
                    term += QStringLiteral(" DESC");
                const QString collation = info.value(4).toString().toUpper();
                if (collation == QLatin1String("NOCASE") || collation == QLatin1String("RTRIM"))
                    term += QStringLiteral(" COLLATE ") + collation;
                terms << term;
            }
            order = terms.join(QStringLiteral(", "));
        }
    }
    // A server library has the index as this program makes it.
    if (order.isEmpty())
        order = QStringLiteral("length(name) DESC, ") + StoreEngine::byCodePoint(db(), QStringLiteral("name"));
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sourcelist ORDER BY %1, id").arg(order)))
        return names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

namespace {

void appendSourceNames(const QByteArray &scrambledSource, const QStringList &known, QStringList &list)
{
    QString text = Gbk::decode(StringCryp::UnscrambleText(scrambledSource));
    if (text.isEmpty())
        return;
    for (const QString &name : known) {
        if (name.isEmpty() || !text.contains(name, Qt::CaseSensitive))
            continue;
        if (!list.contains(name, Qt::CaseInsensitive))
            list << name;
        // The place is used up, whether the name was listed now or for an
        // earlier dish: a shorter name that is part of this one ("油" in
        // "食用油"), listed later in index order, is not found there again.
        text.replace(name, QStringLiteral("/"), Qt::CaseSensitive);
    }
}

} // namespace

bool TMainDataModule::GetCurSourceList(QStringList &list) const
{
    if (m_current.locator == NoLocator)
        return true;
    appendSourceNames(m_current.source, sourceNamesInIndexOrder(), list);
    return true;
}

bool TMainDataModule::GetSourceListOf(RowLocator locator, QStringList &list) const
{
    const std::optional<CookbookRow> row = recipe(locator);
    if (!row)
        return false;
    appendSourceNames(row->source, sourceNamesInIndexOrder(), list);
    return true;
}

std::optional<RowLocator> TMainDataModule::locatorAt(int rowNumber) const
{
    if (!m_open[MainTable] || rowNumber < 0)
        return std::nullopt;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM Cookbook ORDER BY id LIMIT 1 OFFSET ?"));
    q.addBindValue(rowNumber);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}
