/*
 * Strips HTML tags and listed entities from a page's text by rules held in two tables, and
 * supplies text helpers for titles, line breaks, trimming and case-insensitive search.
 * CleanerTables holds tag rules and entity replacements, each built from built-in arrays or
 * replaced from data files by loadReplacementFiles. Each setter checks its columns first and only
 * then swaps in the table, the rules and a NameIndex, an open-addressing hash of names uppercased
 * in ASCII whose row numbers index the rule and replacement lists directly. CleanHtmlTags walks
 * the text once, forward only, with cached searches for '>', ';' and each row's closing tag. Case
 * folding is ASCII only throughout.
 */
#include "HtmlTagCleaner.h"

#include "datapacket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace HtmlTagCleaner {

namespace {

// TrimLines strips it from line starts, and DropBlankLines counts it as blank.
constexpr char16_t IdeographicSpace = 0x3000;

// ASCII only: other letters, such as accented or full-width ones, are left as they are.
inline char16_t upperChar(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

inline char16_t lowerChar(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Example: "br" becomes "BR"; "é" is unchanged.
QString asciiUpper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(upperChar(text[i].unicode()));
    return out;
}

inline bool equalIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upperChar(a[i].unicode()) != upperChar(b[i].unicode()))
            return false;
    }
    return true;
}

// Space and every control character up to U+0020 count as trimmable; other Unicode spaces do not.
inline bool isTrimmed(char16_t c)
{
    return c <= 0x20;
}

// The whole 16-bit unit is XORed in, so names hash alike only when their uppercased UTF-16 units
// match.
inline quint32 hashStep(quint32 h, char16_t c)
{
    return (h ^ c) * 16777619u; // FNV-1a
}

// One built-in row of the tag table, in the order of its fields name, proc and repl.
struct TagRow
{
    const char16_t *name;
    int proc;
    const char16_t *repl;
};

// The cleaner's tag table in its fixed order.
constexpr TagRow BuiltInTags[] = {
    {u"ABBREV", 0, u""}, {u"ACRONYM", 0, u""}, {u"ADDRESS", 0, u""}, {u"APPLET", 0, u""},
    {u"AREA", 0, u""}, {u"AU", 0, u""}, {u"AUTHOR", 0, u""}, {u"B", 0, u""},
    {u"BANNER", 0, u""}, {u"BASE", 0, u""}, {u"BASEFONT", 0, u""}, {u"BGSOUND", 0, u""},
    {u"BIG", 0, u""}, {u"BLINK", 0, u""}, {u"BLOCKQUOTE", 0, u""}, {u"BQ", 0, u""},
    {u"BODY", 0, u""}, {u"BR", 2, u"Newline"}, {u"CAPTION", 0, u""}, {u"CENTER", 0, u""},
    {u"CITE", 0, u""}, {u"CODE", 0, u""}, {u"COL", 0, u""}, {u"COLGROUP", 0, u""},
    {u"CREDIT", 0, u""}, {u"DEL", 0, u""}, {u"DFN", 0, u""}, {u"DIR", 0, u""},
    {u"DIV", 0, u""}, {u"DL", 0, u""}, {u"DT", 0, u""}, {u"DD", 0, u""},
    {u"EM", 0, u""}, {u"EMBED", 0, u""}, {u"FIG", 0, u""}, {u"FN", 0, u""},
    {u"FONT", 0, u""}, {u"FORM", 0, u""}, {u"FRAME", 0, u""}, {u"FRAMESET", 0, u""},
    {u"HR", 0, u""}, {u"HTML", 0, u""}, {u"I", 0, u""}, {u"INPUT", 0, u""},
    {u"INS", 0, u""}, {u"ISINDEX", 0, u""}, {u"KBD", 0, u""}, {u"LANG", 0, u""},
    {u"LH", 0, u""}, {u"LI", 2, u"NewLine"}, {u"LISTING", 0, u""}, {u"MAP", 0, u""},
    {u"MARQUEE", 0, u""}, {u"MATH", 0, u""}, {u"MENU", 0, u""}, {u"META", 0, u""},
    {u"MULTICOL", 0, u""}, {u"NOBR", 0, u""}, {u"NOFRAMES", 0, u""}, {u"NOTE", 0, u""},
    {u"OL", 0, u""}, {u"OVERLAY", 0, u""}, {u"P", 2, u"Newline"}, {u"PARAM", 0, u""},
    {u"PERSON", 0, u""}, {u"PLAINTEXT", 0, u""}, {u"PRE", 0, u""}, {u"Q", 0, u""},
    {u"RANGE", 0, u""}, {u"SAMP", 0, u""}, {u"SCRIPT", 1, u""}, {u"SELECT", 0, u""},
    {u"SMALL", 0, u""}, {u"SPACER", 0, u""}, {u"SPOT", 0, u""}, {u"STRIKE", 0, u""},
    {u"STRONG", 0, u""}, {u"SUB", 0, u""}, {u"SUP", 0, u""}, {u"TAB", 0, u""},
    {u"TBODY", 0, u""}, {u"TD", 0, u""}, {u"TEXTAREA", 0, u""}, {u"TEXTFLOW", 0, u""},
    {u"TFOOT", 0, u""}, {u"TH", 0, u""}, {u"THEAD", 0, u""}, {u"TR", 0, u""},
    {u"TT", 0, u""}, {u"U", 0, u""}, {u"UL", 0, u""}, {u"VAR", 0, u""},
    {u"WBR", 0, u""}, {u"XMP", 0, u""}, {u"IFRAME", 1, u""}, {u"IMG", 1, u""},
    {u"H1", 2, u"Newline"}, {u"H2", 2, u"Newline"}, {u"H3", 2, u"Newline"}, {u"H4", 2, u"Newline"},
    {u"H5", 2, u"Newline"}, {u"H6", 2, u"Newline"}, {u"HEAD", 0, u"Newline"}, {u"TABLE", 2, u"Newline"},
    {u"TITLE", 2, u"Newline"}, {u"LINK", 1, u""}, {u"A", 1, u""}, {u"STYLE", 1, u""},
};
// The count is fixed here, so adding or removing a row means changing it too.
static_assert(sizeof(BuiltInTags) / sizeof(BuiltInTags[0]) == 108);

