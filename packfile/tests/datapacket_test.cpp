/*
 * Checks DataPacket save and load in several ways: round trips of varied tables, refusal of field
 * lists a packet cannot hold, refusal of hand-built damaged packets and of every truncation, and
 * independent changes to a loaded table and its copies. Bytes builds raw packets in little-endian
 * form, so the cases can describe forms the writer never produces. Each refused load is compared
 * with a fresh sentinelTable() to show the table was left as it was.
 */
#include "datapacket.h"
#include "packtestdata.h"
#include "recipetable.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace PackTest;

namespace {

// Writes packet bytes by hand, to make packets the writer never would.
struct Bytes
{
    QByteArray b;
    Bytes &raw(QByteArrayView v) { b.append(v.data(), v.size()); return *this; }
    Bytes &u8(quint8 v) { b.append(char(v)); return *this; }
    Bytes &u16(quint16 v) { char x[2]; qToLittleEndian(v, x); b.append(x, 2); return *this; }
    Bytes &u32(quint32 v) { char x[4]; qToLittleEndian(v, x); b.append(x, 4); return *this; }
    // A field entry is a one-byte name length, the name, a type byte in FieldType numbering (1
    // String, 2 Memo) and a two-byte width.
    Bytes &field(QByteArrayView name, quint8 type, quint16 width)
    {
        return u8(quint8(name.size())).raw(name).u8(type).u16(width);
    }
    Bytes &value(QByteArrayView v) { return u32(quint32(v.size())).raw(v); }
};

// Callers follow this with field entries, a four-byte row count and then the values, row by row.
Bytes start(quint16 fields)
{
    return Bytes().raw("KSDP").u16(1).u16(fields);
}

} // namespace

TEST(DataPacket, RoundTripsAnyFieldList)
{
    // Covers a non-ASCII column name, a Memo holding CR LF and a width-1 String; the second row
    // has empty values.
    RecipeTable tags({{QStringLiteral("tag"), FieldType::String, 20},
                      {QStringLiteral("替换"), FieldType::Memo, 0},
                      {QStringLiteral("flag"), FieldType::String, 1}});
    tags.open();
    tags.appendRow({QStringLiteral("<br>"), QStringLiteral("\r\n"), QStringLiteral("1")});
    tags.appendRow({QStringLiteral("<p>"), QString(), QString()});

    RecipeTable noRows(RecipeTable::recipeFields());
    RecipeTable noFields;

    const RecipeTable tables[] = {sampleRecipes(7), tags, noRows, noFields};
    for (const RecipeTable &original : tables) {
        // The prefix shows that save appends to the array rather than replacing it; load is then
        // given only the bytes after the six prefix characters.
        QByteArray packet("prefix");
        ASSERT_TRUE(DataPacket::save(original, &packet));
        ASSERT_TRUE(packet.startsWith("prefixKSDP"));

        // Starting from the sentinel shows that load replaces both the columns and the rows, not
        // just fills them in.
        RecipeTable loaded = sentinelTable();
        PackageError error;
        ASSERT_TRUE(DataPacket::load(QByteArrayView(packet).sliced(6), &loaded, &error))
            << qPrintable(error.detail);
        EXPECT_TRUE(loaded.isOpen());
        EXPECT_EQ(loaded.fields(), original.fields());
        EXPECT_EQ(loaded.rowCount(), original.rowCount());
        for (int r = 0; r < original.rowCount(); ++r)
            EXPECT_EQ(loaded.row(r), original.row(r)) << r;
        EXPECT_EQ(loaded.currentRow(), original.rowCount() ? 0 : -1);
    }
}

TEST(DataPacket, SaveRefusesTablesItCannotDescribe)
{
    // In order: an unnamed column, a String of width 0, a String wider than allowed, and two names
    // that differ only in case, which fieldIndex could not tell apart.
    const QList<FieldDef> bad[] = {
        {{QString(), FieldType::Memo, 0}},
        {{QStringLiteral("n"), FieldType::String, 0}},
        {{QStringLiteral("n"), FieldType::String, 40000}},
        {{QStringLiteral("n"), FieldType::Memo, 0}, {QStringLiteral("N"), FieldType::Memo, 0}},
    };
    for (const QList<FieldDef> &fields : bad) {
        // A refused save must leave the output exactly as it was.
        QByteArray out("keep");
        PackageError error;
        EXPECT_FALSE(DataPacket::save(RecipeTable(fields), &out, &error));
        EXPECT_EQ(error.code, PackageErrorCode::BadFields);
        EXPECT_EQ(out, QByteArray("keep"));
    }
}

