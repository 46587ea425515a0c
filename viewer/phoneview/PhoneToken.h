#pragma once

// The secret part of the address a phone opens. Whoever knows it reads the
// library, so it is made from the system's random source, lives only in
// memory and in the window that shows it, and is compared without leaking
// through timing how much of a guess was right.

#include <QByteArray>
#include <QByteArrayView>

namespace PhoneToken {

// 128 random bits as 26 lower-case base32 characters (RFC 4648 alphabet,
// no padding): easy to type, safe in a URL path as it is.
QByteArray make();

// Whether `given` is `token`, in a time that depends only on the token's
// length, never on where the two first differ.
bool matches(QByteArrayView given, QByteArrayView token);

} // namespace PhoneToken
