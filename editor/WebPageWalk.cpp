#include "WebPageWalk.h"

#include <QHash>
#include <QJsonArray>
#include <QList>

namespace WebPageWalk {
namespace {

// A property value longer than this is markup no recipe has; it is cut
// before it is cleaned. The reader keeps 100,000 characters of a value's
// text, and markup seldom holds more than three times its text.
constexpr qsizetype MaxValueChars = 400000;

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ':' || u == '-'
           || u == '_';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

// ---- what each element name does --------------------------------------------

enum Flag : unsigned {
    Void = 1u << 0, // never has content or an end tag
    RawText = 1u << 1, // content up to its own end tag is text
    ClosesP = 1u << 2, // its start ends an open p
    Special = 1u << 3, // stops the search for an open li, dd or dt
    ButtonScope = 1u << 4, // stops the search for an open p
    TableScope = 1u << 5, // stops the search for an open cell, row or section
    Heading = 1u << 6,
};

unsigned flagsOf(const QString &name)
{
    static const QHash<QString, unsigned> flags = [] {
        QHash<QString, unsigned> f;
        const auto add = [&f](std::initializer_list<const char *> names, unsigned flag) {
            for (const char *n : names)
                f[QLatin1String(n)] |= flag;
        };
        add({"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
             "param", "keygen", "basefont", "bgsound", "frame"},
            Void);
        add({"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"}, RawText);
        add({"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
             "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
             "hgroup", "hr", "li", "dd", "dt", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table",
             "ul", "listing", "xmp", "plaintext", "search"},
            ClosesP);
        add({"applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
             "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "dl", "dt", "embed",
             "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5",
             "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "li", "link", "listing", "main",
             "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "param", "plaintext",
             "pre", "script", "section", "select", "source", "style", "summary", "table", "tbody", "td", "template",
             "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp", "search"},
            Special);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "button"},
            ButtonScope);
        add({"html", "table", "template"}, TableScope);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, Heading);
        return f;
    }();
    return flags.value(name);
}

// The kinds of element another start tag may end, each with the index of
// the nearest open one a search from the top of the stack reaches (-1 for
// none). Kept per stack entry, so that every search is one look-up.
enum Reach { PReach, LiReach, DdReach, CellReach, RowReach, SectionReach, ReachCount };

bool isTarget(Reach kind, const QString &name)
{
    switch (kind) {
    case PReach:
        return name == u"p";
    case LiReach:
        return name == u"li";
    case DdReach:
        return name == u"dd" || name == u"dt";
    case CellReach:
        return name == u"td" || name == u"th";
    case RowReach:
        return name == u"tr";
    case SectionReach:
        return name == u"tbody" || name == u"thead" || name == u"tfoot";
    case ReachCount:
        break;
    }
    return false;
}

bool isBarrier(Reach kind, const QString &name, unsigned flags)
{
    switch (kind) {
    case PReach:
        return flags & ButtonScope;
    case LiReach:
    case DdReach:
        return (flags & Special) && name != u"address" && name != u"div" && name != u"p";
    case CellReach:
    case RowReach:
    case SectionReach:
        return flags & TableScope;
    case ReachCount:
        break;
    }
    return false;
}

// ---- attributes ---------------------------------------------------------------

struct Attributes
{
    bool itemscope = false;
    QStringView itemprop, itemtype, content, src, href, datetime, type;
    bool hasContent = false, hasDatetime = false;
};

