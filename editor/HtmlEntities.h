#pragma once

// Character references left in a page's text once its tags are cleaned.

#include <QString>
#include <QStringView>

namespace HtmlTagCleaner {

// Replaces every named HTML character reference ("&quot;", "&mdash;",
// "&copy;" ...; names compare with case) and every numeric one ("&#39;",
// "&#x4E2D;") by its character, in one pass. A no-break space becomes a
// plain one, as a recipe text holds it; a numeric reference to no
// character is dropped. Anything else after '&' stays as it is.
QString DecodeHtmlEntities(QStringView text);

} // namespace HtmlTagCleaner
