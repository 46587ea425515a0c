#pragma once

#include <QString>
#include <QStringView>

// Recipe texts come from downloaded packages, and the page they are shown
// in runs script with access to local files. Their markup is meant to take
// effect (bold, line breaks, fonts, tables, local pictures, style), so it
// is not escaped; instead everything that could run script, load another
// document or redirect the page is taken out before the text enters it.
//
// The cleaner is a small HTML tokenizer. Its output contains a literal '<'
// only where it emitted a complete tag itself, so whatever state the
// browser is in around a field, it cannot see a tag that was not checked.
namespace PageSanitizer {

// Returns `markup` with, removed:
//  - script, noscript, iframe, noembed and noframes elements with their
//    content;
//  - the tags (content kept) of frame, frameset, object, embed, applet,
//    param, meta, link, base, form, svg, math, plaintext, portal, isindex;
//  - event-handler attributes (on...), attributes whose value holds a
//    javascript:, vbscript: or livescript: URL (after entities, case and
//    blanks), data: URLs in href-like attributes, and id/name "detail",
//    which the page's heading script looks up, and target attributes, so
//    that every clicked link is one the page view's link rule sees;
//  - comments, processing instructions and declarations other than
//    page placeholders such as <!#img>.
// style, textarea, title and xmp, whose content the browser reads as text
// up to their end tag, are closed where the markup ends; their content is
// cleaned like the rest.
// A '<' that does not open a complete tag stays as text (&lt;). Style
// elements and style attributes are kept: the page view runs no script
// from CSS and loads nothing from the network.
QString CleanMarkup(QStringView markup);

} // namespace PageSanitizer
