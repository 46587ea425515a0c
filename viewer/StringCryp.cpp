#include "StringCryp.h"

#include <array>

namespace StringCryp {
namespace {

// File format: scrambled byte i of a block is plain byte P[i] of it
// (positions counted from 0 here; P[i] = (37 * i + 11) mod 64). 37 is odd,
// so this is a permutation of 0..63, and it moves every position.
constexpr std::array<int, ScrambleWidth> makeForward()
{
    std::array<int, ScrambleWidth> p{};
    for (int i = 0; i < ScrambleWidth; ++i)
        p[i] = (37 * i + 11) % ScrambleWidth;
    return p;
}

constexpr std::array<int, ScrambleWidth> makeInverse(const std::array<int, ScrambleWidth> &p)
{
    std::array<int, ScrambleWidth> q{};
    for (int i = 0; i < ScrambleWidth; ++i)
        q[p[i]] = i;
    return q;
}

constexpr std::array<int, ScrambleWidth> P = makeForward();
constexpr std::array<int, ScrambleWidth> Q = makeInverse(P);

static_assert(Q[P[5]] == 5 && P[0] != 0, "scramble tables must be inverse");

} // namespace

QByteArray ScrambleText(const QByteArray &text)
{
    const qsizetype blocks = text.size() / ScrambleWidth + 2;
    QByteArray padded = text;
    padded.append(blocks * ScrambleWidth - text.size(), ' ');
    QByteArray out(padded.size(), Qt::Uninitialized);
    for (qsizetype b = 0; b < blocks; ++b) {
        const char *in = padded.constData() + b * ScrambleWidth;
        char *dst = out.data() + b * ScrambleWidth;
        for (int i = 0; i < ScrambleWidth; ++i)
            dst[i] = in[P[i]];
    }
    return out;
}

QByteArray UnscrambleText(const QByteArray &scrambled)
{
    const qsizetype blocks = scrambled.size() / ScrambleWidth;
    QByteArray out(blocks * ScrambleWidth, Qt::Uninitialized);
    for (qsizetype b = 0; b < blocks; ++b) {
        const char *in = scrambled.constData() + b * ScrambleWidth;
        char *dst = out.data() + b * ScrambleWidth;
        for (int i = 0; i < ScrambleWidth; ++i)
            dst[i] = in[Q[i]];
    }
    // Blanks and control characters are trimmed at both ends; GBK trail
    // bytes are never below 0x40, so this cannot split a character.
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && static_cast<unsigned char>(out[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(out[end - 1]) <= 32)
        --end;
    return out.mid(begin, end - begin);
}

} // namespace StringCryp
