// The store's scans: recipe search by name and by ingredient text, and the
// ingredient names a recipe needs.
//
// Keys match whole characters only. Recipe texts are GBK bytes, where the
// trail byte of one character and the lead byte of the next can together
// look like a third character; such a place is not an occurrence.
#include "DataAccess.h"

#include "PinyinKeys.h"
#include "RecipeKeys.h"
#include "SearchGrams.h"
#include "SpellingVariants.h"
#include "ServerSearch.h"
#include "StoreEngine.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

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

using Hits = QList<TMainDataModule::SearchHit>;

// A statement of the engine's, finalised however the scope is left.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *engine, const QByteArray &sql)
    {
        if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
};

// One read transaction over a whole search of a local library: the many
// small reads of an indexed search then share one lock of the file and
// the pages the engine holds, instead of taking and checking them each.
// Inside a transaction of the caller's, that one is used.
class ReadTogether
{
public:
    explicit ReadTogether(const QSqlDatabase &db)
        : m_engine(StoreEngine::handle(db))
    {
        m_own = m_engine && sqlite3_get_autocommit(m_engine)
            && sqlite3_exec(m_engine, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReadTogether()
    {
        // Nothing was written: ending it either way leaves the file as it was.
        if (m_own && sqlite3_exec(m_engine, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_engine, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTogether(const ReadTogether &) = delete;
    ReadTogether &operator=(const ReadTogether &) = delete;

private:
    sqlite3 *m_engine;
    bool m_own = false;
};

// The recipes that may hold a key: a subquery of searchgrams, with its
// values bound from `next` on.
QByteArray candidatesOf(const SearchGrams::Probe &probe)
{
    if (probe.all.empty())
        return QByteArrayLiteral("SELECT id FROM searchgrams WHERE gram BETWEEN ? AND ?");
    QByteArray sql;
    for (size_t i = 0; i < probe.all.size(); ++i)
        sql += i ? QByteArrayLiteral(" INTERSECT SELECT id FROM searchgrams WHERE gram = ?")
                 : QByteArrayLiteral("SELECT id FROM searchgrams WHERE gram = ?");
    return sql;
}

void bindProbe(sqlite3_stmt *stmt, const SearchGrams::Probe &probe, int &next)
{
    if (probe.all.empty()) {
        sqlite3_bind_int64(stmt, next++, probe.from);
        sqlite3_bind_int64(stmt, next++, probe.to);
        return;
    }
    for (const qint64 gram : probe.all)
        sqlite3_bind_int64(stmt, next++, gram);
}

// Walks the recipes in table order and adds those whose name (as UTF-8)
// or scrambled ingredient bytes satisfy `matches` to `found`. With probes
// only the recipes searchgrams names for one of them are read; without,
// every recipe. The value is looked at where the engine holds it, and
// only a recipe found has its name made into text. False when the engine
// failed (a damaged index): `found` is then as it was.
template <typename Matches>
bool readMatching(sqlite3 *engine, Searched searched, const std::vector<SearchGrams::Probe> &probes,
                  Matches &matches, Hits &found)
{
    QByteArray sql = searched == Searched::Name ? QByteArrayLiteral("SELECT id, name, name FROM Cookbook")
                                                : QByteArrayLiteral("SELECT id, name, source FROM Cookbook");
    for (size_t i = 0; i < probes.size(); ++i)
        sql += (i ? QByteArrayLiteral(" OR id IN (") : QByteArrayLiteral(" WHERE id IN (")) + candidatesOf(probes[i]) + ')';
    sql += " ORDER BY id";
    Statement query(engine, sql);
    if (!query.stmt)
        return false;
    int next = 1;
    for (const SearchGrams::Probe &probe : probes)
        bindProbe(query.stmt, probe, next);
    sqlite3_stmt *stmt = query.stmt;
    const qsizetype before = found.size();
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        const void *bytes = searched == Searched::Name ? static_cast<const void *>(sqlite3_column_text(stmt, 2))
                                                       : sqlite3_column_blob(stmt, 2);
        const QByteArrayView value(static_cast<const char *>(bytes), sqlite3_column_bytes(stmt, 2));
        if (!matches(value))
            continue;
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        found.append({sqlite3_column_int64(stmt, 0), QString::fromUtf8(name, sqlite3_column_bytes(stmt, 1))});
    }
    if (step == SQLITE_DONE)
        return true;
    found.resize(before);
    return false;
}

// Adds the recipes of `bySound` (ids in table order) that `found` does not
// hold yet, after them, in table order.
void appendBySound(sqlite3 *engine, const QList<RowLocator> &bySound, qsizetype firstFound, Hits &found)
{
    if (bySound.isEmpty())
        return;
    QSet<RowLocator> already;
    for (qsizetype i = firstFound; i < found.size(); ++i)
        already.insert(found[i].locator);
    Statement name(engine, QByteArrayLiteral("SELECT name FROM Cookbook WHERE id = ?"));
    if (!name.stmt)
        return;
    for (const RowLocator id : bySound) {
        if (already.contains(id))
            continue;
        sqlite3_reset(name.stmt);
        sqlite3_bind_int64(name.stmt, 1, id);
        if (sqlite3_step(name.stmt) != SQLITE_ROW)
            continue;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(name.stmt, 0));
        found.append({id, QString::fromUtf8(text, sqlite3_column_bytes(name.stmt, 0))});
    }
}

// searchRecipes() on a server library (ServerSearch.h), the same steps.
template <typename Matches>
void searchServer(const QSqlDatabase &db, Searched searched, bool useGrams,
                  const std::vector<SearchGrams::Probe> &probes, Matches &matches, const QList<RowLocator> &bySound,
                  Hits &found)
{
    const ServerSearch::Column column = searched == Searched::Name ? ServerSearch::Column::Name
                                                                   : ServerSearch::Column::Source;
    const ServerSearch::Matches test = [&matches](QByteArrayView value) { return matches(value); };
    const qsizetype before = found.size();
    const bool narrowed = useGrams && (probes.empty() || ServerSearch::readMatching(db, column, &probes, test, found));
    if (!narrowed)
        ServerSearch::readMatching(db, column, nullptr, test, found);
    ServerSearch::appendBySound(db, bySound, before, found);
}

// The recipes `matches` accepts in table order, then those only their
// sound found. With searchgrams only the recipes it names for a probe
// are read; a failure there (a damaged index) falls back to reading them
// all, so a search never loses a recipe to the index.
template <typename Matches>
void searchRecipes(const QSqlDatabase &db, Searched searched, bool useGrams,
                   const std::vector<SearchGrams::Probe> &probes, Matches &&matches, const QList<RowLocator> &bySound,
                   Hits &found)
{
    sqlite3 *engine = StoreEngine::handle(db);
    if (!engine) {
        searchServer(db, searched, useGrams, probes, matches, bySound, found);
        return;
    }
    const qsizetype before = found.size();
    const bool narrowed = useGrams && (probes.empty() || readMatching(engine, searched, probes, matches, found));
    if (!narrowed)
        readMatching(engine, searched, {}, matches, found);
    appendBySound(engine, bySound, before, found);
}

// A key holding Latin letters also finds the recipes whose pinyin it
// matches (PinyinKeys.h), listed after those its characters find.
QList<RowLocator> foundBySound(const QSqlDatabase &db, bool haveKeys, bool haveGrams, RecipeKeysTable::Column column,
                               const QString &key)
{
    if (!haveKeys)
        return {};
    return RecipeKeysTable::matching(db, column, PinyinKey(key, PinyinReader::shared()), haveGrams);
}

// The other forms a key is also searched by: a key in traditional
// characters finds texts written in simplified ones, and a word spelled
// two ways (西红柿, 番茄) finds both spellings.
QStringList otherFormsOf(const QString &key)
{
    QStringList forms = SpellingVariants::otherSpellings(key);
    const QString simplified = PinyinReader::shared().simplified(key);
    if (simplified != key) {
        forms.prepend(simplified);
        for (const QString &spelling : SpellingVariants::otherSpellings(simplified)) {
            if (spelling != key && !forms.contains(spelling))
                forms.append(spelling);
        }
    }
    return forms;
}

} // namespace

bool TMainDataModule::SearchCookBookName(const QString &key, QList<SearchHit> &found) const
{
    const auto held = deadline();
    if (key.isEmpty() || !m_open[MainTable])
        return false;
    // Names are read as UTF-8. A UTF-8 key found in UTF-8 bytes always
    // stands on whole characters, so the bytes are searched as they are.
    QList<QByteArray> keys{key.toUtf8()};
    std::vector<SearchGrams::Probe> probes{SearchGrams::probeName(key)};
    for (const QString &form : otherFormsOf(key)) {
        keys.append(form.toUtf8());
        probes.push_back(SearchGrams::probeName(form));
    }
    const ReadTogether together(db());
    const QList<RowLocator> bySound = foundBySound(db(), m_hasRecipeKeys, m_hasSearchGrams, RecipeKeysTable::Column::Name, key);
    const qsizetype before = found.size();
    searchRecipes(db(), Searched::Name, m_hasSearchGrams, probes, [&](QByteArrayView name) {
        return std::any_of(keys.cbegin(), keys.cend(), [name](const QByteArray &k) { return name.indexOf(k) >= 0; });
    }, bySound, found);
    return found.size() > before;
}

bool TMainDataModule::SearchCookBookSource(const QString &key, QList<SearchHit> &found) const
{
    const auto held = deadline();
    if (key.isEmpty() || !m_open[MainTable])
        return true;
    // A form without a GBK spelling cannot occur in the GBK text.
    QList<QByteArray> keys;
    for (const QString &form : QStringList{key} + otherFormsOf(key)) {
        const QByteArray bytes = gbkKey(form);
        if (!bytes.isEmpty() && !keys.contains(bytes))
            keys.append(bytes);
    }
    const ReadTogether together(db());
    const QList<RowLocator> bySound = foundBySound(db(), m_hasRecipeKeys, m_hasSearchGrams, RecipeKeysTable::Column::Source, key);
    if (keys.isEmpty() && bySound.isEmpty())
        return true;
    // The ingredient text is searched in its byte form: decoding every
    // recipe of a large library would cost more than reading it.
    std::vector<SearchGrams::Probe> probes;
    for (const QByteArray &k : std::as_const(keys))
        probes.push_back(SearchGrams::probeSource(k));
    QByteArray buffer;
    searchRecipes(db(), Searched::Source, m_hasSearchGrams, probes, [&](QByteArrayView scrambled) {
        if (keys.isEmpty())
            return false;
        const QByteArrayView text = StringCryp::UnscrambleInto(scrambled, buffer);
        return std::any_of(keys.cbegin(), keys.cend(), [text](const QByteArray &k) { return indexOnBoundary(text, k) >= 0; });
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
    const auto held = deadline();
    if (m_current.locator == NoLocator)
        return true;
    appendSourceNames(m_current.source, sourceNamesInIndexOrder(), list);
    return true;
}

bool TMainDataModule::GetSourceListOf(RowLocator locator, QStringList &list) const
{
    const auto held = deadline();
    const std::optional<CookbookRow> row = recipe(locator);
    if (!row)
        return false;
    appendSourceNames(row->source, sourceNamesInIndexOrder(), list);
    return true;
}

std::optional<RowLocator> TMainDataModule::locatorAt(int rowNumber) const
{
    const auto held = deadline();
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
