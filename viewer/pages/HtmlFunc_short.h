#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The built-in recipe page template and the placeholder filling that turns
// it into a page. Everything here works on decoded text; the page becomes
// GBK bytes only when it is handed to the page view.

// One replacement: every occurrence of `key` becomes `value`. An empty key
// changes nothing.
struct PlaceholderPair
{
    QString key;
    QString value;
};

using PlaceholderPairs = QList<PlaceholderPair>;

// The page template "TEMPLATE" as text: 21 lines joined by CR LF, the last
// one without a line break.
const QString &TemplateText();

// The template as the program ships it: its GBK bytes.
QByteArray TemplateResource();

// Applies the pairs in list order to the whole template (a value inserted
// by one pair is searched by every later pair), then ends every line with
// CR LF.
QString FillPageTemplate(const PlaceholderPairs &pairs);

// Replaces the occurrences of `key` from left to right without overlap;
// inserted values are not searched again. Case-sensitive.
QString ReplaceAll(const QString &text, const QString &key, const QString &value);

// Every CR LF, lone CR and lone LF ends a line; every line, the last one
// included, is followed by CR LF. A break at the very end does not start
// an empty last line.
QString EndLinesWithCrLf(const QString &text);
