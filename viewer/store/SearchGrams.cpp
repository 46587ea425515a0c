#include "SearchGrams.h"

#include "PinyinKeys.h"
#include "ServerSearchGrams.h"
#include "StoreEngine.h"
#include "StoreQuery.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace SearchGrams {

namespace {

// A pair is one number: the field, the first character, and the second
// character plus one, or 0 where the text ends.
constexpr int SecondBits = 22;
constexpr int FirstBits = 22;
constexpr qint64 EndMark = 0;
constexpr qint64 LargestSecond = (qint64(1) << SecondBits) - 1;

qint64 gram(Field field, qint64 first, qint64 secondPlusOne)
{
    return (qint64(field) << (FirstBits + SecondBits)) | (first << SecondBits) | secondPlusOne;
}

// The characters of a name as the name search compares them: the code
// points of its UTF-8 form.
QList<uint> nameCharacters(const QString &text)
{
    return QString::fromUtf8(text.toUtf8()).toUcs4();
}

// The characters of GBK bytes as the ingredient search cuts them.
QList<uint> gbkCharacters(QByteArrayView bytes)
{
    QList<uint> units;
    units.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (Gbk::isLeadByte(lead)) {
            const uint trail = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            units.append(0x10000u | (uint(lead) << 8) | trail);
            i += 2;
        } else {
            units.append(lead);
            ++i;
        }
    }
    return units;
}

std::vector<qint64> pairsOf(Field field, const QList<uint> &units)
{
    std::vector<qint64> grams;
    grams.reserve(units.size());
    for (qsizetype i = 0; i < units.size(); ++i) {
        const qint64 second = i + 1 < units.size() ? qint64(units[i + 1]) + 1 : EndMark;
        grams.push_back(gram(field, units[i], second));
    }
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// A key's pairs, all of which a text holding the key holds (the key may
// stand anywhere, so its last character is not paired with the end). A
// few of them narrow the search down as well as all would.
Probe probeOf(Field field, const QList<uint> &units)
{
    constexpr size_t MostPairs = 6;
    Probe probe;
    if (units.size() == 1) {
        probe.from = gram(field, units[0], EndMark);
        probe.to = gram(field, units[0], LargestSecond);
        return probe;
    }
    for (qsizetype i = 0; i + 1 < units.size(); ++i)
        probe.all.push_back(gram(field, units[i], qint64(units[i + 1]) + 1));
    std::sort(probe.all.begin(), probe.all.end());
    probe.all.erase(std::unique(probe.all.begin(), probe.all.end()), probe.all.end());
    if (probe.all.size() > MostPairs) {
        std::vector<qint64> spread;
        for (size_t k = 0; k < MostPairs; ++k)
            spread.push_back(probe.all[k * (probe.all.size() - 1) / (MostPairs - 1)]);
        probe.all = std::move(spread);
    }
    return probe;
}

bool exec(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = StoreQuery::errorText(q);
    return false;
}

// The syllable starts of a spelled name (letters, ' ' between syllables,
// '/' between runs).
std::vector<qint64> soundOf(QByteArrayView spelled)
{
    std::vector<qint64> grams;
    char previousInitial = 0; // of the syllable before, in this run
    for (qsizetype i = 0; i < spelled.size();) {
        const char c = spelled[i];
        if (c == '/') {
            previousInitial = 0;
            ++i;
            continue;
        }
        if (c == ' ') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < spelled.size() && spelled[end] != ' ' && spelled[end] != '/')
            ++end;
        const qint64 second = end - i > 1 ? qint64(uchar(spelled[i + 1])) + 1 : EndMark;
        grams.push_back(gram(Field::SyllableHead, uchar(c), second));
        if (previousInitial)
            grams.push_back(gram(Field::SyllablePair, uchar(previousInitial), qint64(uchar(c)) + 1));
        if (end - i > MaxSyllable)
            grams.push_back(gram(Field::LongSyllable, 0, EndMark));
        previousInitial = c;
        i = end;
    }
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

} // namespace

