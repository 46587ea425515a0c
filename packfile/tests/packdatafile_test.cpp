/*
 * Checks package files end to end in a per-test temporary directory. The covered cases are round
 * trips in both header layouts, the exact header bytes, how header texts read back, which version
 * texts select a layout, the error codes for unreadable files, which header fields are kept when
 * the data ends early, empty packages and refused writes. It then checks the zlib layer alone:
 * trailing bytes, the size limit and streams that start at an offset.
 */
#include "datapacket.h"
#include "gbktext.h"
#include "packdatafile.h"
#include "packtestdata.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace PackTest;

namespace {

// Each test gets its own QTemporaryDir, so file names can repeat across tests; path() places a
// name inside it.
class PackageFile : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // The file is closed when f leaves scope, before the returned name is handed to a reader.
    QString writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QByteArray readBytes(const QString &file) const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
};

// Encodes as GBK and fills with spaces to width bytes, the form each header value takes on disk.
QByteArray padded(const QString &value, int width)
{
    QByteArray b = Gbk::encode(value);
    b.append(width - b.size(), ' ');
    return b;
}

// Decompressed package data of layout 1.1 with its version field replaced.
QByteArray withVersionField(QByteArrayView field)
{
    // The version field is replaced and padded with spaces, while the recipes and the rest of the
    // header stay valid.
    QByteArray data = packageData(sampleInfo(QStringLiteral("1.1")), sampleRecipes(2));
    data.replace(0, PackageVersionWidth, field.toByteArray().leftJustified(PackageVersionWidth, ' '));
    return data;
}

} // namespace

TEST_F(PackageFile, RoundTripsBothLayouts)
{
    for (const QString &version : {QStringLiteral("1.0"), QStringLiteral("1.1")}) {
        const TPackageInfo info = sampleInfo(version);
        const RecipeTable recipes = sampleRecipes(25);
        // A non-ASCII file name also exercises path handling.
        const QString file = path(QStringLiteral("菜谱包%1.cpk").arg(version));
        PackageError error;
        ASSERT_TRUE(WritePackageFile(info, file, recipes, version, &error)) << qPrintable(error.detail);
        EXPECT_TRUE(readBytes(file).startsWith("\x78\xDA")) << qPrintable(version);

        QString readVersion;
        // Reads only the version text, without loading the recipes.
        ASSERT_TRUE(ReadPackageVersion(file, &readVersion));
        EXPECT_EQ(readVersion, version);

        RecipeTable table;
        TPackageInfo read;
        ASSERT_TRUE(ReadPackageFile(file, &table, &read, &error)) << qPrintable(error.detail);
        // A 1.0 file has no Language bytes, and the reader fills in "中文".
        TPackageInfo expected = info;
        if (version == QLatin1String("1.0"))
            expected.Language = QStringLiteral("中文"); // no such field in 1.0
        EXPECT_EQ(read, expected) << qPrintable(version);
        EXPECT_EQ(table, recipes) << qPrintable(version);
    }
}

// The header, byte for byte: each value padded with spaces to its width,
// back to back, no terminators; the payload right after it.
TEST_F(PackageFile, HeaderBytesFollowTheLayouts)
{
    // Version is set for each layout below; the other values come from the sample.
    TPackageInfo info = sampleInfo(QString());
    const RecipeTable recipes = sampleRecipes(1);
    QByteArray packet;
    ASSERT_TRUE(DataPacket::save(recipes, &packet));
    // Seven defaults of 40 bytes make 280. Adding 20 + 40 + 40 + 600 gives 980 for 1.0, and the
    // 20-byte Language makes 1000 for 1.1.
    const QByteArray defaults = padded(info.DefStyle, 40) + padded(info.DefTime, 40)
        + padded(info.DefStype, 40) + padded(info.DefCtype, 40) + padded(info.DefSeason, 40)
        + padded(info.DefTaste, 40) + padded(info.DefFrom, 40);

    info.Version = QStringLiteral("1.0");
    const QByteArray expected10 = padded(info.Version, 20) + padded(info.Title, 40)
        + padded(info.Author, 40) + padded(info.Intro, 600) + defaults;
    info.Version = QStringLiteral("1.1");
    const QByteArray expected11 = padded(info.Version, 20) + padded(info.Language, 20)
        + padded(info.Title, 40) + padded(info.Author, 40) + padded(info.Intro, 600) + defaults;
    ASSERT_EQ(expected10.size(), 980);
    ASSERT_EQ(expected11.size(), 1000);

    for (const QByteArray &expected : {expected10, expected11}) {
        // The first three bytes of each expected header are its version text, "1.0" or "1.1".
        const QString version = QString::fromLatin1(expected.left(3));
        info.Version = version;
        const QString file = path(version + QStringLiteral(".cpk"));
        ASSERT_TRUE(WritePackageFile(info, file, recipes, version));
        QByteArray data;
        ASSERT_TRUE(DecompressData(readBytes(file), &data));
        // The decompressed data is the header followed directly by the packet that
        // DataPacket::save produces.
        EXPECT_EQ(data, expected + packet) << qPrintable(version);
    }
}

