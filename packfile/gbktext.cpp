#include "gbktext.h"

#include <QStringDecoder>

#include <algorithm>
#include <QStringEncoder>

#include <vector>

namespace Gbk {

namespace {

// The converter behind QStringDecoder/QStringEncoder is authoritative, but
// opening one per call costs more than converting a typical field. Package
// payloads convert hundreds of thousands of short texts, so the mappings the
// converter itself produces are cached once in flat tables, and anything the
// tables do not cover (invalid sequences, characters without a GBK form)
// goes through the converter, so results never differ from it.
struct Tables
{
    bool ready = false;
    // Single bytes 0x80..0xFF that decode on their own (0x80 is the euro
    // sign in code page 936); 0 = not covered.
    char16_t single[256] = {};
    // (lead - 0x81) * 256 + trail -> character; 0 = not covered.
    std::vector<char16_t> pair;
    // UTF-16 unit -> byte form: 0 = not covered, below 0x100 one byte,
    // otherwise lead * 256 + trail.
    std::vector<quint16> bytesOf;
};

QString converterDecode(QByteArrayView bytes)
{
    QStringDecoder decoder("GBK");
    QString out = decoder.decode(bytes);
    // The decoder holds back an incomplete trailing character for a next
    // call that never comes; show it instead of losing it silently.
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    bool dangling = false;
    while (i < n) {
        if (isLeadByte(static_cast<unsigned char>(bytes[i]))) {
            if (i + 1 >= n) {
                dangling = true;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    if (dangling)
        out.append(QChar::ReplacementCharacter);
    return out;
}

QByteArray converterEncode(QStringView text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

bool isPlainChar(QStringView s)
{
    return s.size() == 1 && s[0] != QChar::ReplacementCharacter && !s[0].isSurrogate()
        && s[0].unicode() != 0;
}

void learnEncoding(Tables &t, char16_t c)
{
    if (t.bytesOf[c] != 0)
        return;
    const QByteArray b = converterEncode(QStringView(&c, 1));
    if (b.size() == 1 && static_cast<unsigned char>(b[0]) >= 0x80)
        t.bytesOf[c] = static_cast<unsigned char>(b[0]);
    else if (b.size() == 2)
        t.bytesOf[c] = quint16(static_cast<unsigned char>(b[0]) << 8 | static_cast<unsigned char>(b[1]));
}

Tables buildTables()
{
    Tables t;
    if (!QStringDecoder("GBK").isValid() || !QStringEncoder("GBK").isValid())
        return t;

    // ASCII is taken as is by the fast paths; make sure the converter agrees.
    QByteArray ascii(128, Qt::Uninitialized);
    QString asciiText(128, Qt::Uninitialized);
    for (int i = 0; i < 128; ++i) {
        ascii[i] = char(i);
        asciiText[i] = QChar(i);
    }
    if (converterDecode(ascii) != asciiText || converterEncode(asciiText) != ascii)
        return t;

    t.pair.assign(126 * 256, 0);
    t.bytesOf.assign(0x10000, 0);

    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = char(b);
        QStringDecoder decoder("GBK");
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        if (isPlainChar(s)) {
            t.single[b] = s[0].unicode();
            learnEncoding(t, s[0].unicode());
        }
    }

    QByteArray row;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // Decode a whole lead-byte row at once; only when some pair in it is
        // invalid (the output no longer lines up) decode its pairs one by one.
        row.clear();
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            row.append(char(lead));
            row.append(char(trail));
        }
        const qsizetype pairs = row.size() / 2;
        const QString whole = QStringDecoder("GBK").decode(row);
        bool aligned = whole.size() == pairs;
        for (qsizetype i = 0; aligned && i < pairs; ++i)
            aligned = isPlainChar(QStringView(whole).mid(i, 1));
        QStringEncoder rowEncoder("GBK");
        const QByteArray back = aligned ? rowEncoder.encode(whole) : QByteArray();
        for (qsizetype i = 0; i < pairs; ++i) {
            const unsigned char trail = static_cast<unsigned char>(row[2 * i + 1]);
            char16_t c = 0;
            if (aligned) {
                c = whole[i].unicode();
            } else {
                const QString s = QStringDecoder("GBK").decode(QByteArrayView(row.constData() + 2 * i, 2));
                if (!isPlainChar(s))
                    continue;
                c = s[0].unicode();
            }
            t.pair[(lead - 0x81) * 256 + trail] = c;
            // Every character of the row encodes to two bytes exactly when
            // the row's byte form has twice as many bytes as it has characters.
            if (aligned && back.size() == 2 * pairs && t.bytesOf[c] == 0)
                t.bytesOf[c] = quint16(static_cast<unsigned char>(back[2 * i]) << 8
                                       | static_cast<unsigned char>(back[2 * i + 1]));
            else
                learnEncoding(t, c);
        }
    }
    t.ready = true;
    return t;
}

const Tables &tables()
{
    static const Tables t = buildTables();
    return t;
}

} // namespace

QByteArray encode(QStringView text)
{
    if (text.isEmpty())
        return {};
    const Tables &t = tables();
    if (!t.ready)
        return converterEncode(text);
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *d = out.data();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            *d++ = char(u);
            continue;
        }
        const quint16 b = t.bytesOf[u];
        if (b == 0)
            return converterEncode(text);
        if (b < 0x100) {
            *d++ = char(b);
        } else {
            *d++ = char(b >> 8);
            *d++ = char(b & 0xFF);
        }
    }
    out.truncate(d - out.constData());
    return out;
}

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const Tables &t = tables();
    if (!t.ready)
        return converterDecode(bytes);
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *d = begin;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *d++ = b;
            ++p;
            continue;
        }
        if (isLeadByte(b) && p + 1 < end) {
            const char16_t c = t.pair[(b - 0x81) * 256 + p[1]];
            if (c) {
                *d++ = c;
                p += 2;
                continue;
            }
        } else if (t.single[b]) {
            *d++ = t.single[b];
            ++p;
            continue;
        }
        return converterDecode(bytes);
    }
    out.truncate(d - begin);
    return out;
}

