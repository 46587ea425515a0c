/*
 * Decodes HTML character references in one left-to-right pass. A name table maps each name to its
 * code point; it is built once on first use from an ordered Latin-1 list, two Greek lists indexed
 * by code point and a list of explicit pairs. numericCharacter turns the digits of "&#...;" into a
 * code point. DecodeHtmlEntities copies the text between references as slices and appends the
 * decoded characters in their place.
 */
#include "HtmlEntities.h"

#include <QHash>

#include <iterator>
#include <optional>

namespace HtmlTagCleaner {
namespace {

// The character references of HTML 4 and "apos".
const QHash<QStringView, char32_t> &namedEntities()
{
    // A function-local static is built once, on the first call, and C++11 makes its initialisation
    // thread-safe; the QStringView keys point at static literals that live for the whole program.
    static const QHash<QStringView, char32_t> table = [] {
        QHash<QStringView, char32_t> t;
        // U+00A0 to U+00FF in order.
        static const char16_t *const latin1[] = {
            u"nbsp", u"iexcl", u"cent", u"pound", u"curren", u"yen", u"brvbar", u"sect", u"uml", u"copy",
            u"ordf", u"laquo", u"not", u"shy", u"reg", u"macr", u"deg", u"plusmn", u"sup2", u"sup3",
            u"acute", u"micro", u"para", u"middot", u"cedil", u"sup1", u"ordm", u"raquo", u"frac14",
            u"frac12", u"frac34", u"iquest", u"Agrave", u"Aacute", u"Acirc", u"Atilde", u"Auml", u"Aring",
            u"AElig", u"Ccedil", u"Egrave", u"Eacute", u"Ecirc", u"Euml", u"Igrave", u"Iacute", u"Icirc",
            u"Iuml", u"ETH", u"Ntilde", u"Ograve", u"Oacute", u"Ocirc", u"Otilde", u"Ouml", u"times",
            u"Oslash", u"Ugrave", u"Uacute", u"Ucirc", u"Uuml", u"Yacute", u"THORN", u"szlig", u"agrave",
            u"aacute", u"acirc", u"atilde", u"auml", u"aring", u"aelig", u"ccedil", u"egrave", u"eacute",
            u"ecirc", u"euml", u"igrave", u"iacute", u"icirc", u"iuml", u"eth", u"ntilde", u"ograve",
            u"oacute", u"ocirc", u"otilde", u"ouml", u"divide", u"oslash", u"ugrave", u"uacute", u"ucirc",
            u"uuml", u"yacute", u"thorn", u"yuml",
        };
        // Position i in latin1 maps to U+00A0 + i, so the list must keep exactly its 96 names in
        // order: "copy" at index 9 maps to 0xA9.
        static_assert(std::size(latin1) == 96);
        for (int i = 0; i < 96; ++i)
            t.insert(QStringView(latin1[i]), char32_t(0xA0 + i));
        // Greek capitals U+0391 to U+03A9 (U+03A2 is unassigned) and small
        // letters U+03B1 to U+03C9.
        static const char16_t *const greek[] = {
            u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta", u"Theta", u"Iota",
            u"Kappa", u"Lambda", u"Mu", u"Nu", u"Xi", u"Omicron", u"Pi", u"Rho", nullptr, u"Sigma",
            u"Tau", u"Upsilon", u"Phi", u"Chi", u"Psi", u"Omega",
        };
        // Both Greek lists have 25 entries at matching positions; the null at index 17 skips the
        // unassigned capital, while the small list's "sigmaf" there maps to 0x3B1 + 17 = U+03C2.
        static const char16_t *const greekSmall[] = {
            u"alpha", u"beta", u"gamma", u"delta", u"epsilon", u"zeta", u"eta", u"theta", u"iota",
            u"kappa", u"lambda", u"mu", u"nu", u"xi", u"omicron", u"pi", u"rho", u"sigmaf", u"sigma",
            u"tau", u"upsilon", u"phi", u"chi", u"psi", u"omega",
        };
        // Example: "Omega" at index 24 maps to 0x391 + 24 = U+03A9.
        for (int i = 0; i < 25; ++i) {
            if (greek[i])
                t.insert(QStringView(greek[i]), char32_t(0x391 + i));
            t.insert(QStringView(greekSmall[i]), char32_t(0x3B1 + i));
        }
        static const struct { const char16_t *name; char32_t code; } others[] = {
            {u"quot", 34}, {u"amp", 38}, {u"apos", 39}, {u"lt", 60}, {u"gt", 62},
            {u"OElig", 338}, {u"oelig", 339}, {u"Scaron", 352}, {u"scaron", 353}, {u"Yuml", 376},
            {u"fnof", 402}, {u"circ", 710}, {u"tilde", 732},
            {u"thetasym", 977}, {u"upsih", 978}, {u"piv", 982},
            {u"ensp", 8194}, {u"emsp", 8195}, {u"thinsp", 8201}, {u"zwnj", 8204}, {u"zwj", 8205},
            {u"lrm", 8206}, {u"rlm", 8207}, {u"ndash", 8211}, {u"mdash", 8212}, {u"lsquo", 8216},
            {u"rsquo", 8217}, {u"sbquo", 8218}, {u"ldquo", 8220}, {u"rdquo", 8221}, {u"bdquo", 8222},
            {u"dagger", 8224}, {u"Dagger", 8225}, {u"bull", 8226}, {u"hellip", 8230}, {u"permil", 8240},
            {u"prime", 8242}, {u"Prime", 8243}, {u"lsaquo", 8249}, {u"rsaquo", 8250}, {u"oline", 8254},
            {u"frasl", 8260}, {u"euro", 8364}, {u"image", 8465}, {u"weierp", 8472}, {u"real", 8476},
            {u"trade", 8482}, {u"alefsym", 8501}, {u"larr", 8592}, {u"uarr", 8593}, {u"rarr", 8594},
            {u"darr", 8595}, {u"harr", 8596}, {u"crarr", 8629}, {u"lArr", 8656}, {u"uArr", 8657},
            {u"rArr", 8658}, {u"dArr", 8659}, {u"hArr", 8660}, {u"forall", 8704}, {u"part", 8706},
            {u"exist", 8707}, {u"empty", 8709}, {u"nabla", 8711}, {u"isin", 8712}, {u"notin", 8713},
            {u"ni", 8715}, {u"prod", 8719}, {u"sum", 8721}, {u"minus", 8722}, {u"lowast", 8727},
            {u"radic", 8730}, {u"prop", 8733}, {u"infin", 8734}, {u"ang", 8736}, {u"and", 8743},
            {u"or", 8744}, {u"cap", 8745}, {u"cup", 8746}, {u"int", 8747}, {u"there4", 8756},
            {u"sim", 8764}, {u"cong", 8773}, {u"asymp", 8776}, {u"ne", 8800}, {u"equiv", 8801},
            {u"le", 8804}, {u"ge", 8805}, {u"sub", 8834}, {u"sup", 8835}, {u"nsub", 8836},
            {u"sube", 8838}, {u"supe", 8839}, {u"oplus", 8853}, {u"otimes", 8855}, {u"perp", 8869},
            {u"sdot", 8901}, {u"lceil", 8968}, {u"rceil", 8969}, {u"lfloor", 8970}, {u"rfloor", 8971},
            {u"lang", 9001}, {u"rang", 9002}, {u"loz", 9674}, {u"spades", 9824}, {u"clubs", 9827},
            {u"hearts", 9829}, {u"diams", 9830},
        };
        for (const auto &o : others)
            t.insert(QStringView(o.name), o.code);
        return t;
    }();
    return table;
}

// Only ASCII letters and digits can form a reference name, so any other character ends the name
// scan.
bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The character of a numeric reference's digits: 0 when they name no
// character, nothing when they are not digits at all.
std::optional<char32_t> numericCharacter(QStringView digits)
{
    // Examples: "x41" and "65" both give 65; "x" or "" gives nothing; "12a" fails toUInt and gives
    // nothing, so the reference stays as text. A number too large for uint also fails toUInt.
    bool ok = false;
    const bool hex = !digits.isEmpty() && (digits[0] == u'x' || digits[0] == u'X');
    const QStringView number = hex ? digits.mid(1) : digits;
    if (number.isEmpty())
        return std::nullopt;
    const uint code = number.toUInt(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    // Zero, values past U+10FFFF and surrogate halves name no character: returning 0 drops the
    // reference from the output.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return char32_t(code);
}

} // namespace

// `kept` marks the start of input not yet copied. Each decoded reference copies the run before its
// '&', then appends the character, then moves `kept` past the ';'.
QString DecodeHtmlEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype kept = 0;
    for (qsizetype pos = 0; pos < n; ++pos) {
        if (text[pos] != u'&')
            continue;
        // A reference is short and made of letters and digits only, so the
        // look for its ';' stops early and the pass stays linear.
        qsizetype end = pos + 1;
        // A '#' right after '&' marks a numeric reference, whose digits and leading 'x' are
        // scanned like a name.
        const bool numeric = end < n && text[end] == u'#';
        if (numeric)
            ++end;
        const qsizetype nameStart = end;
        // At most 10 characters are scanned: "&#x0000000041;" has 11 after '#', so the scan stops
        // on a digit instead of ';' and the text is left as it is.
        while (end < n && end - nameStart < 10 && isAsciiAlnum(text[end]))
            ++end;
        // This also leaves "&;" and "&#;", whose name is empty.
        if (end >= n || text[end] != u';' || end == nameStart)
            continue;
        const QStringView name = text.sliced(nameStart, end - nameStart);
        char32_t code = 0;
        if (numeric) {
            const std::optional<char32_t> number = numericCharacter(name);
            if (!number)
                continue;
            code = *number;
        } else {
            const auto it = namedEntities().constFind(name);
            if (it == namedEntities().constEnd())
                continue;
            code = *it;
        }
        out.append(text.sliced(kept, pos - kept));
        // Both "&nbsp;" and "&#160;" reach here as 0xA0 and become a plain space.
        if (code == 0xA0)
            code = u' ';
        // A code of 0 appends nothing, so the reference vanishes.
        if (code != 0)
            out.append(QString::fromUcs4(&code, 1));
        kept = end + 1;
        // Pointing at the ';' lets the loop's increment resume just after it.
        pos = end;
    }
    // Copies whatever follows the last decoded reference, or the whole input when none was found.
    out.append(text.sliced(kept));
    return out;
}

} // namespace HtmlTagCleaner