struct EntityRow
{
    const char16_t *name;
    const char16_t *repl;
};

// Names keep the '&' and ';' because CleanHtmlTags looks up the whole slice from '&' through the
// next ';'. An empty replacement deletes the entity.
constexpr EntityRow BuiltInEntities[] = {
    {u"&nbsp;", u""},
    {u"&amp;", u"&"},
    {u"&gt;", u">"},
    {u"&lt;", u"<"},
};

// `error` may be null, as when loadReplacementFiles falls back to a built-in table.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString missingColumn(QStringView column)
{
    return QStringLiteral("缺少“%1”列").arg(column);
}

// Position of the next `c` at or after a position. The cleaner only ever
// moves forward, so a search result stays valid until the position passes
// it, and "none" stays true for good: each character is looked at once,
// which keeps inputs like "<<<<..." without any '>' linear. A plain loop:
// most distances are a few characters, where a library call costs more
// than the scan.
class NextChar
{
public:
    // The viewed text must outlive this object, which keeps only a pointer into it.
    NextChar(QStringView text, char16_t c)
        : m_text(reinterpret_cast<const char16_t *>(text.data())), m_size(text.size()), m_c(c)
    {
    }
    qsizetype from(qsizetype pos)
    {
        // A remembered match at or after `pos` is still the next one, and once none is left there
        // is none for any later position.
        if (m_at == -1 || m_at >= pos)
            return m_at;
        while (pos < m_size && m_text[pos] != m_c)
            ++pos;
        m_at = pos < m_size ? pos : -1;
        return m_at;
    }

private:
    const char16_t *m_text;
    qsizetype m_size;
    char16_t m_c;
    qsizetype m_at = -2; // -2: not searched yet, -1: none left
};

// Whether "</" + name + ">" (ignoring case) starts at `pos`.
bool closingTagAt(QStringView text, qsizetype pos, QStringView name)
{
    // Expects `pos` at a '<'; `end` must lie inside the text so the '>' can be read. Example:
    // "</a>" at 0 with name "a" gives end 3, where the '>' is.
    const qsizetype end = pos + 2 + name.size();
    return end < text.size() && text[pos + 1] == u'/' && text[end] == u'>'
        && equalIgnoringCase(text.mid(pos + 2, name.size()), name);
}

} // namespace

