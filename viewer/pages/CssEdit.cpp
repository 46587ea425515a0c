/*
 * Reads and edits CSS text line by line. Each entry point splits the sheet at CR, LF or CRLF,
 * drops blank lines except the last, and findRule locates the first rule for a selector: its
 * selector line, the line with its "{", and the first line holding a "}". GetCssPropertyLine
 * returns the first line of that rule starting with the property, rewriting a one-line rule one
 * declaration per line first; the font, size, line-height and color getters take values from that
 * line. SetCssProperty edits a one-line rule within its line, otherwise replaces the property's
 * first declaration, inserts one before the "}", closes a rule that never closes, or appends a new
 * rule, and rejoins the lines with CRLF.
 */
#include "CssEdit.h"

#include "gbktext.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Counts as blank: every code point up to space (so all C0 controls), any Unicode space, and any
// control character.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

// Trims blank characters, as isBlank defines them, from both ends; an all-blank view gives an
// empty string.
QString trimmed(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from).toString();
}

QString trimmedRight(QStringView s)
{
    qsizetype to = s.size();
    while (to > 0 && isBlank(s[to - 1]))
        --to;
    return s.left(to).toString();
}

// "a\r\nb\n" gives ["a", "b"]: a final break adds no empty line, but "a\n\n" gives ["a", ""], and
// "\r\r" gives two empty lines.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR followed by LF is one break, not two.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

// Every line, the last included, ends in CRLF; an empty list gives an empty string.
QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + CrLf;
    return text;
}

// Drops blank lines but always keeps the last one, so ["a", "", "b", ""] becomes ["a", "b", ""].
QStringList withoutBlankLines(const QStringList &lines)
{
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 || !trimmed(lines[i]).isEmpty())
            kept << lines[i];
    }
    return kept;
}

bool isSelectorLine(const QString &line, const QString &selector)
{
    const QString t = trimmed(line);
    if (!t.startsWith(selector, Qt::CaseInsensitive))
        return false;
    // The match must be followed by the line's end or a space: "p {" and "P" match selector "p",
    // while "p{" and "pre" do not.
    return t.size() == selector.size() || t[selector.size()] == u' ';
}

// Where a selector's rule lies in the lines: the selector line, the line
// with its "{" (the same or the next one) and the first line with a "}"
// (-1 when the sheet ends first).
struct Rule
{
    qsizetype selector = -1;
    qsizetype open = -1;
    qsizetype close = -1;
};

struct Search
{
    // Set when a selector line with a "{" was found; its close may still be -1.
    std::optional<Rule> rule;
    // A selector line with no "{" and nothing but blank lines after it.
    qsizetype dangling = -1;
};

// Only the first matching rule is returned. A matching line without a "{" (on it or at the start
// of the next line) is skipped unless only blank lines follow it, in which case it is reported as
// dangling and the search ends.
Search findRule(const QStringList &lines, const QString &selector)
{
    Search found;
    // An empty selector finds nothing rather than matching every line.
    if (selector.isEmpty())
        return found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isSelectorLine(lines[i], selector))
            continue;
        Rule rule;
        rule.selector = i;
        if (lines[i].contains(u'{'))
            rule.open = i;
        else if (i + 1 < lines.size() && trimmed(lines[i + 1]).startsWith(u'{'))
            rule.open = i + 1;
        if (rule.open < 0) {
            bool restBlank = true;
            for (qsizetype j = i + 1; j < lines.size() && restBlank; ++j)
                restBlank = trimmed(lines[j]).isEmpty();
            if (restBlank) {
                found.dangling = i;
                return found;
            }
            continue;
        }
        for (qsizetype j = rule.open; j < lines.size(); ++j) {
            // On the "{" line only text after the "{" counts, so a "}" before it cannot close the
            // rule.
            const qsizetype from = j == rule.open ? lines[j].indexOf(u'{') : 0;
            if (lines[j].indexOf(u'}', from) >= 0) {
                rule.close = j;
                break;
            }
        }
        found.rule = rule;
        return found;
    }
    return found;
}