std::vector<qint64> probeSound(QByteArrayView letters)
{
    std::vector<qint64> any{gram(Field::LongSyllable, 0, EndMark)};
    const qsizetype n = letters.size();
    if (n == 0)
        return {};
    const auto letter = [&](qsizetype i) { return qint64(uchar(letters[i])); };
    // One syllable: the key is its start. A one-letter key is any syllable
    // that starts with it, and is not narrowed down here.
    if (n == 1)
        return {};
    if (n <= MaxSyllable)
        any.push_back(gram(Field::SyllableHead, letter(0), letter(1) + 1));
    // Two or more: the first syllable gives letters 0 to j-1, the next one
    // starts at letter j.
    for (qsizetype j = 1; j < n && j <= MaxSyllable; ++j)
        any.push_back(gram(Field::SyllablePair, letter(0), letter(j) + 1));
    std::sort(any.begin(), any.end());
    any.erase(std::unique(any.begin(), any.end()), any.end());
    return any;
}

std::vector<qint64> ofName(const QString &name)
{
    return pairsOf(Field::Name, nameCharacters(name));
}

std::vector<qint64> ofSource(QByteArrayView gbkText)
{
    return pairsOf(Field::Source, gbkCharacters(gbkText));
}

Probe probeName(const QString &key)
{
    return key.isEmpty() ? Probe() : probeOf(Field::Name, nameCharacters(key));
}

Probe probeSource(QByteArrayView gbkKey)
{
    return gbkKey.isEmpty() ? Probe() : probeOf(Field::Source, gbkCharacters(gbkKey));
}

bool exists(const QSqlDatabase &db)
{
    if (StoreEngine::isServer(db))
        return ServerSearchGrams::exists(db);
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'searchgrams'"))
        && q.next();
}

bool addTo(QSqlDatabase &database, QString *error)
{
    if (StoreEngine::isServer(database))
        return ServerSearchGrams::fill(database, error);
    QSqlQuery q(database);
    // The pair leads the key: a search reads one pair's recipes in a row.
    // Rows left from an earlier fill go first, so the table is rebuilt
    // whole whatever state it was in.
    if (!exec(q,
              QStringLiteral("CREATE TABLE IF NOT EXISTS searchgrams (gram INTEGER NOT NULL, id INTEGER NOT NULL, "
                             "PRIMARY KEY (gram, id)) WITHOUT ROWID"),
              error)
        || !exec(q, QStringLiteral("DELETE FROM searchgrams"), error))
        return false;
    // A file without a recipe table has nothing to fill.
    if (!exec(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'cookbook' COLLATE NOCASE"),
              error))
        return false;
    if (!q.next())
        return true;
    q.finish();

    // The names' pinyin as stored, which the sound search reads.
    const bool withKeys =
        q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'recipekeys'")) && q.next();
    q.finish();
    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    if (!exec(rows,
              withKeys ? QStringLiteral("SELECT c.id, c.name, c.source, k.namepinyin FROM Cookbook c "
                                        "LEFT JOIN recipekeys k ON k.id = c.id ORDER BY c.id")
                       : QStringLiteral("SELECT id, name, source, '' FROM Cookbook ORDER BY id"),
              error))
        return false;
    Writer writer(database);
    int pending = 0;
    QByteArray buffer;
    while (rows.next()) {
        const QByteArray scrambled = rows.value(2).toByteArray();
        writer.add(rows.value(0).toLongLong(), rows.value(1).toString(), StringCryp::UnscrambleInto(scrambled, buffer),
                   rows.value(3).toByteArray());
        // Stored some ten thousand recipes at a time: memory stays in tens
        // of MB, and each batch lands at the end of every pair's run of ids.
        if (++pending == 32768) {
            if (!writer.flush(error))
                return false;
            pending = 0;
        }
    }
    return writer.flush(error);
}