qsizetype decodeInto(QByteArrayView bytes, char16_t *dest)
{
    const Tables &t = tables();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    char16_t *d = dest;
    if (t.ready) {
        // The common case without a call: ASCII and mapped pairs.
        while (p < end) {
            const unsigned char b = *p;
            if (b < 0x80) {
                *d++ = b;
                ++p;
            } else if (isLeadByte(b) && p + 1 < end && t.pair[(b - 0x81) * 256 + p[1]]) {
                *d++ = t.pair[(b - 0x81) * 256 + p[1]];
                p += 2;
            } else {
                break;
            }
        }
        if (p == end)
            return d - dest;
    }
    // Anything unusual: the whole text the one careful way.
    const QString text = decode(bytes);
    std::copy(text.utf16(), text.utf16() + text.size(), dest);
    return text.size();
}

QByteArray truncated(const QByteArray &bytes, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype i = 0;
    while (i < maxBytes) {
        const qsizetype step = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return bytes.left(i);
}

QString truncatedText(const QString &text, qsizetype maxBytes)
{
    // No character takes more than two bytes, so short texts need no work.
    if (text.size() * 2 <= maxBytes)
        return text;
    const QByteArray bytes = encode(text);
    if (bytes.size() <= maxBytes)
        return text;
    return decode(truncated(bytes, maxBytes));
}

qsizetype byteLength(QStringView text)
{
    const Tables &t = tables();
    if (!t.ready)
        return converterEncode(text).size();
    qsizetype n = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            ++n;
            continue;
        }
        const quint16 b = t.bytesOf[u];
        if (b == 0)
            return converterEncode(text).size();
        n += b < 0x100 ? 1 : 2;
    }
    return n;
}

namespace {

// Lone low surrogates stand for the bytes a GBK decoder cannot read, as
// in the "surrogateescape" of other systems: no character of a decoded
// text is one of them.
constexpr char16_t EscapedByteBase = 0xDC00;

bool isEscapedByte(QChar c)
{
    return c.unicode() >= EscapedByteBase + 0x80 && c.unicode() <= EscapedByteBase + 0xFF;
}

} // namespace

QString decodeKeepingBytes(const QByteArray &bytes)
{
    const QString whole = decode(bytes);
    if (!whole.contains(QChar::ReplacementCharacter))
        return whole;

    QString text;
    text.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            text += QChar(b);
            ++i;
            continue;
        }
        const qsizetype width = isLeadByte(b) && i + 1 < n ? 2 : 1;
        const QString c = decode(bytes.mid(i, width));
        if (c.size() == 1 && c[0] != QChar::ReplacementCharacter) {
            text += c;
            i += width;
        } else {
            text += QChar(char16_t(EscapedByteBase + b));
            ++i;
        }
    }
    return text;
}

QByteArray encodeKeepingBytes(const QString &text)
{
    qsizetype from = 0;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscapedByte(text[i]))
            continue;
        bytes += encode(QStringView(text).mid(from, i - from));
        bytes += char(text[i].unicode() - EscapedByteBase);
        from = i + 1;
    }
    bytes += encode(QStringView(text).mid(from));
    return bytes;
}

} // namespace Gbk
