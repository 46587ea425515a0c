#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// A small line-oriented model of the page style sheets: find a selector's
// rule, read one property, set or add one property, convert colours. All of
// it works on text; none of it touches a file.
//
// The sheet is split into lines at CR LF, lone CR or lone LF, and joined
// again with CR LF after every line (a break at the very end does not start
// an empty last line). The shape written is one item per line:
//
//     selector {
//     <tab>property: value;
//     }
//
// A selector line without its brace is read when the next line begins with
// "{". A rule ends at the first line from its "{" on that holds a "}", and
// its property is the first line of the rule that begins with the name.
// Rules are kept as written; a set changes the one declaration it replaces
// or adds one line before the "}" line, and no other line. A rule whose
// "{" and "}" share a line is set within that line. Where that cannot work
// the rule is completed: a rule with no "}" after it gets one at the end,
// and a selector left on the last line gets its braces.

// Drops every line that is empty once trimmed, except the last line.
QString RemoveBlankLines(const QString &css);

// The declaration line of `property` in the rule of `selector`, unchanged,
// or empty. Selector and property compare without regard to case; the
// selector "b" is not "body" or "br", and "h1" is not "h1{" or "h1, h2 {".
QString GetCssPropertyLine(const QString &css, const QString &selector, const QString &property);

// Replaces or adds "<tab>property: value;" in the rule of `selector`; a
// missing rule is added at the end, after one empty line, with no line
// break after its "}". Blank lines go, as in RemoveBlankLines.
QString SetCssProperty(const QString &css, const QString &selector, const QString &property,
                       const QString &value);

// Values of the rule of `selector`, empty when there are none: the first
// font family as written, the leading whole number of the size and of the
// line height ("16pt" -> "16", "1.5em" -> "1"), the colour text as written.
QString GetCssFontFamily(const QString &css, const QString &selector);
QString GetCssFontSize(const QString &css, const QString &selector);
QString GetCssLineHeight(const QString &css, const QString &selector);
QString GetCssColor(const QString &css, const QString &selector);

// "#RRGGBB" to a colour. Characters 6-7, 4-5 and 2-3 are read as one
// hexadecimal number BBGGRR, so "#abc" is 0x000CAB. Anything that is not
// such a number (a colour name, "#zzzzzz") is black.
QColor CssColorToColor(const QString &text);

// A colour as "#RRGGBB", upper case.
QString ColorToCssColor(const QColor &color);

// The sheet file's bytes as text and back. GBK characters are decoded;
// bytes that are no GBK character (a sheet saved in another code page) are
// kept as they were, so writing the text back never changes them.
QString CssTextFromBytes(const QByteArray &bytes);
QByteArray CssTextToBytes(const QString &text);
