/*
 * Damages a written package in many ways for both header layouts and requires each read to either
 * succeed with a well-formed table or fail with a code and leave the table untouched. The
 * compressed file is cut, bit-flipped and given appended junk; the decompressed data is cut,
 * bit-flipped, overwritten and has its counts and lengths set to boundary values, and is then
 * compressed again so the header and payload checks are reached. lengthFields walks the payload to
 * find each count and length. Tally counts outcomes so the final expectations confirm that the
 * variants reached both paths.
 */
#include "gbktext.h"
#include "packdatafile.h"
#include "packtestdata.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

using namespace PackTest;

namespace {

struct Tally
{
    int accepted = 0;
    int refused = 0;
};

// A read either succeeds with a well-formed table or fails with a message
// and the table as it was.
void readVariant(const QByteArray &file, Tally *tally, const char *kind, qsizetype where)
{
    // Sentinel values make any partial write on failure show up in the comparisons below.
    RecipeTable table = sentinelTable();
    TPackageInfo info = sentinelInfo();
    PackageError error;
    if (!ReadPackageBytes(file, &table, &info, &error)) {
        ++tally->refused;
        ASSERT_NE(error.code, PackageErrorCode::None) << kind << " " << where;
        ASSERT_EQ(table, sentinelTable()) << kind << " " << where;
        return;
    }
    ++tally->accepted;
    ASSERT_TRUE(table.isOpen()) << kind << " " << where;
    // An accepted table must have one value per column in every row and every String value within
    // its GBK width.
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList row = table.row(r);
        ASSERT_EQ(row.size(), table.fieldCount()) << kind << " " << where;
        for (int f = 0; f < table.fieldCount(); ++f) {
            if (table.field(f).type == FieldType::String) {
                ASSERT_LE(Gbk::byteLength(row[f]), table.field(f).size) << kind << " " << where;
            }
        }
    }
}

// Where the payload keeps its counts and lengths: (offset, width in bytes).
QList<QPair<qsizetype, int>> lengthFields(const QByteArray &data, int headerSize)
{
    QList<QPair<qsizetype, int>> out;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    // Skips the header and the four-byte magic that begins the packet, landing on the format
    // version.
    qsizetype at = headerSize + 4;
    out.append({at, 2}); // format version
    const int fields = qFromLittleEndian<quint16>(p + at + 2);
    out.append({at + 2, 2});
    at += 4;
    for (int i = 0; i < fields; ++i) {
        out.append({at, 1});
        at += 1 + p[at];
        out.append({at, 1}); // type
        out.append({at + 1, 2}); // width
        at += 3;
    }
    const quint32 rows = qFromLittleEndian<quint32>(p + at);
    out.append({at, 4});
    at += 4;
    // Each value is a four-byte length followed by its bytes; the quint64 product avoids overflow.
    // The walk must end exactly at the end of the data.
    for (quint64 v = 0; v < quint64(rows) * fields; ++v) {
        out.append({at, 4});
        at += 4 + qFromLittleEndian<quint32>(p + at);
    }
    EXPECT_EQ(at, data.size());
    return out;
}

void putNumber(QByteArray *data, qsizetype at, int width, quint32 value)
{
    // Little-endian, low byte first: width 2 and value 0x1234 give the bytes 0x34 then 0x12.
    for (int i = 0; i < width; ++i)
        (*data)[at + i] = char(value >> (8 * i));
}

quint32 getNumber(const QByteArray &data, qsizetype at, int width)
{
    quint32 v = 0;
    for (int i = 0; i < width; ++i)
        v |= quint32(static_cast<uchar>(data[at + i])) << (8 * i);
    return v;
}

} // namespace