TEST_F(PackageFile, HeaderFieldsReadBackByTheFormatRules)
{
    const QString x300 = QString(300, QLatin1Char('x'));
    struct Case { QString TPackageInfo::*field; QString written; QString read; };
    // The cases, with their numbers: a 45-character Title reads back as 40. "A" plus 22 "汉" is 45
    // bytes; at 40 bytes it keeps "A" and 19 full characters (39 bytes). Leading spaces stay and
    // trailing ones go; a Title keeps only its first line; whitespace alone reads as empty. The
    // Intro keeps its lines with CR LF, turns a lone LF or CR into CR LF and drops trailing empty
    // lines. 300 + 1 + 299 = 600 bytes reads back as 300 + 2 + 298.
    const Case cases[] = {
        {&TPackageInfo::Title, QString(40, QLatin1Char('T')), QString(40, QLatin1Char('T'))},
        {&TPackageInfo::Title, QString(45, QLatin1Char('T')), QString(40, QLatin1Char('T'))},
        // cut on a byte: the half character left at the end is dropped
        {&TPackageInfo::Title, QStringLiteral("A") + QStringLiteral("汉").repeated(22),
         QStringLiteral("A") + QStringLiteral("汉").repeated(19)},
        {&TPackageInfo::Title, QStringLiteral("  两头空格  "), QStringLiteral("  两头空格")},
        {&TPackageInfo::Title, QStringLiteral("第一行\r\n第二行"), QStringLiteral("第一行")},
        {&TPackageInfo::Author, QString(), QString()},
        {&TPackageInfo::DefFrom, QStringLiteral("  "), QString()},
        {&TPackageInfo::DefTime, QStringLiteral("20分钟\t"), QStringLiteral("20分钟")},
        {&TPackageInfo::Intro, QStringLiteral("第一行\r\n第二行\r\n第三行"),
         QStringLiteral("第一行\r\n第二行\r\n第三行")},
        {&TPackageInfo::Intro, QStringLiteral("一\n二\r三\r\n\r\n"), QStringLiteral("一\r\n二\r\n三")},
        // padding is counted before a lone LF becomes CR LF, so a full
        // introduction loses its last byte
        {&TPackageInfo::Intro, x300 + QLatin1Char('\n') + QString(299, QLatin1Char('y')),
         x300 + QStringLiteral("\r\n") + QString(298, QLatin1Char('y'))},
        // a long value runs into the next field, which overwrites it
        {&TPackageInfo::Intro, QString(650, QLatin1Char('i')), QString(600, QLatin1Char('i'))},
    };
    for (const QString &version : {QStringLiteral("1.0"), QStringLiteral("1.1")}) {
        for (const Case &c : cases) {
            TPackageInfo info = sampleInfo(version);
            // Through the member pointer, each case changes one field of an otherwise sample
            // header.
            info.*c.field = c.written;
            const QString file = path(QStringLiteral("fields.cpk"));
            ASSERT_TRUE(WritePackageFile(info, file, sampleRecipes(1), version));
            TPackageInfo read;
            RecipeTable table;
            ASSERT_TRUE(ReadPackageFile(file, &table, &read));
            // Every field except the one under test must read back unchanged.
            TPackageInfo expected = sampleInfo(version);
            expected.*c.field = c.read;
            if (version == QLatin1String("1.0"))
                expected.Language = QStringLiteral("中文");
            EXPECT_EQ(read, expected) << qPrintable(version) << " " << qPrintable(c.written);
        }
    }
}

// A field is recognised when it is exactly "1.1" or is followed by a tab, a line break or a NUL
// byte. Anything else still reads successfully, but leaves both the table and the header as they
// were.
TEST_F(PackageFile, OnlyExactVersionTextsChooseALayout)
{
    struct Case { QByteArray field; bool recognised; };
    const Case cases[] = {
        {"1.1", true},
        {"1.1\t", true},
        {"1.1\r\n1.0", true},
        {QByteArray("1.1\0 2.0", 7), true},
        {" 1.1", false},
        {"1.10", false},
        {"1.2", false},
        {"", false},
    };
    for (const Case &c : cases) {
        RecipeTable table = sentinelTable();
        TPackageInfo info = sentinelInfo();
        PackageError error;
        ASSERT_TRUE(ReadPackageBytes(compressed(withVersionField(c.field)), &table, &info, &error))
            << c.field.constData() << qPrintable(error.detail);
        if (c.recognised) {
            EXPECT_EQ(info.Version, QStringLiteral("1.1")) << c.field.constData();
            EXPECT_EQ(table, sampleRecipes(2)) << c.field.constData();
        } else {
            EXPECT_EQ(info, sentinelInfo()) << c.field.constData();
            EXPECT_EQ(table, sentinelTable()) << c.field.constData();
        }
    }
    // ReadPackageVersion returns the text with trailing spaces removed, even when it names no
    // known layout.
    const QString file = writeBytes(QStringLiteral("v.cpk"), compressed(withVersionField("2.0 beta  ")));
    QString version;
    ASSERT_TRUE(ReadPackageVersion(file, &version));
    EXPECT_EQ(version, QStringLiteral("2.0 beta"));
}