// The attributes of a tag's text after its name, in one pass.
Attributes attributesOf(QStringView text)
{
    Attributes a;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && (isBlank(text[i]) || text[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(text[i]) && text[i] != u'=' && text[i] != u'/')
            ++i;
        const QStringView name = text.mid(nameStart, i - nameStart);
        if (name.isEmpty()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isBlank(text[j]))
            ++j;
        QStringView value;
        bool hasValue = false;
        if (j < n && text[j] == u'=') {
            hasValue = true;
            ++j;
            while (j < n && isBlank(text[j]))
                ++j;
            if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
                const QChar quote = text[j];
                const qsizetype close = text.indexOf(quote, j + 1);
                const qsizetype end = close < 0 ? n : close;
                value = text.mid(j + 1, end - j - 1);
                i = end + 1;
            } else {
                const qsizetype start = j;
                while (j < n && !isBlank(text[j]))
                    ++j;
                value = text.mid(start, j - start);
                i = j;
            }
        }
        const auto is = [&name](const char *what) { return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; };
        if (is("itemscope"))
            a.itemscope = true;
        else if (is("itemprop"))
            a.itemprop = value;
        else if (is("itemtype"))
            a.itemtype = value;
        else if (is("content"))
            a.content = value, a.hasContent = hasValue;
        else if (is("src"))
            a.src = value;
        else if (is("href"))
            a.href = value;
        else if (is("datetime"))
            a.datetime = value, a.hasDatetime = hasValue;
        else if (is("type"))
            a.type = value;
    }
    return a;
}

// ---- the walk -----------------------------------------------------------------

// An element that is an item or a property; the others leave no record.
// Kept small: a deep page has one for every element.
struct Record
{
    QStringView itemprop, itemtype;
    // The value an attribute gives (meta content, img src, a href...);
    // without one the value is the element's content.
    QStringView attributeValue;
    bool hasAttributeValue = false;
    bool itemscope = false;
    int owner = -1; // the record of the item it belongs to
    qsizetype contentStart = 0;
    qsizetype contentEnd = -1;
};

// The value of a property that its attributes give, as microdata reads it.
bool attributeValue(const QString &name, const Attributes &a, QStringView *value)
{
    if (name == u"meta")
        *value = a.content;
    else if (name == u"img")
        *value = a.src;
    else if (name == u"link" || name == u"a")
        *value = a.href;
    else if (name == u"time" && a.hasDatetime)
        *value = a.datetime;
    else if (a.hasContent)
        *value = a.content;
    else
        return false;
    return true;
}

struct Open
{
    QString name;
    unsigned flags = 0;
    int record = -1;
    int scope = -1; // the record of the innermost item around and including it
    int reach[ReachCount];
};

} // namespace
} // namespace WebPageWalk