TEST(PackageMutation, EveryVariantIsReadWhole_OrRefusedCleanly)
{
    // A fixed seed makes every variant, and so every failure, reproducible.
    std::mt19937 rng(20240611);
    for (const QString &version : {QStringLiteral("1.0"), QStringLiteral("1.1")}) {
        SCOPED_TRACE(qPrintable(version));
        const TPackageInfo info = sampleInfo(version);
        const RecipeTable recipes = sampleRecipes(5);
        const QByteArray data = packageData(info, recipes);
        const QByteArray file = compressed(data);
        // 980 for 1.0 and 1000 for 1.1, as the header test in packdatafile_test asserts.
        const int headerSize = layoutFor(version).size;
        Tally fileTally, dataTally;

        // The file itself: cut anywhere, bits flipped, junk appended. The
        // stream's checks catch nearly all of it; what gets through (a flip
        // in the unused bits of the last byte) must read as the original.
        for (qsizetype n = 0; n < file.size(); ++n)
            readVariant(file.left(n), &fileTally, "file cut", n);
        // A bit flip in the compressed file either gets past the stream's checks and must read
        // exactly as written, or is refused as NotPackage with both outputs untouched. A 1.0 file
        // reads back with the Language "中文".
        auto readsAsOriginal = [&](const QByteArray &variant, const char *kind, qsizetype where) {
            RecipeTable table = sentinelTable();
            TPackageInfo read = sentinelInfo();
            PackageError error;
            if (ReadPackageBytes(variant, &table, &read, &error)) {
                ++fileTally.accepted;
                ASSERT_EQ(table, recipes) << kind << " " << where;
                TPackageInfo expected = info;
                if (version == QLatin1String("1.0"))
                    expected.Language = QStringLiteral("中文");
                ASSERT_EQ(read, expected) << kind << " " << where;
            } else {
                ++fileTally.refused;
                ASSERT_EQ(error.code, PackageErrorCode::NotPackage) << kind << " " << where;
                ASSERT_EQ(table, sentinelTable()) << kind << " " << where;
                ASSERT_EQ(read, sentinelInfo()) << kind << " " << where;
            }
        };
        for (int i = 0; i < 1500; ++i) {
            QByteArray v = file;
            const qsizetype at = qsizetype(rng() % quint32(v.size()));
            v[at] = char(v[at] ^ (1 << (rng() % 8)));
            readsAsOriginal(v, "file bit", at);
        }
        // Appending 1 to 64 random bytes after the stream must never change the result.
        for (int i = 0; i < 50; ++i) {
            QByteArray junk(qsizetype(rng() % 64) + 1, Qt::Uninitialized);
            for (char &c : junk)
                c = char(rng());
            RecipeTable table;
            TPackageInfo read;
            ASSERT_TRUE(ReadPackageBytes(file + junk, &table, &read));
            ASSERT_EQ(table, recipes);
        }

        // The decompressed content, damaged and compressed again, so that
        // the header and payload checks are the ones that must hold.
        for (qsizetype n = 0; n < data.size(); ++n)
            readVariant(compressed(data.left(n)), &dataTally, "data cut", n);
        // Compressing the flipped data again keeps the zlib layer valid, so any refusal must come
        // from the header or payload checks.
        for (int i = 0; i < 1500; ++i) {
            QByteArray v = data;
            const qsizetype at = qsizetype(rng() % quint32(v.size()));
            v[at] = char(v[at] ^ (1 << (rng() % 8)));
            readVariant(compressed(v), &dataTally, "data bit", at);
        }
        for (int i = 0; i < 300; ++i) {
            QByteArray v = data;
            // Overwrites 1 to 8 random bytes, starting past the header and stopping at the end of
            // the data.
            const qsizetype at = headerSize + qsizetype(rng() % quint32(v.size() - headerSize));
            for (qsizetype k = at, end = std::min(v.size(), at + 1 + qsizetype(rng() % 8)); k < end; ++k)
                v[k] = char(rng());
            readVariant(compressed(v), &dataTally, "data bytes", at);
        }
        for (const auto &[at, width] : lengthFields(data, headerSize)) {
            const quint32 was = getNumber(data, at, width);
            // For width 2, max is 65535 and the halves are 32767 and 32768. The mask keeps every
            // probe within the field, so was - 1 on a zero count wraps to max, and rest and rest +
            // 1 aim at the bytes that remain after the field.
            const quint32 max = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
            const quint32 rest = quint32(data.size() - at);
            for (const quint32 value : {0u, 1u, was - 1, was + 1, max, max / 2, max / 2 + 1, rest, rest + 1}) {
                QByteArray v = data;
                putNumber(&v, at, width, value & max);
                readVariant(compressed(v), &dataTally, "length", at);
            }
        }

        // Both kinds of outcome occur, or the variants were not probing.
        EXPECT_GT(fileTally.refused, 0);
        EXPECT_GT(dataTally.accepted, 0);
        EXPECT_GT(dataTally.refused, 0);
    }
}
