#pragma once

// Taking a text to a phone: QR codes a phone's camera or chat app shows
// as plain text. A text too long for one easily read code is split into
// numbered parts, at line ends where it can be and never inside a
// character.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace PhoneCode {

// What one code carries at most, in UTF-8 bytes. Far below what a QR code
// can hold: a denser code is hard to read off a screen with a phone.
constexpr int DefaultCodeBytes = 600;

// The texts of the codes for `text`: the text itself when it fits in one
// code, otherwise parts headed "（1/3）" and so on, each within
// `maxBytes`. Joined without their headers they give the text back.
QStringList splitForCodes(const QString &text, int maxBytes = DefaultCodeBytes);

// The header of part `index` (from 1) of `count`.
QString partHeader(int index, int count);

// The QR code of `utf8` (error correction M), black on white with the
// quiet zone around it, `moduleSize` pixels a module. A null image, with
// the reason in `error`, when the text cannot be encoded.
QImage encode(const QByteArray &utf8, int moduleSize = 4, QString *error = nullptr);

} // namespace PhoneCode
