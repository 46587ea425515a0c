/*
 * Turns file bytes into clip-area text. decodeFileText chooses UTF-8 or falls back to GBK,
 * joinLinesCrLf normalises line breaks, and cleanHtmlPage or FragmentCleaner strip markup with
 * HtmlTagCleaner's tables. An ampersand written by the tables is held as a private-use character,
 * so decodeLeftovers decodes what remains only once. readClipFile chains reading, decoding and
 * cleaning into an Unchanged, Read or Failed result. ClipFileList keeps the chosen or dropped
 * paths and the selected index that readCurrent reads.
 */
#include "TextImport.h"

#include "HtmlEntities.h"

#include "gbktext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cstring>
#include <utility>

using HtmlTagCleaner::CleanerTables;

namespace TextImport {

namespace {

inline char lowerByte(char c)
{
    // Only ASCII A to Z is lowered, so the words compared against must be lower-case ASCII; for
    // example 'C' (67) becomes 'c' (99).
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

inline bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Whether the lower-case ASCII `word` stands at `pos`, ignoring case.
bool wordAt(QByteArrayView bytes, qsizetype pos, const char *word)
{
    const qsizetype n = qsizetype(std::strlen(word));
    // A negative start or a word running past the end gives false, so callers may probe near the
    // end without their own bounds checks.
    if (pos < 0 || pos + n > bytes.size())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (lowerByte(bytes[pos + i]) != word[i])
            return false;
    }
    return true;
}

// Whether `charset = "utf-8"` appears in the attributes of one tag.
bool tagDeclaresUtf8(QByteArrayView tag)
{
    // Seven is the length of "charset". A match may be followed by blanks, '=', blanks and one
    // quote before the name is tested.
    for (qsizetype i = 0; i + 7 <= tag.size(); ++i) {
        if (!wordAt(tag, i, "charset"))
            continue;
        qsizetype j = i + 7;
        while (j < tag.size() && isBlankByte(tag[j]))
            ++j;
        // A "charset" with no '=' after it is skipped, and the scan goes on.
        if (j >= tag.size() || tag[j] != '=')
            continue;
        ++j;
        while (j < tag.size() && isBlankByte(tag[j]))
            ++j;
        if (j < tag.size() && (tag[j] == '"' || tag[j] == '\''))
            ++j;
        for (const char *name : {"utf-8", "utf8"}) {
            const qsizetype end = j + qsizetype(std::strlen(name));
            // The name must end at the tag's end or at a byte that is not a letter or digit. So
            // "utf-8\"" and "utf-8;" count, but "utf-80" does not.
            if (wordAt(tag, j, name) && (end >= tag.size() || !isAsciiAlnum(tag[end])))
                return true;
        }
    }
    return false;
}

bool hasNonAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

QString decodeUtf8(QByteArrayView bytes, bool *valid = nullptr)
{
    // Stateless decoding: an invalid sequence sets hasError, which is what decodeFileText's
    // validity test reads.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

// The extension with its dot, or empty; only the file name counts, so a dot
// in a folder name is no extension.
QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.tar.gz" gives ".gz", and ".profile" gives the whole name.
    return dot < 0 ? QString() : name.mid(dot);
}

bool hasExtension(const QString &path, std::initializer_list<QStringView> extensions)
{
    const QString ext = extensionOf(path);
    for (QStringView e : extensions) {
        // Equal sizes plus a match at index 0 make this a case-insensitive equality, so ".TXT"
        // matches ".txt" but ".txtx" does not.
        if (ext.size() == e.size() && HtmlTagCleaner::IndexOfIgnoringCase(ext, e) == 0)
            return true;
    }
    return false;
}

bool readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        // A read error after a successful open also fails. The message is the path in native form,
        // a line break, then Qt's reason.
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    if (error)
        *error = QDir::toNativeSeparators(path) + u'\n' + file.errorString();
    return false;
}

} // namespace

QString decodeFileText(QByteArrayView bytes)
{
    // The three-byte mark is dropped before decoding, so the text does not begin with U+FEFF.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeUtf8(bytes.sliced(3));
    if (declaresUtf8(bytes))
        return decodeUtf8(bytes);
    // Pure ASCII skips the UTF-8 trial and reads the same as GBK. Bytes above 0x7F that are
    // invalid as UTF-8 fall through to GBK.
    if (hasNonAscii(bytes)) {
        bool valid = false;
        QString text = decodeUtf8(bytes, &valid);
        if (valid)
            return text;
    }
    return Gbk::decode(bytes);
}

