#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Kinds of column a recipe table (and any data packet) can hold.
enum class FieldType : quint8 {
    String = 1, // text of at most `size` bytes of GBK
    Memo = 2,   // text of any length
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // bytes of GBK for String, 0 for Memo

    friend bool operator==(const FieldDef &a, const FieldDef &b)
    {
        return a.name == b.name && a.type == b.type && a.size == b.size;
    }
    friend bool operator!=(const FieldDef &a, const FieldDef &b) { return !(a == b); }
};

// An in-memory table: named columns, rows of texts and a current row.
//
// It is the store behind the viewer's package table and the editor's recipe
// document. It knows nothing of edit states: a caller that edits a row keeps
// the pending values itself (row() gives a copy) and stores them with
// setRow(), appendRow() or insertRow() when it commits. Every stored String
// value is cut to its field's width on a GBK character boundary, so a row
// always fits its data-packet form.
//
// A closed table keeps its columns but holds no rows. Loading a data packet
// (DataPacket::load) replaces the columns and rows and opens the table.
//
// A loaded table keeps its values packed: all texts in one buffer with the
// start of each, so a 10,000-recipe package costs two allocations, not one
// per value. The first change unpacks it into rows of their own.
class RecipeTable
{
public:
    RecipeTable() = default;
    explicit RecipeTable(const QList<FieldDef> &fields);

    // The eleven columns of a recipe package, in their stored order.
    static QList<FieldDef> recipeFields();

    // Replaces the columns; the rows are dropped.
    void setFields(const QList<FieldDef> &fields);
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &field(int index) const { return m_fields.at(index); }
    // Column names compare without regard to ASCII case; -1 when absent.
    int fieldIndex(QStringView name) const;
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }

    bool isOpen() const { return m_open; }
    void open() { m_open = true; }
    void close();

    int rowCount() const { return m_packed ? m_packed->rows : int(m_rows.size()); }
    bool isEmpty() const { return rowCount() == 0; }

    // Whole rows hold one value per column, in column order. Missing values
    // are stored empty, extra ones are ignored.
    QStringList row(int row) const;
    void setRow(int row, const QStringList &values);
    // Both make the new row the current one and return its index.
    int appendRow(const QStringList &values = {});
    int insertRow(int row, const QStringList &values = {});
    // The row after the removed one becomes current (the new last row when
    // the last was removed).
    void removeRow(int row);
    void clearRows();

    QString value(int row, int field) const;
    void setValue(int row, int field, const QString &text);

    // The cursor: -1 exactly when the table has no rows.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool first();
    bool last();
    bool next(); // false, without moving, on the last row
    bool prior(); // false, without moving, on the first row

    // Current row by column name; an empty text for an unknown column or an
    // empty table, and false from setValue.
    QString value(QStringView fieldName) const;
    bool setValue(QStringView fieldName, const QString &text);

    // Replaces columns and rows at once and opens the table; the first row
    // becomes current.
    void assign(const QList<FieldDef> &fields, QList<QStringList> rows);

    // The same from packed values: `text` holds every value, row by row,
    // and value i runs from starts[i] to starts[i + 1] (rows x fields + 1
    // entries). The values must already fit their widths, as a data packet
    // reader has checked.
    void assignPacked(const QList<FieldDef> &fields, int rows, QString text, QList<qsizetype> starts);

    // `text` as a column stores it: String values cut to the field's width.
    static QString fitted(const FieldDef &field, const QString &text);

    friend bool operator==(const RecipeTable &a, const RecipeTable &b)
    {
        if (a.m_open != b.m_open || a.m_fields != b.m_fields || a.m_current != b.m_current
            || a.rowCount() != b.rowCount())
            return false;
        for (int r = 0; r < a.rowCount(); ++r) {
            if (a.row(r) != b.row(r))
                return false;
        }
        return true;
    }
    friend bool operator!=(const RecipeTable &a, const RecipeTable &b) { return !(a == b); }

private:
    struct Packed
    {
        int rows = 0;
        QString text;
        QList<qsizetype> starts;
    };

    QStringList normalized(const QStringList &values) const;
    // Turns packed values into rows of their own before a change.
    void unpack();
    QStringView packedValue(int row, int field) const;

    QList<FieldDef> m_fields;
    QList<QStringList> m_rows;
    QSharedPointer<const Packed> m_packed; // shared by copies until one changes
    int m_current = -1;
    bool m_open = false;
};
