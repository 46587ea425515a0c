#include "StringCryp.h"

#include <array>
#include <cstring>
#include <utility>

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

// One block, with every position a constant: readers unscramble whole
// libraries, and a loop over the table costs several times as much.
template <std::size_t... I>
inline void unscrambleBlock(const char *in, char *out, std::index_sequence<I...>)
{
    ((out[I] = in[Q[I]]), ...);
}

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
    QByteArray buffer;
    const QByteArrayView text = UnscrambleInto(scrambled, buffer);
    return text.size() == buffer.size() ? buffer : text.toByteArray();
}

QByteArrayView UnscrambleInto(QByteArrayView scrambled, QByteArray &buffer)
{
    const qsizetype blocks = scrambled.size() / ScrambleWidth;
    buffer.resize(blocks * ScrambleWidth);
    char *const out = buffer.data();
    for (qsizetype b = 0; b < blocks; ++b) {
        unscrambleBlock(scrambled.data() + b * ScrambleWidth, out + b * ScrambleWidth,
                        std::make_index_sequence<ScrambleWidth>());
    }
    // Blanks and control characters are trimmed at both ends; GBK trail
    // bytes are never below 0x40, so this cannot split a character.
    qsizetype begin = 0;
    qsizetype end = buffer.size();
    // The padding is spaces: it goes eight bytes at a time.
    static const char spaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (end >= 8 && std::memcmp(out + end - 8, spaces, 8) == 0)
        end -= 8;
    while (begin < end && static_cast<unsigned char>(out[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(out[end - 1]) <= 32)
        --end;
    return QByteArrayView(out + begin, end - begin);
}

} // namespace StringCryp