QList<FieldDef> TagTableFields()
{
    return {{QStringLiteral("name"), FieldType::String, 12},
            {QStringLiteral("proc"), FieldType::String, 11},
            {QStringLiteral("repl"), FieldType::String, 32}};
}

QList<FieldDef> EntityTableFields()
{
    return {{QStringLiteral("name"), FieldType::String, 8},
            {QStringLiteral("repl"), FieldType::String, 8}};
}

// proc is stored as decimal text, the same form setTagTable parses back.
RecipeTable BuiltInTagTable()
{
    QList<QStringList> rows;
    rows.reserve(std::size(BuiltInTags));
    for (const TagRow &r : BuiltInTags)
        rows.append({QString::fromUtf16(r.name), QString::number(r.proc), QString::fromUtf16(r.repl)});
    RecipeTable table;
    table.assign(TagTableFields(), std::move(rows));
    return table;
}

RecipeTable BuiltInEntityTable()
{
    QList<QStringList> rows;
    for (const EntityRow &r : BuiltInEntities)
        rows.append({QString::fromUtf16(r.name), QString::fromUtf16(r.repl)});
    RecipeTable table;
    table.assign(EntityTableFields(), std::move(rows));
    return table;
}

// The built-in tables have every column, so these calls succeed without an error string.
CleanerTables::CleanerTables()
{
    setTagTable(BuiltInTagTable());
    setEntityTable(BuiltInEntityTable());
}

// All rows are checked before any member changes, so a missing column or a bad proc leaves the
// previous table, rules and index in place. An empty proc keeps TagRule's default.
bool CleanerTables::setTagTable(const RecipeTable &table, QString *error)
{
    const int nameColumn = table.fieldIndex(u"name");
    const int procColumn = table.fieldIndex(u"proc");
    const int replColumn = table.fieldIndex(u"repl");
    if (nameColumn < 0)
        return fail(error, missingColumn(u"name"));
    if (procColumn < 0)
        return fail(error, missingColumn(u"proc"));
    if (replColumn < 0)
        return fail(error, missingColumn(u"repl"));

    QList<TagRule> rules;
    rules.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        TagRule rule;
        rule.name = table.value(r, nameColumn);
        rule.repl = table.value(r, replColumn);
        const QString proc = table.value(r, procColumn).trimmed();
        if (!proc.isEmpty()) {
            bool ok = false;
            // The row number in the message counts from 1: proc "x" on the first row fails with
            // "第1行".
            rule.proc = proc.toInt(&ok);
            if (!ok)
                return fail(error, QStringLiteral("第%1行的“proc”不是整数：%2").arg(r + 1).arg(proc));
        }
        rules.append(rule);
    }
    QStringList names;
    names.reserve(rules.size());
    for (const TagRule &rule : std::as_const(rules))
        names.append(rule.name);

    // m_tags and the index are built from the same rows, so a row number found by name indexes
    // m_tags directly.
    m_tagTable = table;
    m_tags = std::move(rules);
    m_tagIndex.assign(names);
    return true;
}

// Only the columns are checked here; every row is taken as it is.
bool CleanerTables::setEntityTable(const RecipeTable &table, QString *error)
{
    const int nameColumn = table.fieldIndex(u"name");
    const int replColumn = table.fieldIndex(u"repl");
    if (nameColumn < 0)
        return fail(error, missingColumn(u"name"));
    if (replColumn < 0)
        return fail(error, missingColumn(u"repl"));

    QStringList names;
    QStringList repl;
    for (int r = 0; r < table.rowCount(); ++r) {
        names.append(table.value(r, nameColumn));
        repl.append(table.value(r, replColumn));
    }

    m_entityTable = table;
    m_entityRepl = std::move(repl);
    m_entityIndex.assign(names);
    return true;
}

