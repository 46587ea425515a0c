/*
 * Makes the token from 128 bits of the system's random source and compares a given string against
 * it in constant time. The 16 bytes are taken big-endian from four 32-bit words and read out five
 * bits at a time: 25 full groups use 125 bits, and the last 3 bits, shifted up with two zero bits,
 * make the 26th character.
 */
#include "PhoneToken.h"

#include <QRandomGenerator>

#include <array>

namespace PhoneToken {

QByteArray make()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bits;
    for (const quint32 word : words) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bits.append(char((word >> shift) & 0xff));
    }

    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    QByteArray token;
    quint32 buffer = 0;
    int held = 0;
    for (const char byte : std::as_const(bits)) {
        buffer = (buffer << 8) | quint8(byte);
        held += 8;
        while (held >= 5) {
            held -= 5;
            token.append(alphabet[(buffer >> held) & 31]);
        }
    }
    if (held > 0)
        token.append(alphabet[(buffer << (5 - held)) & 31]);
    return token;
}

bool matches(QByteArrayView given, QByteArrayView token)
{
    // Every byte of the token is looked at whatever was given; a wrong
    // length only sets the result.
    quint8 difference = given.size() == token.size() ? 0 : 1;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const char other = i < given.size() ? given[i] : char(0);
        difference |= quint8(other ^ token[i]);
    }
    // An empty token never matches, so no request passes before one is made.
    return difference == 0 && !token.isEmpty();
}

} // namespace PhoneToken
