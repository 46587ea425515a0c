#pragma once

// The frame of every phone page: one column, large type, the colours of
// the chosen page style, and the one small script the pages may run,
// allowed by its hash and by nothing else.

#include "HttpAnswer.h"

#include <QString>
#include <QStringView>

namespace PhoneHtml {

// Text for an element or a quoted attribute value.
QString escaped(QStringView text);

// A recipe field as plain text: its markup cleaned by the page cleaner's
// rules, then reduced to the text it shows (line breaks where blocks and
// <br> were, character references read). The caller escapes the result.
QString markupToText(QStringView markup);

// The colours of a page: "#rrggbb" each, or empty for the defaults.
struct Colours
{
    QString background;
    QString text;
};

// The body's background and text colour of a page style sheet; anything
// but a plain "#rrggbb" is left out.
Colours coloursOfStyleSheet(const QString &css);

// A whole page as an answer: `bodyHtml` is built by the caller with every
// outside text escaped.
HttpAnswer page(const QString &title, const QString &bodyHtml, const Colours &colours = {});

// The script every page carries and its CSP source ('sha256-...').
const QString &pageScript();
QByteArray scriptSource();

} // namespace PhoneHtml
