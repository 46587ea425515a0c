#pragma once

#include <QByteArray>
#include <QString>

// Code page 936 (GBK) is the byte form of every text whose bytes a file
// format fixes: package headers and payloads, scrambled recipe columns, INI,
// CSS and text files. Everything inside the programs is QString; these are
// the only conversions.
namespace Gbk {

// Characters without a GBK form become '?', the code page's default char.
QByteArray encode(QStringView text);

// Invalid sequences and a dangling lead byte decode to U+FFFD; each call
// starts fresh, so no state leaks from one text into the next.
QString decode(QByteArrayView bytes);
// decode() into `dest`, which has room for bytes.size() UTF-16 units (no
// text decodes to more); returns the units written. For readers that
// gather many texts in one buffer.
qsizetype decodeInto(QByteArrayView bytes, char16_t *dest);

// True when the byte at `index` starts a double-byte character.
inline bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Longest prefix of `bytes` of at most `maxBytes` that ends on a character
// boundary, so a double-byte character is never cut in half.
QByteArray truncated(const QByteArray &bytes, qsizetype maxBytes);

// Same for a text: the longest prefix whose GBK form fits in `maxBytes`.
QString truncatedText(const QString &text, qsizetype maxBytes);

// Length of the GBK form of `text`, in bytes.
qsizetype byteLength(QStringView text);

// A file's bytes as text and back where every byte must survive an edit
// (INI files and style sheets another program may have written): GBK
// characters are decoded, and each byte that is no GBK character becomes a
// lone low surrogate (U+DC80..U+DCFF), which encodeKeepingBytes() turns
// back into that byte.
QString decodeKeepingBytes(const QByteArray &bytes);
QByteArray encodeKeepingBytes(const QString &text);

} // namespace Gbk
