#pragma once

#include <QByteArray>

// litehtml builds and lays out its element tree recursively, so markup
// nested a hundred thousand deep (a package can hold it: the page cleaner
// keeps bold and fonts) would overflow the stack. The page is parsed here
// first, as litehtml's own parser (gumbo) will parse it, and when its tree
// is deeper than `most`, the elements below that depth are written as
// their content only. Pages of normal depth come back unchanged (most
// without being parsed: see the start tag count).
QByteArray CapNesting(const QByteArray &utf8, int most);