Writer::Writer(const QSqlDatabase &db)
    : m_db(db)
{
}

void Writer::add(RowLocator id, const QString &name, QByteArrayView gbkSource, QByteArrayView spelledName)
{
    for (const qint64 g : soundOf(spelledName))
        m_rows.emplace_back(g, id);
    for (const qint64 g : ofName(name))
        m_rows.emplace_back(g, id);
    for (const qint64 g : ofSource(gbkSource))
        m_rows.emplace_back(g, id);
}

namespace {

// Rows come in recipe by recipe, as a rule with rising ids: a stable sort
// by pair alone puts them in key order (and any order would store the same
// rows). One byte of the pair a pass, each a pass over the rows.
void sortByPair(std::vector<std::pair<qint64, RowLocator>> &rows)
{
    qint64 bits = 0;
    for (const auto &row : rows)
        bits |= row.first;
    std::vector<std::pair<qint64, RowLocator>> sorted(rows.size());
    for (int shift = 0; shift < 64 && (quint64(bits) >> shift) != 0; shift += 8) {
        size_t start[257] = {};
        for (const auto &row : rows)
            ++start[((quint64(row.first) >> shift) & 0xFF) + 1];
        for (int b = 1; b <= 256; ++b)
            start[b] += start[b - 1];
        for (const auto &row : rows)
            sorted[start[(quint64(row.first) >> shift) & 0xFF]++] = row;
        rows.swap(sorted);
    }
}

} // namespace

bool Writer::flush(QString *error)
{
    sortByPair(m_rows);
    const bool ok = StoreEngine::isServer(m_db) ? ServerSearchGrams::store(m_db, m_rows, error)
        : StoreEngine::handle(m_db)             ? storeThroughEngine(error)
                                                : storeThroughQuery(error);
    m_rows.clear();
    return ok;
}