// For each file, one absent from the folder silently means the built-in table; one that cannot be
// opened, parsed or accepted adds a message and also falls back. Either way the built-in table
// replaces whatever was set before, so only a valid file keeps its own rules. The messages come
// back tag table first.
QStringList CleanerTables::loadReplacementFiles(const QString &folder)
{
    QStringList problems;
    const auto loadOne = [&](QStringView fileName, bool (CleanerTables::*set)(const RecipeTable &, QString *),
                             const RecipeTable &builtIn, QStringView what) {
        const QString path = QDir(folder).filePath(fileName.toString());
        RecipeTable table;
        QString detail;
        // A folder or a missing path is not a file and gets no message.
        if (QFileInfo(path).isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                detail = file.errorString();
            } else {
                PackageError packetError;
                // The file's bytes are parsed as a data packet into `table`; a parse error's
                // detail goes into the message.
                if (!DataPacket::load(file.readAll(), &table, &packetError))
                    detail = packetError.detail;
                else if ((this->*set)(table, &detail))
                    return;
            }
            problems.append(QStringLiteral("文件“%1”无法使用，已改用内置的%2。\n%3")
                                .arg(QDir::toNativeSeparators(path), what, detail));
        }
        (this->*set)(builtIn, nullptr);
    };
    loadOne(TagTableFileName, &CleanerTables::setTagTable, BuiltInTagTable(), u"标签表");
    loadOne(EntityTableFileName, &CleanerTables::setEntityTable, BuiltInEntityTable(), u"字符实体表");
    return problems;
}

int CleanerTables::tagRowIndex(QStringView name) const
{
    return m_tagIndex.find(name);
}

const CleanerTables::TagRule *CleanerTables::findTag(QStringView name) const
{
    const int row = m_tagIndex.find(name);
    // The pointer stays valid until the next setTagTable replaces m_tags.
    return row < 0 ? nullptr : &m_tags[row];
}

const QString *CleanerTables::findEntity(QStringView name) const
{
    const int row = m_entityIndex.find(name);
    return row < 0 ? nullptr : &m_entityRepl[row];
}

// The slot count is the least power of two that is at least 16 and at least twice the number of
// names, so at most half the slots fill and every probe reaches an empty one: 108 tags give 256
// slots. A slot holds row + 1, with 0 meaning empty. Every name is appended to m_keys so row
// numbers match the input, but a name equal to an earlier one ignoring ASCII case is not indexed,
// and lookups find the first.
void NameIndex::assign(const QStringList &names)
{
    m_keys.clear();
    m_longest = 0;
    size_t size = 16;
    while (size < size_t(names.size()) * 2)
        size *= 2;
    m_slots.assign(size, 0);
    for (const QString &name : names) {
        const QString key = asciiUpper(name);
        m_keys.append(key);
        m_longest = qMax(m_longest, key.size());
        // m_longest is already updated, so the length check in find cannot reject this key before
        // the duplicate test.
        if (find(key) >= 0)
            continue;
        quint32 h = 2166136261u;
        for (const QChar c : key)
            h = hashStep(h, c.unicode());
        // With a power-of-two size, masking gives the same result as taking the remainder.
        size_t slot = h & (size - 1);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        // m_keys already holds this key, so its size is the row number plus one.
        m_slots[slot] = int(m_keys.size());
    }
}

// Hashes the uppercased name so it lands in the same probe chain as the stored key; the chain ends
// at the first empty slot.
int NameIndex::find(QStringView name) const
{
    // Names longer than any key cannot match, and an index never assigned has no slots.
    if (name.size() > m_longest || m_slots.empty())
        return -1;
    quint32 h = 2166136261u;
    for (const QChar c : name)
        h = hashStep(h, upperChar(c.unicode()));
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = h & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const int row = m_slots[slot] - 1;
        const QString &key = m_keys[row];
        if (key.size() != name.size())
            continue;
        qsizetype i = 0;
        // Keys are stored uppercased, so only the name's units need folding.
        while (i < name.size() && upperChar(name[i].unicode()) == key[i].unicode())
            ++i;
        if (i == name.size())
            return row;
    }
    return -1;
}