// Splits declarations at ";" outside quotes, brackets and comments.
QStringList splitDeclarations(const QString &body)
{
    // Tracks one open quote character, the bracket depth and whether a comment is open; a ";"
    // splits only when none of these hide it. Parts are trimmed and empty ones dropped, so "a: 1;;
    // b: url(x;y)" gives ["a: 1", "b: url(x;y)"].
    QStringList parts;
    QString current;
    QChar quote;
    int depth = 0;
    bool comment = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (comment) {
            if (c == u'*' && i + 1 < body.size() && body[i + 1] == u'/') {
                current += c;
                current += body[++i];
                comment = false;
                continue;
            }
        } else if (c == u'/' && quote.isNull() && i + 1 < body.size() && body[i + 1] == u'*') {
            comment = true;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if (c == u';' && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        // Every character but a splitting ";" is kept, comments and quotes included.
        current += c;
    }
    parts << current;
    QStringList declarations;
    for (const QString &part : std::as_const(parts)) {
        const QString t = trimmed(part);
        if (!t.isEmpty())
            declarations << t;
    }
    return declarations;
}

// Where the first declaration of a line ends: just after its ";", or at a
// "}" when it has none, or at the line's end; quotes and brackets hide
// both.
qsizetype declarationEnd(const QString &line)
{
    // Comments are not tracked here, unlike in splitDeclarations. "a: 1; b: 2" gives 5, "a: 1 }"
    // gives 5 at the "}", and "a: url(x;y)" gives its full length.
    QChar quote;
    int depth = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if (depth == 0 && c == u';') {
            return i + 1;
        } else if (depth == 0 && c == u'}') {
            return i;
        }
    }
    return line.size();
}

// A rule on one line (or whose "{" line also holds its "}") has no line
// of its own for a declaration: it is rewritten one declaration a line,
// and whatever followed its "}" moves to a line of its own.
Rule layOut(QStringList &lines, const Rule &rule)
{
    // Example: a single line "p { a: 1; b: 2 } q {" becomes "p {", "\ta: 1;", "\tb: 2;", "}", "q
    // {", and the returned rule closes on the "}" line, selector + 3.
    const QString &openLine = lines[rule.open];
    const qsizetype openBrace = openLine.indexOf(u'{');
    // When the "{" stands on the next line, the whole selector line is the head and both lines are
    // replaced.
    const QString head = rule.open == rule.selector ? openLine.left(openBrace) : lines[rule.selector];
    const qsizetype closeBrace = openLine.indexOf(u'}', openBrace + 1);
    const QString body = openLine.mid(openBrace + 1, closeBrace - openBrace - 1);
    const QString tail = trimmed(QStringView(openLine).mid(closeBrace + 1));

    QStringList shaped;
    shaped << trimmed(head) + QStringLiteral(" {");
    for (const QString &declaration : splitDeclarations(body)) {
        // A part that is one comment and nothing else is written without a ";"; any other part
        // gets one.
        const bool onlyComment = declaration.startsWith(QLatin1String("/*")) && declaration.endsWith(QLatin1String("*/"))
                                 && declaration.indexOf(QLatin1String("*/")) == declaration.size() - 2;
        shaped << u'\t' + declaration + (onlyComment ? QString() : QStringLiteral(";"));
    }
    shaped << QStringLiteral("}");
    if (!tail.isEmpty())
        shaped << tail;

    // Removes the selector line, and the "{" line too when it is a separate line, before the new
    // lines go in at the same place.
    lines.remove(rule.selector, rule.open - rule.selector + 1);
    for (qsizetype i = 0; i < shaped.size(); ++i)
        lines.insert(rule.selector + i, shaped[i]);

    Rule result;
    result.selector = rule.selector;
    result.open = rule.selector;
    // The "}" is the last new line, or the one before last when a tail follows it.
    result.close = rule.selector + shaped.size() - (tail.isEmpty() ? 1 : 2);
    return result;
}

// A rule whose "{" and "}" share a line, with `declaration` set in that
// line: the property's first declaration there replaced, or the
// declaration added before the "}". The rest of the line stays as written.
QString setInLine(const QString &line, const QString &property, const QString &declaration)
{
    const qsizetype openBrace = line.indexOf(u'{');
    const qsizetype closeBrace = line.indexOf(u'}', openBrace + 1);
    // The leading tab of the declaration is dropped so it sits inline.
    const QString written = trimmed(declaration);
    qsizetype start = openBrace + 1;
    // Walks the declarations between the braces; the property matches by prefix,
    // case-insensitively, and only the first match is replaced, with the blanks around it kept.
    while (!property.isEmpty() && start < closeBrace) {
        const qsizetype length = declarationEnd(line.mid(start, closeBrace - start));
        // Stops once no text is left before the "}".
        if (length <= 0)
            break;
        const QString current = trimmed(QStringView(line).mid(start, length));
        if (current.startsWith(property, Qt::CaseInsensitive)) {
            qsizetype from = start;
            qsizetype to = start + length;
            while (from < to && isBlank(line[from]))
                ++from;
            while (to > from && isBlank(line[to - 1]))
                --to;
            return line.left(from) + written + line.mid(to);
        }
        start += length;
    }
    // Not found: "p { a: 1 }" with "b: 2;" gives "p { a: 1; b: 2; }", and "p {}" gives "p { b: 2;
    // }".
    const QString before = trimmedRight(QStringView(line).left(closeBrace));
    const bool needsSemicolon = !before.endsWith(u';') && !before.endsWith(u'{');
    return before + (needsSemicolon ? QStringLiteral("; ") : QStringLiteral(" ")) + written + u' '
           + line.mid(closeBrace);
}

