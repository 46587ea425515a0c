#include "PageSanitizer.h"

#include <QList>

#include <vector>

namespace PageSanitizer {
namespace {

bool isBlank(QChar c)
{
    // The HTML tokenizer's whitespace; CR counts because the browser turns
    // it into LF before tokenizing.
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r';
}

bool isAsciiAlpha(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

QString asciiLower(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        d[i] = QChar((u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u);
    }
    return out;
}

bool oneOf(const QString &lname, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names) {
        if (lname == QStringView(n))
            return true;
    }
    return false;
}

// Elements whose content the browser does not show as markup, or which
// exist to run or embed something: they go with everything up to their end
// tag.
bool dropsWithContent(const QString &lname)
{
    return oneOf(lname, {u"script", u"noscript", u"iframe", u"noembed", u"noframes"});
}

// Elements whose content the browser reads as text up to their own end tag
// (raw and escapable raw text). Left open in a field they would swallow the
// rest of the page, so each is closed where its field ends.
bool holdsRawText(const QString &lname)
{
    return oneOf(lname, {u"style", u"textarea", u"title", u"xmp"});
}

// Elements that load, embed or redirect, or switch the browser into a
// parsing mode whose rules differ from HTML's (svg, math): their tags go,
// their content stays and is cleaned like the rest.
bool dropsTag(const QString &lname)
{
    return oneOf(lname, {u"frame", u"frameset", u"object", u"embed", u"applet", u"param",
                         u"meta", u"link", u"base", u"form", u"svg", u"math",
                         u"plaintext", u"portal", u"isindex"});
}

// Tag names the cleaner passes on: letters, digits and the separators of
// custom elements and of office-style prefixes such as o:p.
bool isPlainName(QStringView name, bool firstMayBeSeparator)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool sep = c == u'-' || c == u':' || c == u'_' || c == u'.';
        if (isAsciiAlpha(c) || (i > 0 && isAsciiDigit(c)) || (sep && (i > 0 || firstMayBeSeparator)))
            continue;
        return false;
    }
    return true;
}

// Named references decoded in attribute values. Others are written back
// with their '&' escaped, so the browser never decodes a reference that the
// checks below have not seen decoded.
struct NamedRef
{
    const char16_t *name; // without '&' and ';'
    char16_t value;
};

const NamedRef NamedRefs[] = {
    {u"amp", u'&'},     {u"lt", u'<'},      {u"gt", u'>'},       {u"quot", u'"'},
    {u"apos", u'\''},   {u"colon", u':'},   {u"Tab", u'\t'},     {u"NewLine", u'\n'},
    {u"sol", u'/'},     {u"lpar", u'('},    {u"rpar", u')'},     {u"semi", u';'},
    {u"comma", u','},   {u"period", u'.'},  {u"excl", u'!'},     {u"num", u'#'},
    {u"nbsp", 0x00A0},  {u"copy", 0x00A9},  {u"reg", 0x00AE},    {u"deg", 0x00B0},
    {u"middot", 0x00B7}, {u"times", 0x00D7}, {u"divide", 0x00F7}, {u"plusmn", 0x00B1},
    {u"ndash", 0x2013}, {u"mdash", 0x2014}, {u"lsquo", 0x2018},  {u"rsquo", 0x2019},
    {u"ldquo", 0x201C}, {u"rdquo", 0x201D}, {u"bull", 0x2022},   {u"hellip", 0x2026},
    {u"yen", 0x00A5},   {u"trade", 0x2122}, {u"laquo", 0x00AB},  {u"raquo", 0x00BB},
};