// Text outside tags and entities is copied in runs from `kept`. Each tag or entity found either
// appends its replacement and moves `kept` past itself, or leaves `kept` where it is so its
// characters are later copied as text.
QString CleanHtmlTags(const CleanerTables &tables, QStringView html)
{
    const qsizetype n = html.size();
    const char16_t *const text = reinterpret_cast<const char16_t *>(html.data());
    QString out;
    out.reserve(n);

    NextChar nextGt(html, u'>');
    NextChar nextSemicolon(html, u';');
    // For each DropElement row: where its next closing tag is, found the
    // same forward-only way, so pages full of unclosed <a> or <img> tags do
    // not search to the end of the text again at every tag.
    std::vector<qsizetype> closingAt(tables.tagRules().size(), -2);
    // The cached position is per row, so a row's closing tag is searched for again only once the
    // scan has passed the last one found; -2 means not searched yet and -1 none left.
    const auto closingTagFrom = [&](int row, QStringView name, qsizetype pos) {
        qsizetype &at = closingAt[row];
        if (at == -1 || at >= pos)
            return at;
        // Looks for "</" + name + ">" ignoring case, using the name as written in the opening tag.
        for (at = pos; at < n && !(text[at] == u'<' && closingTagAt(html, at, name)); ++at) {
        }
        if (at == n)
            at = -1;
        return at;
    };
    const qsizetype longestTagName = tables.longestTagName();

    qsizetype kept = 0; // start of the text not yet copied to `out`
    qsizetype pos = 0;
    for (;;) {
        // Only '<' and '&' start anything to clean.
        while (pos < n && text[pos] != u'<' && text[pos] != u'&')
            ++pos;
        if (pos == n)
            break;
        out.append(html.mid(kept, pos - kept));
        kept = pos;

        if (text[pos] == u'&') {
            // The entity candidate runs from '&' through the next ';': "&AMP;" finds the "&amp;"
            // row ignoring case and becomes "&". Without a ';' or a matching row only `pos` moves,
            // so the '&' stays as text.
            const qsizetype semicolon = nextSemicolon.from(pos);
            const QString *repl =
                semicolon < 0 ? nullptr : tables.findEntity(html.mid(pos, semicolon - pos + 1));
            if (repl) {
                out.append(*repl);
                kept = pos = semicolon + 1;
            } else {
                ++pos;
            }
            continue;
        }

        const qsizetype gt = nextGt.from(pos);
        if (pos + 1 < n && text[pos + 1] == u'/') {
            // Closing tags are dropped whatever the table says; one that
            // never ends leaves the rest of the text as it is.
            if (gt < 0)
                break;
            // The whole closing tag, attributes included, up to its '>' is removed.
            kept = pos = gt + 1;
            continue;
        }
        // A '<' with no '>' after it stays as text.
        if (gt < 0) {
            ++pos;
            continue;
        }
        // The name runs to the first space or the '>'. Only names as long as
        // the table's longest can match, so the scan stops there.
        qsizetype nameEnd = pos + 1;
        // The name starts at pos + 1; scanning up to longest + 1 characters shows whether it is
        // longer than any table name. Only ' ' ends a name, so with the built-in table "<br/>"
        // gives "br/", which matches no row.
        const qsizetype scanEnd = qMin(gt, pos + 2 + longestTagName);
        while (nameEnd < scanEnd && text[nameEnd] != u' ')
            ++nameEnd;
        const QStringView name = html.mid(pos + 1, nameEnd - pos - 1);
        // If the scan stopped at scanEnd before the '>' without meeting a space, the name is too
        // long to be in the table.
        const int row = nameEnd == scanEnd && scanEnd < gt ? -1 : tables.tagRowIndex(name);
        const CleanerTables::TagRule *rule = row < 0 ? nullptr : &tables.tagRules()[row];
        // A tag the table does not know is dropped in the same way as a DropTag one.
        if (!rule || rule->proc == DropTag) {
            kept = pos = gt + 1;
        } else if (rule->proc == DropElement) {
            const qsizetype closing = closingTagFrom(row, name, pos);
            // name.size() + 3 is the length of "</" + name + ">": for "<a href=x>t</a>" the
            // closing tag is at 11, and the cut ends at 15, the text's end. Without a closing tag
            // only the opening one goes.
            kept = pos = closing < 0 ? gt + 1 : closing + name.size() + 3;
        } else if (rule->proc == ReplaceTag) {
            // "Newline" in any ASCII case, such as the LI row's "NewLine", becomes a line feed.
            if (equalIgnoringCase(rule->repl, NewlineReplacement))
                out.append(u'\n');
            else
                out.append(rule->repl);
            kept = pos = gt + 1;
        } else {
            // Any other proc keeps the tag as text; moving one step lets the scan look for the
            // next '<' inside it.
            ++pos;
        }
    }
    // Copies the rest, including a closing tag left unended by the break.
    out.append(html.mid(kept));
    return out;
}

