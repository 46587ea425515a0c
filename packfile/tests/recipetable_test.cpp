/*
 * Tests RecipeTable on its own: case-insensitive field lookup by name, cutting String values to
 * their GBK width on each way a row gets in, the current-row cursor as rows are added and removed,
 * and close dropping rows but keeping fields. Each test builds a fresh table, either with the
 * recipe fields or with one String field. Given only a field name, value() and setValue() read and
 * write the current row.
 */
#include "gbktext.h"
#include "recipetable.h"

#include <gtest/gtest.h>

TEST(RecipeTable, FieldsByNameIgnoreCase)
{
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    // NAME is field 0 and From is field 10 of the recipe fields; a name not among them gives -1.
    EXPECT_EQ(t.fieldIndex(u"NAME"), 0);
    EXPECT_EQ(t.fieldIndex(u"From"), 10);
    EXPECT_EQ(t.fieldIndex(u"package"), -1);

    // Writing by name needs a current row, so before any row exists setValue returns false.
    EXPECT_FALSE(t.setValue(u"name", QStringLiteral("no row yet")));
    t.appendRow();
    EXPECT_TRUE(t.setValue(u"Cooking", QStringLiteral("1. 切\r\n2. 炒")));
    EXPECT_EQ(t.value(u"COOKING"), QStringLiteral("1. 切\r\n2. 炒"));
    // An unknown field name fails to write and reads back as an empty string.
    EXPECT_FALSE(t.setValue(u"package", QStringLiteral("x")));
    EXPECT_EQ(t.value(u"package"), QString());
}

// A String value keeps as many whole characters as fit its width in GBK
// bytes, on every way into the table; Memo values are kept whole.
TEST(RecipeTable, StringFieldsCutOnCharacterBoundary)
{
    struct Case { QString in; QString stored; };
    // Each case is counted in GBK bytes, where a Chinese character takes 2 and an ASCII one takes
    // 1, against the 8-byte taste field. 一二三四五 is 10 bytes and keeps 一二三四 (8 bytes). a一二三四 is 9
    // bytes and keeps a一二三 (7 bytes), since one more character would make 9. abcdefghij keeps its
    // first 8 letters.
    const Case cases[] = {
        {QStringLiteral("红烧肉"), QStringLiteral("红烧肉")},
        {QStringLiteral("一二三四五"), QStringLiteral("一二三四")},
        {QStringLiteral("a一二三四"), QStringLiteral("a一二三")},
        {QStringLiteral("abcdefghij"), QStringLiteral("abcdefgh")},
    };
    // A 5000-character Memo value, far over any String width, must come back whole.
    const QString memo = QStringLiteral("长").repeated(5000);
    for (const Case &c : cases) {
        RecipeTable t(RecipeTable::recipeFields());
        const int taste = t.fieldIndex(u"taste");
        const int source = t.fieldIndex(u"source");
        QStringList values(t.fieldCount());
        values[taste] = c.in;
        values[source] = memo;

        // insertRow(0) puts the second copy ahead of the first, so setRow(2) and setValue(3, ...)
        // reach the empty rows appended after them. Every row the table ends with must show the
        // cut taste value and the whole memo.
        t.appendRow(values);
        t.insertRow(0, values);
        t.appendRow();
        t.setRow(2, values);
        t.appendRow();
        t.setValue(3, taste, c.in);
        t.assign(t.fields(), {values});
        for (int r = 0; r < t.rowCount(); ++r) {
            EXPECT_EQ(t.value(r, taste), c.stored) << r;
            EXPECT_EQ(t.value(r, source), memo) << r;
        }
    }
}

TEST(RecipeTable, CursorFollowsRowChanges)
{
    // The table is never opened, yet it takes rows here. With no rows the cursor is -1 and first()
    // fails.
    RecipeTable t({{QStringLiteral("n"), FieldType::String, 10}});
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_FALSE(t.first());
    for (const char *n : {"a", "b", "c", "d"})
        t.appendRow({QString::fromLatin1(n)});
    // appendRow moves the cursor to the new row, so after four appends it sits on d and next() has
    // nowhere to go.
    EXPECT_EQ(t.currentRow(), 3);
    EXPECT_FALSE(t.next());

    // Trace: rows a b c d, cursor on b. Removing b makes c current at index 1. Removing a keeps c
    // current, now at index 0. last() moves to d at index 1, and removing d leaves c current.
    t.setCurrentRow(1);
    t.removeRow(1); // the following row moves up and stays current
    EXPECT_EQ(t.value(u"n"), QStringLiteral("c"));
    t.removeRow(0); // a row before the cursor: same row, new index
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(t.value(u"n"), QStringLiteral("c"));
    t.last();
    t.removeRow(t.currentRow()); // the last row: the new last becomes current
    EXPECT_EQ(t.value(u"n"), QStringLiteral("c"));
    // insertRow returns the new row's index and makes it current, giving z c with the cursor on z.
    // Removing both rows then leaves the cursor at -1.
    EXPECT_EQ(t.insertRow(0, {QStringLiteral("z")}), 0);
    EXPECT_EQ(t.value(u"n"), QStringLiteral("z"));
    EXPECT_TRUE(t.next());
    EXPECT_FALSE(t.next());
    EXPECT_TRUE(t.prior());
    t.removeRow(1);
    t.removeRow(0);
    EXPECT_EQ(t.currentRow(), -1);
}

TEST(RecipeTable, CloseDropsRowsKeepsFields)
{
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    t.appendRow({QStringLiteral("菜")});
    t.close();
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_EQ(t.fields(), RecipeTable::recipeFields());
}
