#include "SearchGrams.h"

#include "PinyinKeys.h"
#include "PinyinSyllables.h"
#include "RecipeKeys.h"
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

qint64 twoLetters(QByteArrayView syllable)
{
    return (qint64(uchar(syllable[0])) << 8) | uchar(syllable[1]);
}

qint64 initial(QByteArrayView syllable)
{
    return uchar(syllable[0]);
}

// The field of a sound row of a name's kind, for the text spelled.
Field of(Field kind, Spelled what)
{
    return what == Spelled::Name ? kind : Field(int(kind) + SourceSound);
}

qint64 headOf(QByteArrayView syllable, Spelled what)
{
    return gram(of(Field::SyllableHead, what), initial(syllable),
                syllable.size() > 1 ? qint64(uchar(syllable[1])) + 1 : EndMark);
}

// The row of two neighbouring syllables (or pieces of a key) that says
// most about them: the pair of initials, or with two letters of the first
// (and of the second).
qint64 neighboursOf(QByteArrayView first, QByteArrayView second, Spelled what)
{
    if (first.size() < 2)
        return gram(of(Field::SyllablePair, what), initial(first), initial(second) + 1);
    if (second.size() < 2)
        return gram(of(Field::HeadAndInitial, what), twoLetters(first), initial(second) + 1);
    return gram(of(Field::TwoHeads, what), twoLetters(first), twoLetters(second) + 1);
}

qint64 tripleOf(QByteArrayView first, QByteArrayView second, QByteArrayView third, Spelled what)
{
    return gram(of(Field::SyllableTriple, what), (initial(first) << 8) | initial(second), initial(third) + 1);
}

qint64 oddSyllable(Spelled what)
{
    return gram(of(Field::OddSyllable, what), 0, EndMark);
}