// Failures before the header is read change nothing.
TEST_F(PackageFile, UnreadableFilesChangeNothing)
{
    // Flipping one bit in the middle of a valid stream must be caught by the zlib layer.
    const QByteArray good = compressed(packageData(sampleInfo(QStringLiteral("1.1")), sampleRecipes(3)));
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    using Code = PackageErrorCode;
    struct Case { const char *what; QString file; Code code; };
    // A missing path or a directory fails to open; an empty file and a stream holding only three
    // bytes are HeaderCut; bad, cut or flipped streams are NotPackage. Both readers must report
    // the same code and the path that was given.
    const Case cases[] = {
        {"missing", path(QStringLiteral("none.cpk")), Code::OpenFailed},
        {"directory", dir.path(), Code::OpenFailed},
        {"empty", writeBytes(QStringLiteral("empty.cpk"), {}), Code::HeaderCut},
        {"not zlib", writeBytes(QStringLiteral("text.cpk"), "1.1 not a package at all"), Code::NotPackage},
        {"cut short", writeBytes(QStringLiteral("cut.cpk"), good.left(good.size() / 2)), Code::NotPackage},
        {"flipped bit", writeBytes(QStringLiteral("flip.cpk"), flipped), Code::NotPackage},
        {"shorter than the version", writeBytes(QStringLiteral("short.cpk"), compressed("1.1")), Code::HeaderCut},
    };
    for (const Case &c : cases) {
        RecipeTable table = sentinelTable();
        TPackageInfo info = sentinelInfo();
        PackageError error, versionError;
        QString version;
        EXPECT_FALSE(ReadPackageFile(c.file, &table, &info, &error)) << c.what;
        EXPECT_FALSE(ReadPackageVersion(c.file, &version, &versionError)) << c.what;
        EXPECT_EQ(error.code, c.code) << c.what;
        EXPECT_EQ(error.path, c.file) << c.what;
        EXPECT_EQ(versionError.code, error.code) << c.what;
        EXPECT_EQ(table, sentinelTable()) << c.what;
        EXPECT_EQ(info, sentinelInfo()) << c.what;
    }
}

TEST_F(PackageFile, ShortOrDamagedDataKeepsTheHeaderReadBeforeIt)
{
    const TPackageInfo written = sampleInfo(QStringLiteral("1.1"));
    const QByteArray data = packageData(written, sampleRecipes(3));

    // Ends inside Author (80..119): Version, Language and Title were read.
    RecipeTable table = sentinelTable();
    TPackageInfo info = sentinelInfo();
    PackageError error;
    // Header fields that were read in full are stored even though the read fails; the table stays
    // untouched.
    EXPECT_FALSE(ReadPackageBytes(compressed(data.left(100)), &table, &info, &error));
    EXPECT_EQ(error.code, PackageErrorCode::HeaderCut);
    TPackageInfo partial = sentinelInfo();
    partial.Version = written.Version;
    partial.Language = written.Language;
    partial.Title = written.Title;
    EXPECT_EQ(info, partial);
    EXPECT_EQ(table, sentinelTable());

    // Header complete, payload missing or damaged.
    for (const QByteArray &bad : {data.left(1000), data.left(data.size() - 1), data + "x"}) {
        // The three cases are exactly the 1.1 header with no payload, the payload one byte short,
        // and one extra byte. Each keeps the whole header but leaves the table as it was.
        table = sentinelTable();
        info = sentinelInfo();
        EXPECT_FALSE(ReadPackageBytes(compressed(bad), &table, &info, &error));
        EXPECT_EQ(error.code, PackageErrorCode::PayloadDamaged);
        EXPECT_EQ(info, written);
        EXPECT_EQ(table, sentinelTable());
    }
}

// An empty package still carries its column list, so the table opens with the recipe columns and
// no current row.
TEST_F(PackageFile, PackageWithoutRecipesReadsAsOpenEmptyTable)
{
    const QString file = path(QStringLiteral("empty.cpk"));
    ASSERT_TRUE(WritePackageFile(sampleInfo(QStringLiteral("1.1")), file,
                                 RecipeTable(RecipeTable::recipeFields()), QStringLiteral("1.1")));
    RecipeTable table = sentinelTable();
    TPackageInfo info;
    ASSERT_TRUE(ReadPackageFile(file, &table, &info));
    EXPECT_TRUE(table.isOpen());
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.currentRow(), -1);
    EXPECT_EQ(table.fields(), RecipeTable::recipeFields());
}