// True only when the rule's "{" and a "}" after it share one line.
bool isOnOneLine(const QStringList &lines, const Rule &rule)
{
    if (rule.close != rule.open)
        return false;
    const QString &line = lines[rule.open];
    return line.indexOf(u'}', line.indexOf(u'{')) >= 0;
}

// The last line a rule without "}" can reach: the sheet's last line, or
// the one before a blank last line.
qsizetype openRuleEnd(const QStringList &lines, const Rule &rule)
{
    // Used for a rule with no "}": a blank last line stays outside it unless that line is the
    // selector line itself.
    qsizetype last = lines.size() - 1;
    if (last > rule.selector && trimmed(lines[last]).isEmpty())
        --last;
    return last;
}

qsizetype findPropertyLine(const QStringList &lines, const Rule &rule, const QString &property)
{
    // Searched from the selector line itself down to the "}" line, or to the end of an unclosed
    // rule; the first line whose trimmed text starts with the property wins.
    const qsizetype last = rule.close >= 0 ? rule.close : openRuleEnd(lines, rule);
    for (qsizetype i = rule.selector; i <= last; ++i) {
        if (trimmed(lines[i]).startsWith(property, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// The text between the line's first ":" and its first ";", trimmed.
QString valueText(const QString &line)
{
    // "color: #FF0000;" gives "#FF0000"; with no ";" the rest of the line after the colon is
    // taken, and a ";" before the colon gives empty.
    const qsizetype colon = line.indexOf(u':');
    const qsizetype semicolon = line.indexOf(u';');
    if (colon < 0)
        return {};
    if (semicolon < 0)
        return trimmed(QStringView(line).mid(colon + 1));
    if (semicolon < colon)
        return {};
    return trimmed(QStringView(line).mid(colon + 1, semicolon - colon - 1));
}

// Only an optional sign followed by digits; "1.5" and "12px" do not match.
bool isWholeNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    return number.match(text).hasMatch();
}

QString leadingNumber(const QString &line)
{
    // A line without ";" gives no number at all.
    if (!line.contains(u';'))
        return {};
    QString v = valueText(line);
    // Trailing characters are chopped until a whole number is left: "12px" gives "12", "1.5" gives
    // "1", and "bold" gives an empty string.
    while (!v.isEmpty() && !isWholeNumber(v))
        v.chop(1);
    return trimmed(v);
}

} // namespace

// "a\n\nb" gives "a\r\nb\r\n": blank lines go except a final one, and every break becomes CRLF.
QString RemoveBlankLines(const QString &css)
{
    return joinLines(withoutBlankLines(splitLines(css)));
}

QString GetCssPropertyLine(const QString &css, const QString &selector, const QString &property)
{
    QStringList lines = withoutBlankLines(splitLines(css));
    const Search search = findRule(lines, selector);
    // Empty when the selector is empty or not found as a rule, when it only dangles, or when the
    // property is empty.
    if (!search.rule || property.isEmpty())
        return {};
    Rule rule = *search.rule;
    // The relaid lines serve only this lookup, so a one-line rule yields its declaration as
    // relaid, such as "\ta: 1;", while the caller's text is unchanged.
    if (isOnOneLine(lines, rule))
        rule = layOut(lines, rule);
    const qsizetype at = findPropertyLine(lines, rule, property);
    // Otherwise the line is returned as written in the sheet, indentation and any trailing "}"
    // included.
    return at < 0 ? QString() : lines[at];
}

QString SetCssProperty(const QString &css, const QString &selector, const QString &property,
                       const QString &value)
{
    // What is written stays one line, whatever the caller hands in.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    // The written declaration is "\tproperty: value;", with each run of CR or LF replaced by a
    // single space.
    const QString declaration =
        QString(u'\t' + property + QStringLiteral(": ") + value + u';').replace(lineBreaks, QStringLiteral(" "));
    // The selector is searched for as given; only the new rule appended below is written with the
    // flattened selector.
    const QString oneLineSelector = QString(selector).replace(lineBreaks, QStringLiteral(" "));
    QStringList lines = withoutBlankLines(splitLines(css));
    const Search search = findRule(lines, selector);

    if (search.dangling >= 0) {
        // A selector the sheet ends with gets its rule rather than a second
        // one after it, which would read as "selector selector". A blank
        // last line stays last.
        const qsizetype at = search.dangling;
        lines[at] = trimmedRight(lines[at]) + QStringLiteral(" {");
        lines.insert(at + 1, declaration);
        lines.insert(at + 2, QStringLiteral("}"));
        return joinLines(lines);
    }
    // The new rule follows a blank line and is not followed by a CRLF: "a {\r\n}" with p and color
    // red gives "a {\r\n}\r\n\r\np {\r\n\tcolor: red;\r\n}".
    if (!search.rule)
        return joinLines(lines) + CrLf + oneLineSelector + QStringLiteral(" {") + CrLf + declaration + CrLf
               + QStringLiteral("}");

    Rule rule = *search.rule;
    if (isOnOneLine(lines, rule)) {
        // The rule's own line changes and no other.
        lines[rule.open] = setInLine(lines[rule.open], property, declaration);
        return joinLines(lines);
    }
    const qsizetype at = property.isEmpty() ? -1 : findPropertyLine(lines, rule, property);
    if (at >= 0) {
        // Only the line's first declaration is replaced: a "}" or further
        // declarations sharing its line stay.
        const QString &line = lines[at];
        const QString rest = trimmed(QStringView(line).mid(declarationEnd(line)));
        // "\tcolor: red; }" set to blue becomes "\tcolor: blue; }".
        lines[at] = rest.isEmpty() ? declaration : declaration + u' ' + rest;
    } else if (rule.close >= 0) {
        // Inserted at the "}" line's index, so the declaration goes just above it.
        lines.insert(rule.close, declaration);
    } else {
        // No "}" anywhere after the rule: it runs to the end of the sheet
        // and gets its "}" there, before a blank last line.
        const qsizetype end = openRuleEnd(lines, rule) + 1;
        // For a rule with no "}", the declaration and a new "}" go after openRuleEnd's line,
        // keeping a blank last line last.
        lines.insert(end, declaration);
        lines.insert(end + 1, QStringLiteral("}"));
        return joinLines(lines);
    }
    // The property line was found in a rule with no "}", so a "}" is added after the rule's last
    // line.
    if (rule.close < 0)
        lines.insert(openRuleEnd(lines, rule) + 1, QStringLiteral("}"));
    return joinLines(lines);
}

// Only the first family is returned: "font-family: Arial, sans-serif;" gives "Arial". The line
// needs a ";", and a comma after the ";" or before the colon gives empty.
QString GetCssFontFamily(const QString &css, const QString &selector)
{
    const QString line = GetCssPropertyLine(css, selector, QStringLiteral("font-family"));
    const qsizetype semicolon = line.indexOf(u';');
    if (semicolon < 0)
        return {};
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return valueText(line);
    if (comma > semicolon)
        return {};
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0 || colon > comma)
        return {};
    return trimmed(QStringView(line).mid(colon + 1, comma - colon - 1));
}

// Digits only: "font-size: 12pt;" gives "12".
QString GetCssFontSize(const QString &css, const QString &selector)
{
    return leadingNumber(GetCssPropertyLine(css, selector, QStringLiteral("font-size")));
}

// The line height as a whole number, read as in GetCssFontSize; "line-height: 1.5;" gives "1".
QString GetCssLineHeight(const QString &css, const QString &selector)
{
    return leadingNumber(GetCssPropertyLine(css, selector, QStringLiteral("line-height")));
}

// Unlike the size getters, no ";" is needed here; a missing "color" line gives empty.
QString GetCssColor(const QString &css, const QString &selector)
{
    const QString line = GetCssPropertyLine(css, selector, QStringLiteral("color"));
    return line.isEmpty() ? QString() : valueText(line);
}

QColor CssColorToColor(const QString &text)
{
    const QColor black(0, 0, 0);
    if (!text.startsWith(u'#'))
        return black;
    // The three byte pairs are joined in reverse, so "#112233" gives digits "332211"; the masks
    // below then give red 0x11, green 0x22, blue 0x33. Text after seven characters is ignored, and
    // "#12" gives red 0x12 with green and blue 0.
    const QString digits = text.mid(5, 2) + text.mid(3, 2) + text.mid(1, 2);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    // Text that is not "#" followed by at least one hex digit gives black.
    if (!hex.match(digits).hasMatch())
        return black;
    const uint value = digits.toUInt(nullptr, 16);
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

// Two uppercase hex digits per channel: QColor(255, 0, 16) gives "#FF0010".
QString ColorToCssColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString CssTextFromBytes(const QByteArray &bytes)
{
    return Gbk::decodeKeepingBytes(bytes);
}

QByteArray CssTextToBytes(const QString &text)
{
    return Gbk::encodeKeepingBytes(text);
}