// Each packet is wrong in one way; none may change the table.
TEST(DataPacket, LoadRefusesDamagedPackets)
{
    const QByteArray name("name");
    struct Case { const char *what; QByteArray bytes; };
    // Several cases aim at overflow and bounds: 0xFFFFFFFF rows with two fields, and value lengths
    // with the top bit set, all bits set or one byte past the data. "field count beyond the data"
    // declares 3 fields but supplies only one.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"bad magic", Bytes().raw("KSDQ").u16(1).u16(0).u32(0).b},
        {"future version", Bytes().raw("KSDP").u16(2).u16(0).u32(0).b},
        {"too many fields", start(1025).b},
        {"field count beyond the data", start(3).field(name, 1, 8).b},
        {"name runs past the end", start(1).u8(200).raw("abc").b},
        {"unnamed field", start(1).field("", 2, 0).u32(0).b},
        {"unknown type", start(1).field(name, 7, 8).u32(0).b},
        {"string of width 0", start(1).field(name, 1, 0).u32(0).b},
        {"string wider than allowed", start(1).field(name, 1, 40000).u32(0).b},
        {"memo with a width", start(1).field(name, 2, 8).u32(0).b},
        {"same name twice", start(2).field(name, 2, 0).field("NAME", 2, 0).u32(0).b},
        {"no row count", start(1).field(name, 2, 0).b},
        {"rows without fields", start(0).u32(1).b},
        {"more rows than bytes", start(1).field(name, 2, 0).u32(3).value("a").value("b").b},
        {"huge row count", start(2).field(name, 2, 0).field("x", 2, 0).u32(0xFFFFFFFF).b},
        {"value longer than its width", start(1).field(name, 1, 2).u32(1).value("abc").b},
        {"negative length", start(1).field(name, 2, 0).u32(1).u32(0x80000000).raw("abcd").b},
        {"length past the end", start(1).field(name, 2, 0).u32(1).u32(5).raw("abcd").b},
        {"all-ones length", start(1).field(name, 2, 0).u32(1).u32(0xFFFFFFFF).raw("abcd").b},
        {"bytes after the last row", start(1).field(name, 2, 0).u32(1).value("a").u8(0).b},
    };
    for (const Case &c : cases) {
        RecipeTable t = sentinelTable();
        PackageError error;
        EXPECT_FALSE(DataPacket::load(c.bytes, &t, &error)) << c.what;
        EXPECT_EQ(error.code, PackageErrorCode::PayloadDamaged) << c.what;
        EXPECT_FALSE(error.detail.isEmpty()) << c.what;
        EXPECT_EQ(t, sentinelTable()) << c.what;
    }
    // The hand-made form itself is right: the last packet loads without its
    // extra byte.
    RecipeTable t;
    // The last case above without its trailing zero byte.
    const QByteArray good = start(1).field(name, 2, 0).u32(1).value("a").b;
    ASSERT_TRUE(DataPacket::load(good, &t));
    EXPECT_EQ(t.value(u"name"), QStringLiteral("a"));
}

TEST(DataPacket, LoadRefusesEveryTruncation)
{
    QByteArray packet;
    ASSERT_TRUE(DataPacket::save(sampleRecipes(3), &packet));
    // Every proper prefix, from the empty one up to one byte short, must be refused without
    // touching the table.
    for (qsizetype n = 0; n < packet.size(); ++n) {
        RecipeTable t = sentinelTable();
        ASSERT_FALSE(DataPacket::load(QByteArrayView(packet).first(n), &t)) << n;
        ASSERT_EQ(t, sentinelTable()) << n;
    }
}

// A loaded table holds its values packed until the first change; a change
// to it or to a copy must leave the other as it was.
TEST(DataPacket, LoadedTableChangesLikeAnyOther)
{
    const RecipeTable original = sampleRecipes(3);
    QByteArray packet;
    ASSERT_TRUE(DataPacket::save(original, &packet));
    RecipeTable loaded;
    ASSERT_TRUE(DataPacket::load(packet, &loaded));

    // The copy shares the loaded packed values; setValue unpacks only the copy.
    RecipeTable copy = loaded;
    copy.setValue(1, 0, QStringLiteral("改过的菜名"));
    // After removing row 0, the edited row 1 becomes row 0 and the original row 2 becomes row 1.
    copy.removeRow(0);
    ASSERT_EQ(copy.rowCount(), 2);
    EXPECT_EQ(copy.value(0, 0), QStringLiteral("改过的菜名"));
    EXPECT_EQ(copy.row(1), original.row(2));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(loaded.row(r), original.row(r)) << r;

    // A single value fills the first column and leaves the rest empty; the new row 3 becomes
    // current.
    loaded.appendRow({QStringLiteral("新菜")});
    ASSERT_EQ(loaded.rowCount(), 4);
    EXPECT_EQ(loaded.row(2), original.row(2));
    EXPECT_EQ(loaded.value(3, 0), QStringLiteral("新菜"));
    EXPECT_EQ(loaded.currentRow(), 3);
}