// The sound rows of a spelled text (letters, ' ' between syllables, '/'
// between runs).
std::vector<qint64> soundOf(QByteArrayView spelled, Spelled what)
{
    std::vector<qint64> grams;
    // The two syllables before this one in its run, the nearer first.
    QByteArrayView before[2];
    for (qsizetype i = 0; i < spelled.size();) {
        const char c = spelled[i];
        if (c == '/') {
            before[0] = before[1] = {};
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
        const QByteArrayView syllable = spelled.sliced(i, end - i);
        grams.push_back(headOf(syllable, what));
        if (!PinyinSyllables::isSyllable(syllable))
            grams.push_back(oddSyllable(what));
        if (!before[0].isEmpty()) {
            const QByteArrayView previous = before[0];
            grams.push_back(gram(of(Field::SyllablePair, what), initial(previous), initial(syllable) + 1));
            if (previous.size() > 1) {
                grams.push_back(gram(of(Field::HeadAndInitial, what), twoLetters(previous), initial(syllable) + 1));
                if (syllable.size() > 1)
                    grams.push_back(gram(of(Field::TwoHeads, what), twoLetters(previous), twoLetters(syllable) + 1));
            }
            if (!before[1].isEmpty())
                grams.push_back(tripleOf(before[1], previous, syllable, what));
        }
        before[1] = before[0];
        before[0] = syllable;
        i = end;
    }
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// The ways a key's letters are cut into pieces that are starts of
// syllables, each way as far as its first few pieces, and what each asks
// of a name.
class SoundCuts
{
public:
    SoundCuts(QByteArrayView letters, Spelled what)
        : m_letters(letters)
        , m_what(what)
        , m_finishes(size_t(letters.size()) + 1, false)
    {
        // Whether the letters from each place on can be cut at all.
        const qsizetype n = letters.size();
        m_finishes[size_t(n)] = true;
        for (qsizetype at = n - 1; at >= 0; --at) {
            for (qsizetype length = 1; at + length <= n && !m_finishes[size_t(at)]; ++length) {
                if (!PinyinSyllables::startsSyllable(letters.sliced(at, length)))
                    break;
                m_finishes[size_t(at)] = m_finishes[size_t(at + length)];
            }
        }
    }

    // The groups of the ways cut into at most `pieces` pieces, each way
    // cut off after that many; none when there are more than `most`.
    std::optional<std::vector<std::vector<qint64>>> groups(int pieces, size_t most)
    {
        m_groups.clear();
        m_pieces.clear();
        m_most = most;
        m_depth = pieces;
        m_tooMany = false;
        if (m_finishes[0])
            cut(0);
        if (m_tooMany)
            return std::nullopt;
        std::vector<std::vector<qint64>> kept;
        // A group holding all of another's rows names fewer recipes: the
        // other one names them already.
        std::sort(m_groups.begin(), m_groups.end(),
                  [](const auto &a, const auto &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
        for (const std::vector<qint64> &group : m_groups) {
            const bool covered = std::any_of(kept.begin(), kept.end(), [&](const std::vector<qint64> &k) {
                return std::includes(group.begin(), group.end(), k.begin(), k.end());
            });
            if (!covered)
                kept.push_back(group);
        }
        return kept;
    }

private:
    void cut(qsizetype at)
    {
        if (m_tooMany)
            return;
        if (at == m_letters.size() || int(m_pieces.size()) == m_depth) {
            addGroup();
            return;
        }
        for (qsizetype length = 1; at + length <= m_letters.size(); ++length) {
            const QByteArrayView piece = m_letters.sliced(at, length);
            if (!PinyinSyllables::startsSyllable(piece))
                break;
            if (!m_finishes[size_t(at + length)])
                continue;
            m_pieces.push_back(piece);
            cut(at + length);
            m_pieces.pop_back();
        }
    }

    void addGroup()
    {
        std::vector<qint64> group;
        const size_t k = m_pieces.size();
        if (k == 1) {
            // One syllable's start: its first two letters, the key being
            // two letters at least.
            group.push_back(headOf(m_pieces[0], m_what));
        } else if (k == 2) {
            group.push_back(neighboursOf(m_pieces[0], m_pieces[1], m_what));
            if (m_pieces[0].size() < 2 && m_pieces[1].size() > 1)
                group.push_back(headOf(m_pieces[1], m_what));
        } else {
            for (size_t j = 0; j + 2 < k; ++j)
                group.push_back(tripleOf(m_pieces[j], m_pieces[j + 1], m_pieces[j + 2], m_what));
            // The pairs of initials are in the triples already.
            for (size_t j = 0; j + 1 < k; ++j) {
                if (m_pieces[j].size() > 1)
                    group.push_back(neighboursOf(m_pieces[j], m_pieces[j + 1], m_what));
            }
        }
        std::sort(group.begin(), group.end());
        group.erase(std::unique(group.begin(), group.end()), group.end());
        if (std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end())
            return;
        if (m_groups.size() == m_most) {
            m_tooMany = true;
            return;
        }
        m_groups.push_back(std::move(group));
    }

    QByteArrayView m_letters;
    Spelled m_what;
    std::vector<bool> m_finishes;
    std::vector<QByteArrayView> m_pieces;
    std::vector<std::vector<qint64>> m_groups;
    size_t m_most = 0;
    int m_depth = 0;
    bool m_tooMany = false;
};

} // namespace

SoundProbe probeSound(QByteArrayView letters, Spelled what)
{
    // One letter stands for the start of any syllable: not narrowed down.
    if (letters.size() < 2)
        return {};
    // Four pieces tell most keys apart; a long key of full syllables can
    // be cut in very many ways, where fewer pieces make fewer groups.
    constexpr size_t MostGroups = 48;
    SoundCuts cuts(letters, what);
    for (int pieces = 4; pieces >= 2; --pieces) {
        std::optional<std::vector<std::vector<qint64>>> groups = cuts.groups(pieces, MostGroups);
        if (!groups)
            continue;
        SoundProbe probe;
        probe.groups = std::move(*groups);
        probe.groups.push_back({oddSyllable(what)});
        return probe;
    }
    return {};
}

std::vector<qint64> ofName(const QString &name)
{
    return pairsOf(Field::Name, nameCharacters(name));
}

std::vector<qint64> ofSound(QByteArrayView spelled, Spelled what)
{
    return soundOf(spelled, what);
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

namespace {

// How much a row says about a name, the most first: the order a group's
// rows are read in, so that a group that names nobody ends early.
int weakness(qint64 g)
{
    int kind = int(g >> (FirstBits + SecondBits));
    if (kind > int(Field::TwoHeads))
        kind -= SourceSound;
    switch (Field(kind)) {
    case Field::TwoHeads:
        return 0;
    case Field::SyllableTriple:
        return 1;
    case Field::HeadAndInitial:
        return 2;
    case Field::SyllablePair:
        return 3;
    default:
        return 4;
    }
}

} // namespace

std::optional<std::vector<qint64>> candidates(const QSqlDatabase &db, const SoundProbe &probe)
{
    // A row held by more recipes than this is not read whole while a group
    // has a smaller one: reading it would cost more than testing what the
    // smaller ones name.
    constexpr int ReadAtMost = 2048;
    sqlite3 *engine = StoreEngine::handle(db);
    sqlite3_stmt *stmt = nullptr;
    if (!engine
        || sqlite3_prepare_v2(engine, "SELECT id FROM searchgrams WHERE gram = ? LIMIT ?", -1, &stmt, nullptr)
            != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    struct Read
    {
        std::vector<qint64> ids;
        bool whole = false;
    };
    std::vector<std::pair<qint64, Read>> known; // by gram, few
    bool failed = false;
    const auto read = [&](qint64 g, bool whole) -> const Read & {
        auto it = std::find_if(known.begin(), known.end(), [g](const auto &k) { return k.first == g; });
        if (it == known.end())
            it = known.insert(known.end(), {g, Read()});
        Read &r = it->second;
        if (r.whole || (!whole && !r.ids.empty()))
            return r;
        r.ids.clear();
        sqlite3_bind_int64(stmt, 1, g);
        sqlite3_bind_int64(stmt, 2, whole ? -1 : ReadAtMost + 1);
        int step;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
            r.ids.push_back(sqlite3_column_int64(stmt, 0));
        failed = failed || step != SQLITE_DONE;
        sqlite3_reset(stmt);
        r.whole = whole || r.ids.size() <= size_t(ReadAtMost);
        return r;
    };

    std::vector<qint64> found;
    for (std::vector<qint64> group : probe.groups) {
        if (group.empty())
            continue;
        std::stable_sort(group.begin(), group.end(), [](qint64 a, qint64 b) { return weakness(a) < weakness(b); });
        // The recipes holding every row read whole so far.
        std::optional<std::vector<qint64>> holding;
        for (const qint64 g : group) {
            const Read &r = read(g, false);
            if (!r.whole)
                continue;
            if (!holding) {
                holding = r.ids;
            } else {
                std::vector<qint64> both;
                std::set_intersection(holding->begin(), holding->end(), r.ids.begin(), r.ids.end(),
                                      std::back_inserter(both));
                holding = std::move(both);
            }
            if (holding->empty())
                break;
        }
        // Every row of the group is held by many recipes: the one that
        // says most is read whole.
        if (!holding)
            holding = read(group.front(), true).ids;
        found.insert(found.end(), holding->begin(), holding->end());
        if (failed)
            break;
    }
    sqlite3_finalize(stmt);
    if (failed)
        return std::nullopt;
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

namespace {

bool fillThroughQuery(QSqlDatabase &database, bool withKeys, QString *error)
{
    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    if (!exec(rows,
              withKeys ? QStringLiteral("SELECT c.id, c.name, c.source, k.namepinyin, s.sourcepinyin FROM Cookbook c "
                                        "LEFT JOIN recipekeys k ON k.id = c.id LEFT JOIN sourcekeys s ON s.id = c.id "
                                        "ORDER BY c.id")
                       : QStringLiteral("SELECT id, name, source, '', '' FROM Cookbook ORDER BY id"),
              error))
        return false;
    Writer writer(database);
    int pending = 0;
    QByteArray buffer;
    while (rows.next()) {
        const QByteArray scrambled = rows.value(2).toByteArray();
        writer.add(rows.value(0).toLongLong(), rows.value(1).toString(), StringCryp::UnscrambleInto(scrambled, buffer),
                   rows.value(3).toByteArray(), rows.value(4).toByteArray());
        if (++pending == 32768) {
            if (!writer.flush(error))
                return false;
            pending = 0;
        }
    }
    return writer.flush(error);
}

} // namespace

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

    // The pinyin as stored, which the sound search reads.
    q.finish();
    const bool withKeys = RecipeKeysTable::exists(database);
    // Read through the engine: wrapping every value for Qt would cost as
    // much as working out the pairs.
    sqlite3 *engine = StoreEngine::handle(database);
    if (!engine)
        return fillThroughQuery(database, withKeys, error);
    const char *sql = withKeys ? "SELECT c.id, c.name, c.source, k.namepinyin, s.sourcepinyin FROM Cookbook c "
                                 "LEFT JOIN recipekeys k ON k.id = c.id LEFT JOIN sourcekeys s ON s.id = c.id "
                                 "ORDER BY c.id"
                               : "SELECT id, name, source, '', '' FROM Cookbook ORDER BY id";
    sqlite3_stmt *rows = nullptr;
    const auto failed = [&] {
        if (error)
            *error = StoreQuery::failure(StoreQuery::Step::Exec, QString::fromUtf8(sqlite3_errmsg(engine)));
        sqlite3_finalize(rows);
        return false;
    };
    if (sqlite3_prepare_v2(engine, sql, -1, &rows, nullptr) != SQLITE_OK)
        return failed();
    Writer writer(database);
    int pending = 0;
    QByteArray buffer;
    int step;
    while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, 1)),
                                               sqlite3_column_bytes(rows, 1));
        const QByteArrayView scrambled(static_cast<const char *>(sqlite3_column_blob(rows, 2)),
                                       sqlite3_column_bytes(rows, 2));
        const auto spelled = [rows](int column) {
            return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(rows, column)),
                                  sqlite3_column_bytes(rows, column));
        };
        writer.add(sqlite3_column_int64(rows, 0), name, StringCryp::UnscrambleInto(scrambled, buffer), spelled(3),
                   spelled(4));
        // Stored some ten thousand recipes at a time: memory stays in tens
        // of MB, and each batch lands at the end of every pair's run of ids.
        if (++pending == 32768) {
            if (!writer.flush(error)) {
                sqlite3_finalize(rows);
                return false;
            }
            pending = 0;
        }
    }
    if (step != SQLITE_DONE)
        return failed();
    sqlite3_finalize(rows);
    return writer.flush(error);
}

Writer::Writer(const QSqlDatabase &db)
    : m_db(db)
{
}

void Writer::add(RowLocator id, const QString &name, QByteArrayView gbkSource, QByteArrayView spelledName,
                 QByteArrayView spelledSource)
{
    for (const qint64 g : soundOf(spelledName, Spelled::Name))
        m_rows.emplace_back(g, id);
    for (const qint64 g : soundOf(spelledSource, Spelled::Source))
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
        const std::vector<qint64> sound = soundOf(PinyinReader::shared().spell(name), Spelled::Name);
        grams.insert(grams.end(), sound.begin(), sound.end());
        const QByteArrayView text = StringCryp::UnscrambleInto(scrambled, buffer);
        const std::vector<qint64> source = ofSource(text);
        grams.insert(grams.end(), source.begin(), source.end());
        const std::vector<qint64> sourceSound =
            soundOf(PinyinReader::shared().spell(Gbk::decode(text)), Spelled::Source);
        grams.insert(grams.end(), sourceSound.begin(), sourceSound.end());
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