// Moved by memcpy when their lists grow: every member is.
Q_DECLARE_TYPEINFO(WebPageWalk::Record, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(WebPageWalk::Open, Q_RELOCATABLE_TYPE);

namespace WebPageWalk {
namespace {

class Walker
{
public:
    explicit Walker(QStringView html) : m_html(html) { }

    void run();
    Found found();

private:
    void startTag(const QString &name, qsizetype at, qsizetype end, QStringView attributeText, bool selfClosing);
    void endTag(const QString &name, qsizetype at);
    // Closes every open element from index `index` up, at `at`.
    void closeFrom(int index, qsizetype at);
    QString valueOf(const Record &record);

    // One copy of each element name, shared by every element holding it.
    QString interned(const QString &name);

    QStringView m_html;
    QHash<QString, QString> m_names;
    QList<Open> m_open;
    QHash<QString, int> m_openCount;
    QList<Record> m_records;
    QStringList m_jsonLd;
    qsizetype m_budget = 0;
    bool m_cut = false;
};

QString Walker::interned(const QString &name)
{
    auto it = m_names.constFind(name);
    if (it == m_names.constEnd())
        it = m_names.insert(name, name);
    return it.value();
}

void Walker::closeFrom(int index, qsizetype at)
{
    while (m_open.size() > index) {
        const Open &top = m_open.constLast();
        if (top.record >= 0)
            m_records[top.record].contentEnd = at;
        --m_openCount[top.name];
        m_open.removeLast();
    }
}

void Walker::startTag(const QString &name, qsizetype at, qsizetype end, QStringView attributeText, bool selfClosing)
{
    const unsigned flags = flagsOf(name);
    const auto reachOf = [this](Reach kind) { return m_open.isEmpty() ? -1 : m_open.constLast().reach[kind]; };
    // The elements this start ends, as a browser ends them.
    if ((flags & ClosesP) && reachOf(PReach) >= 0)
        closeFrom(reachOf(PReach), at);
    if (name == u"li" && reachOf(LiReach) >= 0)
        closeFrom(reachOf(LiReach), at);
    if ((name == u"dd" || name == u"dt") && reachOf(DdReach) >= 0)
        closeFrom(reachOf(DdReach), at);
    if (name == u"td" || name == u"th" || name == u"tr" || name == u"tbody" || name == u"thead" || name == u"tfoot") {
        if (reachOf(CellReach) >= 0)
            closeFrom(reachOf(CellReach), at);
        if (name != u"td" && name != u"th" && reachOf(RowReach) >= 0)
            closeFrom(reachOf(RowReach), at);
        if (name != u"td" && name != u"th" && name != u"tr" && reachOf(SectionReach) >= 0)
            closeFrom(reachOf(SectionReach), at);
    }
    if ((name == u"option" || name == u"optgroup") && !m_open.isEmpty() && m_open.constLast().name == u"option")
        closeFrom(int(m_open.size()) - 1, at);
    if (name == u"optgroup" && !m_open.isEmpty() && m_open.constLast().name == u"optgroup")
        closeFrom(int(m_open.size()) - 1, at);
    if ((flags & Heading) && !m_open.isEmpty() && (m_open.constLast().flags & Heading))
        closeFrom(int(m_open.size()) - 1, at);

    const Attributes attributes = attributesOf(attributeText);
    const int scope = m_open.isEmpty() ? -1 : m_open.constLast().scope;
    int record = -1;
    if (attributes.itemscope || !attributes.itemprop.isEmpty()) {
        record = int(m_records.size());
        Record r;
        r.itemprop = attributes.itemprop;
        r.itemtype = attributes.itemtype;
        r.hasAttributeValue = attributeValue(name, attributes, &r.attributeValue);
        r.itemscope = attributes.itemscope;
        r.owner = scope;
        r.contentStart = end;
        m_records.append(r);
    }
    if ((flags & Void) || selfClosing) {
        if (record >= 0)
            m_records[record].contentEnd = end;
        return;
    }
    Open open;
    open.name = name;
    open.flags = flags;
    open.record = record;
    open.scope = attributes.itemscope ? record : scope;
    const int index = int(m_open.size());
    for (int kind = 0; kind < ReachCount; ++kind) {
        const Reach k = Reach(kind);
        open.reach[k] = isTarget(k, name) ? index : isBarrier(k, name, flags) ? -1 : reachOf(k);
    }
    m_open.append(open);
    ++m_openCount[name];
}

void Walker::endTag(const QString &name, qsizetype at)
{
    // An end tag without an open element of its name is left alone, as a
    // browser does; one with it also ends every element opened after it.
    if (m_openCount.value(name) <= 0)
        return;
    int index = int(m_open.size()) - 1;
    while (m_open.at(index).name != name)
        --index;
    closeFrom(index, at);
}

void Walker::run()
{
    const QStringView html = m_html;
    const qsizetype n = html.size();
    qsizetype at = 0;
    while ((at = html.indexOf(u'<', at)) >= 0) {
        if (html.mid(at, 4) == u"<!--") {
            const qsizetype close = html.indexOf(u"-->", at + 4);
            if (close < 0)
                break;
            at = close + 3;
            continue;
        }
        if (at + 1 >= n)
            break;
        const QChar next = html[at + 1];
        if (next == u'!' || next == u'?') {
            // A declaration or processing instruction, up to its '>'.
            const qsizetype close = html.indexOf(u'>', at + 2);
            if (close < 0)
                break;
            at = close + 1;
            continue;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = at + 1 + (closing ? 1 : 0);
        if (nameStart >= n || !isAsciiLetter(html[nameStart])) {
            // A '<' that starts no tag is text.
            ++at;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && isNameChar(html[nameEnd]))
            ++nameEnd;
        // The tag ends at the first '>' outside a quoted attribute value.
        qsizetype i = nameEnd;
        QChar lastNonBlank;
        while (i < n && html[i] != u'>') {
            const QChar c = html[i];
            if ((c == u'"' || c == u'\'') && lastNonBlank == u'=') {
                const qsizetype close = html.indexOf(c, i + 1);
                if (close < 0) {
                    i = n;
                    break;
                }
                i = close + 1;
                lastNonBlank = c;
                continue;
            }
            if (!isBlank(c))
                lastNonBlank = c;
            ++i;
        }
        if (i >= n)
            break; // a tag cut off by the end of the page is dropped
        const qsizetype end = i + 1;
        const QString name = interned(html.mid(nameStart, nameEnd - nameStart).toString().toLower());
        if (closing) {
            endTag(name, at);
            at = end;
            continue;
        }
        const QStringView attributeText = html.mid(nameEnd, i - nameEnd);
        const bool selfClosing = i > nameEnd && html[i - 1] == u'/';
        startTag(name, at, end, attributeText, selfClosing);
        at = end;
        if (name == u"plaintext")
            break;
        if (!(flagsOf(name) & RawText) || selfClosing)
            continue;
        // Text up to the element's own end tag ("</script" followed by a
        // blank, '/' or '>'), in any case.
        const QString endMark = QStringLiteral("</") + name;
        qsizetype close = at;
        while ((close = html.indexOf(endMark, close, Qt::CaseInsensitive)) >= 0) {
            const qsizetype after = close + endMark.size();
            if (after >= n || isBlank(html[after]) || html[after] == u'/' || html[after] == u'>')
                break;
            ++close;
        }
        const qsizetype contentEnd = close < 0 ? n : close;
        if (name == u"script") {
            const Attributes attributes = attributesOf(attributeText);
            if (attributes.type.trimmed().compare(u"application/ld+json", Qt::CaseInsensitive) == 0)
                m_jsonLd << html.mid(at, contentEnd - at).toString();
        }
        if (close < 0) {
            at = n;
            break;
        }
        endTag(name, close);
        at = contentEnd;
    }
    closeFrom(0, n);
}

QString Walker::valueOf(const Record &record)
{
    if (record.hasAttributeValue)
        return record.attributeValue.toString();
    qsizetype length = qMax<qsizetype>(0, record.contentEnd - record.contentStart);
    if (length > MaxValueChars) {
        length = MaxValueChars;
        m_cut = true;
    }
    if (length > m_budget) {
        length = m_budget;
        m_cut = true;
    }
    m_budget -= length;
    return m_html.mid(record.contentStart, length).toString();
}

Found Walker::found()
{
    Found result;
    result.jsonLd = m_jsonLd;
    // Nested properties each copy the markup around the next, so the copies
    // together are held to the page's size.
    m_budget = m_html.size() + 4096;
    QHash<int, int> recipeOf; // record -> index in `properties`
    // Values gathered first and turned into JSON once: appending to an
    // array inside a QJsonObject copies it each time.
    QList<QHash<QString, QStringList>> properties;
    for (int r = 0; r < m_records.size(); ++r) {
        const Record &record = m_records.at(r);
        // A recipe inside another recipe's property is part of that value.
        if (record.itemscope && !recipeOf.contains(record.owner)
            && isRecipeType(record.itemtype.toString().split(u' ', Qt::SkipEmptyParts))) {
            recipeOf.insert(r, int(properties.size()));
            properties.append(QHash<QString, QStringList>());
        }
        if (record.itemprop.isEmpty() || !recipeOf.contains(record.owner))
            continue;
        auto &item = properties[recipeOf.value(record.owner)];
        const QString value = valueOf(record);
        for (const QString &prop : record.itemprop.toString().split(u' ', Qt::SkipEmptyParts)) {
            item[prop].append(value);
        }
    }
    for (const auto &item : std::as_const(properties)) {
        QJsonObject object;
        for (auto it = item.constBegin(); it != item.constEnd(); ++it)
            object.insert(it.key(), QJsonArray::fromStringList(it.value()));
        result.microdata.append(object);
    }
    result.cut = m_cut;
    return result;
}

} // namespace

bool isRecipeType(const QStringList &types)
{
    for (const QString &name : types) {
        if (name == u"Recipe" || name.endsWith(QStringLiteral("schema.org/Recipe")) || name == u"schema:Recipe")
            return true;
    }
    return false;
}

Found walk(QStringView html)
{
    Walker walker(html);
    walker.run();
    return walker.found();
}

} // namespace WebPageWalk