bool declaresUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // Every '<' is tested as a possible tag. After a meta tag the scan jumps to its '>', so no '<'
    // inside its attributes is taken for a tag.
    for (qsizetype i = bytes.indexOf('<'); i >= 0; i = bytes.indexOf('<', i + 1)) {
        const auto tagNamed = [&](const char *name) {
            const qsizetype end = i + 1 + qsizetype(std::strlen(name));
            return wordAt(bytes, i + 1, name)
                && (end >= n || isBlankByte(bytes[end]) || bytes[end] == '/' || bytes[end] == '>');
        };
        if (tagNamed("body"))
            return false; // a declaration after this point is not one
        if (!tagNamed("meta"))
            continue;
        qsizetype end = bytes.indexOf('>', i);
        // A meta tag with no '>' runs to the end of the bytes.
        if (end < 0)
            end = n;
        if (tagDeclaresUtf8(bytes.sliced(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

QString charsWithoutGbkForm(QStringView text)
{
    QString missing;
    QSet<char32_t> seen;
    for (qsizetype i = 0; i < text.size();) {
        // A valid surrogate pair is one character; a lone surrogate is taken as one unit.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView ch = text.mid(i, length);
        i += length;
        if (ch[0].unicode() < 0x80)
            continue;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
        // Each code point is tested once, so the result lists distinct characters in order of
        // first appearance.
        if (seen.contains(code))
            continue;
        seen.insert(code);
        // A character counts as stored only when it comes back as itself,
        // not as '?' or as a look-alike.
        if (Gbk::decode(Gbk::encode(ch)) != ch)
            missing.append(ch);
    }
    return missing;
}

QString joinLinesCrLf(const QString &text)
{
    const qsizetype n = text.size();
    // Pages saved on Windows are mostly in this form already; sharing the
    // text then saves a copy of the whole page.
    bool crLfOnly = n == 0 || text.endsWith(QLatin1String("\r\n"));
    for (qsizetype i = 0; crLfOnly && i < n; ++i) {
        if (text[i] == u'\r')
            crLfOnly = i + 1 < n && text[i + 1] == u'\n';
        else if (text[i] == u'\n')
            crLfOnly = i > 0 && text[i - 1] == u'\r';
    }
    if (crLfOnly)
        return text;

    QString out;
    // Guesses one added CR per 16 characters plus a final CR LF; append grows the buffer past that
    // if needed.
    out.reserve(n + n / 16 + 2);
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        out.append(text.mid(start, end - start));
        out.append(u"\r\n");
        // A text with no break at its end still gets a final CR LF. One ending in a break stops
        // there, because start reaches n.
        if (end == n)
            break;
        // CR LF is taken as one break, and a lone CR or LF as one each. For example, "a\rb\n"
        // becomes "a\r\nb\r\n".
        start = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
    }
    return out;
}

namespace {

// The tables go first and every reference they leave is decoded after them,
// so no entity reaches a recipe. An '&' the tables themselves write (for
// "&amp;") must not start a second reference: until the decoding is done
// it stands as this private-use character, one a page has no use for.
constexpr char16_t TableAmpersand = 0xE026;

CleanerTables withGuardedAmpersands(const CleanerTables &tables)
{
    const RecipeTable &entities = tables.entityTable();
    QList<QStringList> rows;
    for (int r = 0; r < entities.rowCount(); ++r)
        rows.append({entities.value(r, 0), entities.value(r, 1).replace(u'&', QChar(TableAmpersand))});
    RecipeTable guarded;
    guarded.assign(entities.fields(), std::move(rows));
    CleanerTables copy = tables;
    copy.setEntityTable(guarded);
    return copy;
}

QString decodeLeftovers(const QString &text)
{
    // Restoring after decoding keeps a table's "&amp;" as "&amp;" rather than letting it start
    // another reference.
    return HtmlTagCleaner::DecodeHtmlEntities(text).replace(QChar(TableAmpersand), u'&');
}

} // namespace

HtmlInfo cleanHtmlPage(QString page, const CleanerTables &tables)
{
    using namespace HtmlTagCleaner;
    HtmlInfo info;
    QString body;
    {
        // Pages run to megabytes: let go of each page-sized text as soon as
        // the next one is made.
        const QString text = joinLinesCrLf(std::exchange(page, QString()));
        QString title = GetTagContent(u"title", text);
        // The guard keeps "&amp;lt;" from being decoded twice: it becomes the guard character plus
        // "lt;", and ends as "&lt;".
        title.replace(QStringLiteral("&amp;"), QString(QChar(TableAmpersand)));
        info.title = decodeLeftovers(DecodeTitleEntities(title));

        QStringView view = text;
        // Without "<BODY" the view starts at the page's beginning, so the head is cleaned along
        // with the rest.
        const qsizetype start = IndexOfIgnoringCase(view, u"<BODY");
        if (start >= 0)
            view = view.mid(start);
        const qsizetype end = IndexOfIgnoringCase(view, u"</BODY>");
        if (end >= 0)
            view = view.left(end);
        body = decodeLeftovers(CleanHtmlTags(withGuardedAmpersands(tables), view));
    }
    body = DropBlankLines(body);
    info.body = TrimLines(body);
    return info;
}

FragmentCleaner::FragmentCleaner(const CleanerTables &tables)
    : m_tables(withGuardedAmpersands(tables))
{
}

QString FragmentCleaner::clean(QStringView html) const
{
    using namespace HtmlTagCleaner;
    return TrimLines(DropBlankLines(decodeLeftovers(CleanHtmlTags(m_tables, html))));
}

QString cleanHtmlFragment(QStringView html, const CleanerTables &tables)
{
    // Guards a fresh copy of the tables on every call; a FragmentCleaner is cheaper for many
    // values.
    return FragmentCleaner(tables).clean(html);
}

bool getCleanHtml(const QString &path, const CleanerTables &tables, HtmlInfo *info, QString *error)
{
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, error))
        return false;
    *info = cleanHtmlPage(decodeFileText(bytes), tables);
    return true;
}

bool isTextFile(const QString &path)
{
    return hasExtension(path, {u".txt"});
}

bool isImportableFile(const QString &path)
{
    return hasExtension(path, {u".txt", u".htm", u".html"});
}

ClipRead readClipFile(const QString &path, const CleanerTables &tables)
{
    ClipRead result;
    // An empty path, a folder or a missing file gives Unchanged with no error text.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    QString text;
    {
        QByteArray bytes;
        if (!readWholeFile(path, &bytes, &result.error)) {
            result.outcome = ClipRead::Failed;
            return result;
        }
        text = decodeFileText(bytes);
    }
    // Only the extension decides: ".txt" stays raw, and every other extension is cleaned as a web
    // page.
    if (isTextFile(path)) {
        result.text = std::move(text);
    } else {
        const HtmlInfo info = cleanHtmlPage(std::move(text), tables);
        // The title and its CR LF come first even when the title is empty.
        result.text = info.title + QStringLiteral("\r\n") + info.body;
    }
    result.outcome = ClipRead::Read;
    return result;
}

bool ClipFileList::chooseFiles(const QStringList &paths)
{
    // A cancelled dialog leaves the earlier list and selection as they were.
    if (paths.isEmpty())
        return false;
    m_files = paths;
    m_current = 0;
    return true;
}

bool ClipFileList::acceptDrop(const QStringList &paths)
{
    // Cleared before filtering, so a drop with nothing importable leaves an empty list and -1,
    // unlike chooseFiles.
    m_files.clear();
    m_current = -1;
    for (const QString &path : paths) {
        if (isImportableFile(path))
            m_files.append(path);
    }
    if (m_files.isEmpty())
        return false;
    m_current = 0;
    return true;
}

QString ClipFileList::currentFile() const
{
    // Every call that changes m_current leaves it at -1 or a valid index, so at() stays in range.
    return m_current < 0 ? QString() : m_files.at(m_current);
}

bool ClipFileList::select(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_current = index;
    return true;
}

bool ClipFileList::stepBack()
{
    // With three files and index 2, stepForward is false; with an empty list both steps are false.
    return canStepBack() && select(m_current - 1);
}

bool ClipFileList::stepForward()
{
    return canStepForward() && select(m_current + 1);
}

ClipRead ClipFileList::readCurrent(const CleanerTables &tables) const
{
    // With nothing selected the path is empty, so the result is Unchanged.
    return readClipFile(currentFile(), tables);
}

} // namespace TextImport
