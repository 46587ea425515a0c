#include "gbktext.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The converter on its own, as Gbk::decode documents it.
QString referenceDecode(QByteArrayView bytes)
{
    QString out = QStringDecoder("GBK").decode(bytes);
    qsizetype i = 0;
    while (i < bytes.size())
        i += Gbk::isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    if (i > bytes.size())
        out.append(QChar::ReplacementCharacter);
    return out;
}

} // namespace

// The cached tables must give exactly what the converter gives, for every
// byte pair (valid or not, alone, cut short and followed by ASCII) and for
// every UTF-16 unit.
TEST(GbkText, FastConversionMatchesConverter)
{
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const char bytes[3] = {char(lead), char(trail), 'x'};
            for (int len = 1; len <= 3; ++len) {
                const QByteArrayView b(bytes, len);
                ASSERT_EQ(Gbk::decode(b), referenceDecode(b)) << lead << " " << trail << " " << len;
            }
        }
    }
    for (int u = 1; u < 0x10000; ++u) {
        const QString text = QString(QChar(u)) + QLatin1Char('a');
        const QByteArray expected = QStringEncoder("GBK").encode(text);
        ASSERT_EQ(Gbk::encode(text), expected) << u;
        ASSERT_EQ(Gbk::byteLength(text), expected.size()) << u;
    }
}

TEST(GbkText, TruncatedCutsOnCharacterBoundary)
{
    struct Case { const char16_t *text; int max; const char16_t *expected; };
    const Case cases[] = {
        {u"abcdef", 4, u"abcd"},
        {u"一二三", 6, u"一二三"},
        {u"一二三", 5, u"一二"},
        {u"a一二", 4, u"a一"},
        {u"a一二", 0, u""},
        {u"😀x", 1, u"?"}, // no GBK form: one '?' byte
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Gbk::decode(Gbk::truncated(Gbk::encode(text), c.max)),
                  QString::fromUtf16(c.expected)) << c.max;
        EXPECT_EQ(Gbk::truncatedText(text, c.max), QString::fromUtf16(c.expected)) << c.max;
    }
}
