/*
 * Checks PhoneCode end to end for each case. With headers stripped, the split texts must rejoin to
 * the input. Each part must stay within the byte limit, end on a whole character and be read back
 * by the zbar QR reader as exactly its own text. readCodes turns a QImage into an 8-bit grey
 * buffer for zbar, withoutHeaders checks and removes the part headers, and longList builds a text
 * that needs several codes.
 */
#include "PhoneCode.h"

#include <zbar.h>

// In C++ the reader's C interface lies in its namespace.
using namespace zbar;

#include <gtest/gtest.h>

namespace {

// What a QR reader finds in `image`: the texts of every code in it.
QStringList readCodes(const QImage &image)
{
    // Scanlines can be padded past the image width, so each row is copied with only its width in
    // bytes, giving the packed one-byte-per-pixel buffer the Y800 format expects.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());

    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // All symbologies are turned off first and then QR alone is turned on, so no other barcode
    // type can add a text.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(grey.width()), unsigned(grey.height()));
    // zbar borrows this buffer and is given no cleanup handler, so pixels must stay alive until
    // the scan ends; it does, because it is local until the function returns.
    zbar_image_set_data(zimage, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList texts;
    // zbar_scan_image returns the number of symbols found; zero or a negative error value leaves
    // texts empty.
    if (zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar_symbol_t *s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s))
            texts << QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
    }
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

// For more than one code, each part must start with the header splitForCodes gives for its
// position and count, and that header is cut off; a single code has no header and is taken whole.
QString withoutHeaders(const QStringList &codes)
{
    QString joined;
    for (int i = 0; i < codes.size(); ++i) {
        QString part = codes.at(i);
        if (codes.size() > 1) {
            const QString header = PhoneCode::partHeader(i + 1, int(codes.size()));
            EXPECT_TRUE(part.startsWith(header)) << part.toStdString();
            part.remove(0, header.size());
        }
        joined += part;
    }
    return joined;
}

QString longList(int lines)
{
    // Every item line is long and mostly three-byte characters, so 40 lines come to several times
    // the 600-byte default.
    QString list = QStringLiteral("购物清单\n\n");
    for (int i = 1; i <= lines; ++i)
        list += QStringLiteral("第%1样 五花肉 500克（红烧肉 300克、回锅肉 200克）\n").arg(i);
    return list;
}

} // namespace

TEST(PhoneCode, EveryCodeReadsBackAsItsText)
{
    struct Case
    {
        const char *what;
        QString text;
        int expectedCodes;
    };
    // The third case is one line of 700 three-byte characters, 2100 bytes, so it must be cut
    // inside the line. It is followed by a four-byte emoji, a surrogate pair that must not be
    // split between parts.
    const Case cases[] = {
        {"short list", QStringLiteral("购物清单\n\n鸡蛋 5个\n番茄 2个\n盐 适量\n"), 1},
        {"long list", longList(40), 0},
        {"one very long line", QString(700, QChar(0x8471)) + QStringLiteral("🥚\n葱"), 0},
    };
    for (const Case &c : cases) {
        const QStringList codes = PhoneCode::splitForCodes(c.text);
        // An expectedCodes of 0 means only that more than one code is needed.
        if (c.expectedCodes > 0)
            EXPECT_EQ(codes.size(), c.expectedCodes) << c.what;
        else
            EXPECT_GT(codes.size(), 1) << c.what;
        EXPECT_EQ(withoutHeaders(codes), c.text) << c.what;
        for (const QString &code : codes) {
            const QByteArray bytes = code.toUtf8();
            EXPECT_LE(bytes.size(), PhoneCode::DefaultCodeBytes) << c.what;
            // No part ends in half a character.
            EXPECT_EQ(QString::fromUtf8(bytes), code) << c.what;
            QString error;
            const QImage image = PhoneCode::encode(bytes, 4, &error);
            ASSERT_FALSE(image.isNull()) << c.what << error.toStdString();
            EXPECT_EQ(readCodes(image), QStringList{code}) << c.what;
        }
    }
}

TEST(PhoneCode, PartsEndAtLineEndsAndAreNumbered)
{
    // A 400-byte limit forces more than two parts. Every part but the last must end in its line
    // break, which shows that the cuts fell at line ends.
    const QStringList codes = PhoneCode::splitForCodes(longList(40), 400);
    ASSERT_GT(codes.size(), 2);
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_TRUE(codes[i].startsWith(QStringLiteral("（%1/%2）\n").arg(i + 1).arg(codes.size())));
        if (i + 1 < codes.size()) {
            EXPECT_TRUE(codes[i].endsWith(QLatin1Char('\n'))) << codes[i].toStdString();
        }
        EXPECT_LE(codes[i].toUtf8().size(), 400);
    }
}

TEST(PhoneCode, TooMuchForAnyCodeIsAnErrorNotAnImage)
{
    QString error;
    // 8000 bytes is beyond the largest QR code at level M, so encode must return a null image and
    // fill in a reason.
    EXPECT_TRUE(PhoneCode::encode(QByteArray(8000, 'x'), 4, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
