#pragma once

#include <QByteArray>

// The ingredient and method columns of the recipe database hold their GBK
// bytes scrambled by a fixed transposition of 64-byte blocks. The
// permutation is part of the database file format: every build that reads
// or writes a library must use the same table (see StringCryp.cpp).
namespace StringCryp {

constexpr int ScrambleWidth = 64;

QByteArray ScrambleText(const QByteArray &text);
QByteArray UnscrambleText(const QByteArray &scrambled);

// UnscrambleText into `buffer`, which a reader of many texts keeps from one
// call to the next so that nothing is allocated per text. The answer is
// the text, a view into `buffer`, valid until its next use.
QByteArrayView UnscrambleInto(QByteArrayView scrambled, QByteArray &buffer);

} // namespace StringCryp