// Trims, drops one '<' and one '>', and uppercases: "<title>" and " title " both give "TITLE".
QString NormalizeTagName(QStringView tag)
{
    QStringView name = TrimControl(tag);
    if (name.startsWith(u'<'))
        name = name.mid(1);
    if (name.endsWith(u'>'))
        name.chop(1);
    return asciiUpper(name);
}

// Returns the text between the end of the first "<NAME" tag and the first "</NAME>" in the page,
// ignoring case: "<title>Soup</title>" gives "Soup". The result is empty when either tag is
// missing.
QString GetTagContent(QStringView tag, QStringView html)
{
    const QString name = NormalizeTagName(tag);
    const qsizetype open = IndexOfIgnoringCase(html, QChar(u'<') + name);
    if (open < 0)
        return {};
    const qsizetype openEnd = html.indexOf(u'>', open);
    if (openEnd < 0)
        return {};
    // Searched from the start of the page, not from the opening tag, which is why its position is
    // checked below.
    const qsizetype close = IndexOfIgnoringCase(html, QStringLiteral("</") + name + u'>');
    // A closing tag inside the opening one ("<title</title>>") encloses
    // nothing.
    if (close <= open || close <= openEnd)
        return {};
    return html.mid(openEnd + 1, close - openEnd - 1).toString();
}

// Only these four names are decoded, with case. "&amp;" goes last so a decoded "&" cannot start
// another reference: "&amp;lt;" gives "&lt;", not "<".
QString DecodeTitleEntities(QStringView text)
{
    QString out = text.toString();
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseSensitive);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseSensitive);
    // A no-break space is removed here, not turned into a space.
    out.replace(QStringLiteral("&nbsp;"), QString(), Qt::CaseSensitive);
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseSensitive);
    return out;
}

namespace {

// Calls `f(line, terminated)` for each line of `text`, split at CR LF, CR
// or LF; a text that ends in a break has no empty line after it.
template<typename F>
void forEachLine(QStringView text, F f)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        f(text.mid(start, end - start), end < n);
        if (end == n)
            break;
        // CR LF counts as one break: "a\r\r\nb" yields "a", an empty line and "b".
        start = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
    }
}

} // namespace

// Output lines end in CR LF. A terminated line holding only blanks, control characters and
// ideographic spaces is dropped, while the last unterminated line is kept as it is. Example: "a\n
// \nb" gives "a\r\nb".
QString DropBlankLines(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    forEachLine(text, [&out](QStringView line, bool terminated) {
        if (!terminated) {
            out.append(line); // the unterminated last line, blank or not
            return;
        }
        const bool blank = std::all_of(line.begin(), line.end(), [](QChar c) {
            return c.unicode() == IdeographicSpace || isTrimmed(c.unicode());
        });
        if (!blank) {
            out.append(line);
            out.append(u"\r\n");
        }
    });
    return out;
}

QString TrimLines(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    forEachLine(text, [&out](QStringView line, bool) {
        qsizetype from = 0;
        while (from < line.size() && line[from] == QChar(IdeographicSpace))
            ++from;
        out.append(TrimControl(line.mid(from)));
        out.append(u"\r\n");
    });
    return out;
}

// Returns a view into `text`, which must outlive it.
QStringView TrimControl(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmed(text[from].unicode()))
        ++from;
    while (to > from && isTrimmed(text[to - 1].unicode()))
        --to;
    return text.mid(from, to - from);
}

// A negative start counts as 0; an empty needle matches at `from` as long as that lies within the
// text.
qsizetype IndexOfIgnoringCase(QStringView text, QStringView needle, qsizetype from)
{
    if (from < 0)
        from = 0;
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    const qsizetype last = text.size() - needle.size();
    const char16_t first = upperChar(needle[0].unicode());
    // A character is an ASCII letter exactly when its upper and lower forms differ.
    const bool firstIsLetter = first != lowerChar(first);
    for (qsizetype i = from; i <= last; ++i) {
        if (!firstIsLetter) {
            // Tag and entity searches start with '<' or '&': jump straight
            // to the next one.
            i = text.indexOf(needle[0], i);
            // indexOf may return a start beyond `last`, where the needle cannot fit.
            if (i < 0 || i > last)
                return -1;
        } else if (upperChar(text[i].unicode()) != first) {
            continue;
        }
        if (equalIgnoringCase(text.mid(i, needle.size()), needle))
            return i;
    }
    return -1;
}

} // namespace HtmlTagCleaner