TEST_F(PackageFile, UnknownWriteVersionCreatesNoFile)
{
    const TPackageInfo info = sampleInfo(QStringLiteral("1.1"));
    // Only exact version texts are written; anything else fails before any file is created.
    for (const QString &version : {QStringLiteral("1.2"), QStringLiteral(" 1.1"), QString()}) {
        const QString file = path(QStringLiteral("never.cpk"));
        PackageError error;
        EXPECT_FALSE(WritePackageFile(info, file, sampleRecipes(1), version, &error));
        EXPECT_EQ(error.code, PackageErrorCode::UnknownVersion);
        EXPECT_FALSE(QFile::exists(file));
    }
    PackageError error;
    // A missing directory is reported as WriteFailed, with the target path in the error.
    EXPECT_FALSE(WritePackageFile(info, path(QStringLiteral("no/such/dir.cpk")), sampleRecipes(1),
                                  QStringLiteral("1.1"), &error));
    EXPECT_EQ(error.code, PackageErrorCode::WriteFailed);
    EXPECT_EQ(error.path, path(QStringLiteral("no/such/dir.cpk")));
}

TEST(ZlibLayer, TrailingBytesAfterTheStreamAreIgnored)
{
    const QByteArray data = packageData(sampleInfo(QStringLiteral("1.0")), sampleRecipes(4));
    QByteArray out;
    // Bytes after the end of the stream are ignored, even when they look like the start of another
    // stream.
    ASSERT_TRUE(DecompressData(compressed(data) + "trailing \x78\xDA junk", &out));
    EXPECT_EQ(out, data);
}

// A few kilobytes that inflate past the limit are refused while inflating.
TEST(ZlibLayer, DecompressionStopsAtTheSizeLimit)
{
    // Zeros compress to well under 100 KiB, so the limit must be enforced while inflating. Exactly
    // MaxPackageDataSize is accepted; one byte more is TooLarge and leaves the output empty.
    // CompressData refuses the larger input as well.
    const QByteArray zeros(MaxPackageDataSize + 1, '\0');
    for (const qsizetype size : {MaxPackageDataSize, MaxPackageDataSize + 1}) {
        QByteArray packed(compressBound(uLong(size)), Qt::Uninitialized);
        uLongf packedSize = uLongf(packed.size());
        ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                            reinterpret_cast<const Bytef *>(zeros.constData()), uLong(size), 9),
                  Z_OK);
        packed.truncate(qsizetype(packedSize));
        ASSERT_LT(packed.size(), 100 * 1024);
        QByteArray out;
        PackageError error;
        const bool ok = DecompressData(packed, &out, &error);
        EXPECT_EQ(ok, size == MaxPackageDataSize);
        EXPECT_EQ(error.code, ok ? PackageErrorCode::None : PackageErrorCode::TooLarge);
        EXPECT_EQ(out.size(), ok ? size : 0);
    }
    QByteArray out;
    PackageError error;
    EXPECT_FALSE(CompressData(zeros, &out, &error));
    EXPECT_EQ(error.code, PackageErrorCode::TooLarge);
}

TEST(ZlibLayer, StreamsWorkFromTheirPositions)
{
    const QByteArray content("whole content, whatever the position");
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    // Compression ignores this position: the output decompressed below holds the whole content.
    source.seek(10);
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    // The stream is written at packed's current position, after "XYZ".
    packed.write("XYZ");
    ASSERT_TRUE(CompressStream(source, packed));
    EXPECT_TRUE(packed.data().mid(3).startsWith("\x78\xDA"));

    packed.seek(3);
    QBuffer dest;
    dest.open(QIODevice::ReadWrite);
    // Output goes in at dest's position, after "12", and dest is rewound to 0 afterwards.
    dest.write("12");
    ASSERT_TRUE(DecompressStream(packed, dest));
    EXPECT_EQ(dest.data(), "12" + content);
    EXPECT_EQ(dest.pos(), 0);

    // At the end of the input, decompression succeeds and writes nothing.
    packed.seek(packed.size());
    dest.seek(2);
    ASSERT_TRUE(DecompressStream(packed, dest)); // nothing left: only rewinds
    EXPECT_EQ(dest.data(), "12" + content);
    EXPECT_EQ(dest.pos(), 0);

    // Starting one byte into the stream is refused as NotPackage.
    packed.seek(4); // inside the stream
    PackageError error;
    EXPECT_FALSE(DecompressStream(packed, dest, &error));
    EXPECT_EQ(error.code, PackageErrorCode::NotPackage);
}