// A file of 100,000 recipes holds millions of rows: on SQLite they go in
// through prepared statements of the engine's own, with no value wrapped
// on the way, and many rows a statement, since running a statement costs
// more than putting one row into the table.
bool Writer::storeThroughEngine(QString *error)
{
    constexpr size_t RowsPerStatement = 256;
    sqlite3 *engine = StoreEngine::handle(m_db);
    sqlite3_stmt *stmt = nullptr;
    const auto failed = [&] {
        if (error)
            *error = StoreQuery::failure(StoreQuery::Step::Exec, QString::fromUtf8(sqlite3_errmsg(engine)));
        sqlite3_finalize(stmt);
        return false;
    };
    const auto prepare = [&](size_t rows) {
        QByteArray sql = QByteArrayLiteral("INSERT INTO searchgrams (gram, id) VALUES (?, ?)");
        sql += QByteArrayLiteral(", (?, ?)").repeated(qsizetype(rows) - 1);
        sql += QByteArrayLiteral(" ON CONFLICT DO NOTHING");
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK;
    };
    size_t prepared = 0; // rows the statement in `stmt` takes
    for (size_t at = 0; at < m_rows.size(); at += RowsPerStatement) {
        const size_t count = std::min(RowsPerStatement, m_rows.size() - at);
        if (count != prepared) {
            if (!prepare(count))
                return failed();
            prepared = count;
        }
        for (size_t r = 0; r < count; ++r) {
            sqlite3_bind_int64(stmt, int(2 * r + 1), m_rows[at + r].first);
            sqlite3_bind_int64(stmt, int(2 * r + 2), m_rows[at + r].second);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return failed();
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return true;
}

bool Writer::storeThroughQuery(QString *error)
{
    constexpr int RowsPerStatement = 256;
    const auto statement = [this](int rows) {
        QString sql = QStringLiteral("INSERT INTO searchgrams (gram, id) VALUES ");
        for (int r = 0; r < rows; ++r)
            sql += r ? QStringLiteral(", (?, ?)") : QStringLiteral("(?, ?)");
        sql += QStringLiteral(" ON CONFLICT DO NOTHING");
        QSqlQuery q(m_db);
        q.prepare(sql);
        return q;
    };
    const auto store = [error](QSqlQuery &q, const std::pair<qint64, RowLocator> *rows, int count) {
        for (int r = 0; r < count; ++r) {
            q.bindValue(2 * r, rows[r].first);
            q.bindValue(2 * r + 1, rows[r].second);
        }
        return StoreQuery::run(q, error);
    };
    const size_t whole = m_rows.size() / RowsPerStatement * RowsPerStatement;
    if (whole > 0) {
        QSqlQuery full = statement(RowsPerStatement);
        for (size_t at = 0; at < whole; at += RowsPerStatement) {
            if (!store(full, m_rows.data() + at, RowsPerStatement))
                return false;
        }
    }
    if (whole < m_rows.size()) {
        QSqlQuery rest = statement(int(m_rows.size() - whole));
        if (!store(rest, m_rows.data() + whole, int(m_rows.size() - whole)))
            return false;
    }
    return true;
}

namespace {

bool removeRecipesOf(QSqlQuery &recipes, const QSqlDatabase &db, QString *error)
{
    if (!StoreQuery::run(recipes, error))
        return false;
    // A server takes all the rows in a few statements.
    const bool server = StoreEngine::isServer(db);
    ServerSearchGrams::Rows serverRows;
    QByteArray buffer;
    while (recipes.next()) {
        const RowLocator id = recipes.value(0).toLongLong();
        const QByteArray scrambled = recipes.value(2).toByteArray();
        const QString name = recipes.value(1).toString();
        std::vector<qint64> grams = ofName(name);
        // Spelled as when the recipe came in; a reading changed since
        // leaves rows that only make a search look at a recipe in vain.
        const std::vector<qint64> sound = soundOf(PinyinReader::shared().spell(name));
        grams.insert(grams.end(), sound.begin(), sound.end());
        const std::vector<qint64> source = ofSource(StringCryp::UnscrambleInto(scrambled, buffer));
        grams.insert(grams.end(), source.begin(), source.end());
        if (server) {
            for (const qint64 g : grams)
                serverRows.emplace_back(g, id);
            continue;
        }
        // A few statements a recipe, each pair found by the table's key.
        constexpr size_t PairsPerStatement = 500;
        for (size_t at = 0; at < grams.size(); at += PairsPerStatement) {
            const size_t count = std::min(PairsPerStatement, grams.size() - at);
            QString sql = QStringLiteral("DELETE FROM searchgrams WHERE id = ? AND gram IN (?");
            sql += QStringLiteral(", ?").repeated(qsizetype(count) - 1) + QLatin1Char(')');
            QSqlQuery remove(db);
            remove.prepare(sql);
            remove.addBindValue(id);
            for (size_t i = at; i < at + count; ++i)
                remove.addBindValue(grams[i]);
            if (!StoreQuery::run(remove, error))
                return false;
        }
    }
    return !server || ServerSearchGrams::remove(db, serverRows, error);
}

} // namespace

bool removePackage(const QSqlDatabase &db, const QString &package, QString *error)
{
    QSqlQuery recipes(db);
    recipes.setForwardOnly(true);
    recipes.prepare(QStringLiteral("SELECT id, name, source FROM Cookbook WHERE package = ?"));
    recipes.addBindValue(package);
    return removeRecipesOf(recipes, db, error);
}

bool removeRecipe(const QSqlDatabase &db, RowLocator id, QString *error)
{
    QSqlQuery recipes(db);
    recipes.setForwardOnly(true);
    recipes.prepare(QStringLiteral("SELECT id, name, source FROM Cookbook WHERE id = ?"));
    recipes.addBindValue(id);
    return removeRecipesOf(recipes, db, error);
}

} // namespace SearchGrams