// Reads a character reference at `at` (which holds '&'). Returns its length
// (0 when there is none the browser and this code would both decode) and
// appends what it stands for to `decoded`.
qsizetype readReference(QStringView s, qsizetype at, QString &decoded)
{
    const qsizetype n = s.size();
    qsizetype i = at + 1;
    if (i < n && s[i] == u'#') {
        ++i;
        const bool hex = i < n && (s[i] == u'x' || s[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        char32_t code = 0;
        bool tooBig = false;
        while (i < n && (hex ? isHexDigit(s[i]) : isAsciiDigit(s[i]))) {
            const int d = isAsciiDigit(s[i]) ? s[i].unicode() - u'0'
                                             : (s[i].unicode() | 0x20) - u'a' + 10;
            if (!tooBig) {
                code = code * (hex ? 16 : 10) + char32_t(d);
                tooBig = code > 0x10FFFF;
            }
            ++i;
        }
        if (i == digits)
            return 0;
        if (i < n && s[i] == u';')
            ++i;
        if (tooBig || code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        decoded += QString::fromUcs4(&code, 1);
        return i - at;
    }
    qsizetype end = i;
    while (end < n && (isAsciiAlpha(s[end]) || isAsciiDigit(s[end])))
        ++end;
    if (end == i || end >= n || s[end] != u';')
        return 0;
    const QStringView name = s.mid(i, end - i);
    for (const NamedRef &ref : NamedRefs) {
        if (name == QStringView(ref.name)) {
            decoded += QChar(ref.value);
            return end + 1 - at;
        }
    }
    return 0;
}

struct Attribute
{
    QStringView name;
    QStringView value; // raw, between the quotes
    char16_t quote = 0; // '"', '\'' or 0 for unquoted
    bool hasValue = false;
};

struct Tag
{
    bool isEnd = false;
    QStringView name;
    QList<Attribute> attributes;
    bool selfClosing = false;
    qsizetype end = 0; // index after '>'
};

class Cleaner
{
public:
    // `rawContent`: the text is the content of a raw-text element, where
    // another raw-text element cannot begin.
    explicit Cleaner(QStringView in, bool rawContent = false)
        : m_in(in), m_n(in.size()), m_rawContent(rawContent)
    {
        m_out.reserve(m_n + m_n / 8);
    }

    QString run();

private:
    enum State : quint8 {
        TagName, BeforeAttrName, AttrName, AfterAttrName, BeforeValue,
        DoubleQuoted, SingleQuoted, Unquoted, SelfClosing
    };

    bool scanTag(qsizetype lt, bool isEnd, Tag &tag);
    void emitTag(const Tag &tag);
    void emitAttribute(const Attribute &a);
    qsizetype commentEnd(qsizetype lt) const;
    qsizetype closingTagEnd(qsizetype from, const QString &lname, qsizetype *start = nullptr);
    qsizetype nextGreaterThan(qsizetype from);
    void handleLessThan();

    QStringView m_in;
    qsizetype m_n;
    bool m_rawContent;
    qsizetype m_pos = 0;
    QString m_out;

    // (position, state) pairs from which a tag scan has already run into
    // the end of the text. A later scan reaching one of them fails at once,
    // which keeps texts full of unclosed tags linear.
    std::vector<quint16> m_deadEnds;
    std::vector<std::pair<qsizetype, State>> m_trail;

    // Last answer of nextGreaterThan(); its callers ask with rising
    // positions, so each '>' is looked for once.
    qsizetype m_gtFrom = -1;
    qsizetype m_gtAt = -1;
};

bool Cleaner::scanTag(qsizetype lt, bool isEnd, Tag &tag)
{
    tag = Tag();
    tag.isEnd = isEnd;
    qsizetype i = lt + (isEnd ? 2 : 1);
    const qsizetype nameStart = i;
    State state = TagName;
    Attribute attr;
    qsizetype mark = 0;
    m_trail.clear();

    auto fail = [&]() {
        if (m_deadEnds.empty())
            m_deadEnds.assign(size_t(m_n) + 1, 0);
        for (const auto &[pos, st] : m_trail)
            m_deadEnds[size_t(pos)] |= quint16(1u << st);
        return false;
    };
    auto finishAttribute = [&]() {
        tag.attributes.append(attr);
        attr = Attribute();
    };

    for (;;) {
        if (i >= m_n)
            return fail();
        if (!m_deadEnds.empty() && (m_deadEnds[size_t(i)] & (1u << state)))
            return fail();
        m_trail.emplace_back(i, state);
        const QChar c = m_in[i];
        switch (state) {
        case TagName:
            if (isBlank(c) || c == u'/' || c == u'>') {
                tag.name = m_in.mid(nameStart, i - nameStart);
                state = BeforeAttrName;
                continue; // reconsume
            }
            ++i;
            break;
        case BeforeAttrName:
            if (isBlank(c)) {
                ++i;
            } else if (c == u'/') {
                ++i;
                state = SelfClosing;
            } else if (c == u'>') {
                tag.end = i + 1;
                return true;
            } else {
                // The first character of a name may be '=' itself.
                mark = i++;
                state = AttrName;
            }
            break;
        case SelfClosing:
            if (c == u'>') {
                tag.selfClosing = true;
                tag.end = i + 1;
                return true;
            }
            state = BeforeAttrName; // a stray '/' between attributes
            break;
        case AttrName:
            if (isBlank(c) || c == u'/' || c == u'>' || c == u'=') {
                attr.name = m_in.mid(mark, i - mark);
                state = AfterAttrName;
                continue;
            }
            ++i;
            break;
        case AfterAttrName:
            if (isBlank(c)) {
                ++i;
            } else if (c == u'=') {
                ++i;
                attr.hasValue = true;
                state = BeforeValue;
            } else {
                finishAttribute();
                state = BeforeAttrName;
            }
            break;
        case BeforeValue:
            if (isBlank(c)) {
                ++i;
            } else if (c == u'"' || c == u'\'') {
                attr.quote = c.unicode();
                mark = ++i;
                state = c == u'"' ? DoubleQuoted : SingleQuoted;
            } else if (c == u'>') {
                finishAttribute(); // "name=" with nothing: an empty value
                tag.end = i + 1;
                return true;
            } else {
                mark = i;
                state = Unquoted;
            }
            break;
        case DoubleQuoted:
        case SingleQuoted:
            if (c.unicode() == attr.quote) {
                attr.value = m_in.mid(mark, i - mark);
                finishAttribute();
                ++i;
                state = BeforeAttrName;
            } else {
                ++i;
            }
            break;
        case Unquoted:
            if (isBlank(c) || c == u'>') {
                attr.value = m_in.mid(mark, i - mark);
                finishAttribute();
                state = BeforeAttrName;
                continue;
            }
            ++i;
            break;
        }
    }
}

void Cleaner::emitAttribute(const Attribute &a)
{
    const QString lname = asciiLower(a.name);
    if (!isPlainName(a.name, true) || lname.startsWith(u"on"))
        return;
    // A link opening a window of its own would bypass the page view's
    // rule for clicked links; without a target it goes through the rule.
    if (lname == u"target")
        return;

    // What the browser will read: the value with its references decoded.
    // It is checked, and the value is written so that the browser decodes
    // exactly this and nothing else.
    QString decoded;
    QString written;
    decoded.reserve(a.value.size());
    written.reserve(a.value.size() + 8);
    const char16_t quote = a.quote ? a.quote : u'"';
    for (qsizetype i = 0; i < a.value.size();) {
        const QChar c = a.value[i];
        if (c == u'&') {
            const qsizetype len = readReference(a.value, i, decoded);
            if (len > 0) {
                written += a.value.mid(i, len);
                i += len;
                continue;
            }
            written += u"&amp;";
        } else if (c == u'<') {
            written += u"&lt;";
        } else if (c == u'>') {
            written += u"&gt;";
        } else if (c.unicode() == quote) {
            written += quote == u'"' ? u"&quot;" : u"&#39;";
        } else if (c == u'\n') {
            // Line breaks in the page text belong to the text between tags.
            written += u"&#10;";
        } else if (c == u'\r') {
            written += u"&#13;";
        } else {
            written += c;
        }
        decoded += c;
        ++i;
    }

    QString squeezed;
    squeezed.reserve(decoded.size());
    for (const QChar c : std::as_const(decoded)) {
        if (c.unicode() > u' ')
            squeezed += c;
    }
    squeezed = asciiLower(squeezed);
    if (squeezed.contains(u"javascript:") || squeezed.contains(u"vbscript:")
        || squeezed.contains(u"livescript:"))
        return;
    if (oneOf(lname, {u"href", u"xlink:href", u"action", u"formaction"})
        && squeezed.startsWith(u"data:"))
        return;
    if ((lname == u"id" || lname == u"name") && decoded.trimmed() == QStringView(u"detail"))
        return;

    m_out += u' ';
    m_out += a.name;
    if (!a.hasValue)
        return;
    m_out += u'=';
    bool plain = a.quote == 0 && !a.value.isEmpty();
    for (const QChar c : a.value) {
        if (!plain)
            break;
        plain = !(c == u'"' || c == u'\'' || c == u'=' || c == u'<' || c == u'>'
                  || c == u'`' || c == u'&');
    }
    if (plain) {
        m_out += written;
        return;
    }
    m_out += QChar(quote);
    m_out += written;
    m_out += QChar(quote);
}

void Cleaner::emitTag(const Tag &tag)
{
    m_out += tag.isEnd ? u"</" : u"<";
    m_out += tag.name;
    if (!tag.isEnd) {
        for (const Attribute &a : tag.attributes)
            emitAttribute(a);
        if (tag.selfClosing)
            m_out += u" /";
    }
    m_out += u'>';
}

// Index after the end of the comment that starts at `lt` ("<!--"), or -1.
// The browser also ends comments at "--!>" and at "<!-->" / "<!--->".
qsizetype Cleaner::commentEnd(qsizetype lt) const
{
    const qsizetype body = lt + 4;
    if (body < m_n && m_in[body] == u'>')
        return body + 1;
    if (body + 1 < m_n && m_in[body] == u'-' && m_in[body + 1] == u'>')
        return body + 2;
    for (qsizetype at = m_in.indexOf(u"--", body); at >= 0; at = m_in.indexOf(u"--", at + 1)) {
        if (at + 2 < m_n && m_in[at + 2] == u'>')
            return at + 3;
        if (at + 3 < m_n && m_in[at + 2] == u'!' && m_in[at + 3] == u'>')
            return at + 4;
    }
    return -1;
}

qsizetype Cleaner::nextGreaterThan(qsizetype from)
{
    if (m_gtFrom >= 0 && from >= m_gtFrom && (m_gtAt < 0 || from <= m_gtAt))
        return m_gtAt;
    m_gtFrom = from;
    m_gtAt = m_in.indexOf(u'>', from);
    return m_gtAt;
}

// Index after the end tag that closes a dropped element whose content runs
// from `from`, or -1 when the element is never closed.
qsizetype Cleaner::closingTagEnd(qsizetype from, const QString &lname, qsizetype *start)
{
    const QString opener = QStringLiteral("</") + lname;
    for (qsizetype at = m_in.indexOf(opener, from, Qt::CaseInsensitive); at >= 0;
         at = m_in.indexOf(opener, at + 2, Qt::CaseInsensitive)) {
        const qsizetype after = at + opener.size();
        if (after < m_n && !(isBlank(m_in[after]) || m_in[after] == u'/' || m_in[after] == u'>'))
            continue;
        Tag closing;
        if (start)
            *start = at;
        return scanTag(at, true, closing) ? closing.end : -1;
    }
    return -1;
}

void Cleaner::handleLessThan()
{
    const qsizetype lt = m_pos;
    const QChar next = lt + 1 < m_n ? m_in[lt + 1] : QChar();
    auto asText = [&]() {
        m_out += u"&lt;";
        m_pos = lt + 1;
    };
    // Drops up to and including the next '>', or keeps the '<' as text when
    // there is none.
    auto dropToGreaterThan = [&](qsizetype from) {
        const qsizetype gt = nextGreaterThan(from);
        if (gt < 0)
            return asText();
        m_pos = gt + 1;
    };

    if (isAsciiAlpha(next) || (next == u'/' && lt + 2 < m_n && isAsciiAlpha(m_in[lt + 2]))) {
        Tag tag;
        if (!scanTag(lt, next == u'/', tag))
            return asText();
        m_pos = tag.end;
        const QString lname = asciiLower(tag.name);
        if (!isPlainName(tag.name, false) || dropsTag(lname))
            return;
        if (dropsWithContent(lname)) {
            if (!tag.isEnd) {
                const qsizetype end = closingTagEnd(m_pos, lname);
                m_pos = end < 0 ? m_n : end;
            }
            return;
        }
        if (m_rawContent && holdsRawText(lname) && !tag.isEnd) {
            // Nesting is kept to one level, so a recipe of thousands of
            // openers costs one pass and no deep recursion.
            m_pos = lt;
            return asText();
        }
        emitTag(tag);
        if (holdsRawText(lname) && !tag.isEnd) {
            // The content is cleaned like any text: the browser shows it
            // as typed, and a placeholder filled in later that ends the
            // element early leaves only checked markup behind it.
            qsizetype closerStart = m_n;
            const qsizetype end = closingTagEnd(m_pos, lname, &closerStart);
            if (end < 0)
                closerStart = m_n;
            m_out += Cleaner(m_in.mid(m_pos, closerStart - m_pos), true).run();
            m_out += u"</";
            m_out += tag.name;
            m_out += u'>';
            m_pos = end < 0 ? m_n : end;
        }
        return;
    }
    if (next == u'/') {
        if (lt + 2 < m_n && m_in[lt + 2] == u'>') {
            m_pos = lt + 3; // "</>" means nothing
            return;
        }
        return dropToGreaterThan(lt + 2);
    }
    if (next == u'!') {
        if (m_in.mid(lt + 2).startsWith(u"--")) {
            const qsizetype end = commentEnd(lt);
            m_pos = end < 0 ? m_n : end;
            return;
        }
        // Page placeholders look like declarations; they must survive for
        // the later placeholder pairs to find them.
        if (lt + 2 < m_n && m_in[lt + 2] == u'#') {
            qsizetype i = lt + 3;
            while (i < m_n && (isAsciiAlpha(m_in[i]) || isAsciiDigit(m_in[i]) || m_in[i] == u'_'))
                ++i;
            if (i < m_n && m_in[i] == u'>') {
                m_out += m_in.mid(lt, i + 1 - lt);
                m_pos = i + 1;
                return;
            }
        }
        return dropToGreaterThan(lt + 2);
    }
    if (next == u'?')
        return dropToGreaterThan(lt + 2);
    asText();
}

QString Cleaner::run()
{
    while (m_pos < m_n) {
        qsizetype stop = m_pos;
        while (stop < m_n && m_in[stop] != u'<')
            ++stop;
        m_out += m_in.mid(m_pos, stop - m_pos);
        m_pos = stop;
        if (m_pos < m_n)
            handleLessThan();
    }
    return m_out;
}

} // namespace

QString CleanMarkup(QStringView markup)
{
    // NUL characters mean nothing in a page and the browser treats them
    // differently per context; they go first.
    if (markup.contains(QChar(0))) {
        QString copy = markup.toString();
        copy.remove(QChar(0));
        return CleanMarkup(copy);
    }
    if (!markup.contains(u'<'))
        return markup.toString();
    return Cleaner(markup).run();
}

} // namespace PageSanitizer
