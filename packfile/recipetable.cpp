/*
 * Holds named columns, rows of texts and a cursor in one of two stores: a shared packed buffer set
 * by assignPacked, or one QStringList per row set by assign and by every row edit. Readers such as
 * row, value and rowCount check m_packed first and slice the buffer when it is set. The row edits
 * call unpack first, so a change only ever touches m_rows. Values stored through setRow,
 * appendRow, insertRow, setValue or assign pass through fitted. m_current is -1 with no rows and
 * lies within 0..rowCount()-1 otherwise.
 */
#include "recipetable.h"

#include "gbktext.h"

#include <algorithm>
#include <utility>

RecipeTable::RecipeTable(const QList<FieldDef> &fields)
    : m_fields(fields)
{
}

QList<FieldDef> RecipeTable::recipeFields()
{
    return {
        {QStringLiteral("name"), FieldType::String, 60},
        {QStringLiteral("source"), FieldType::Memo, 0},
        {QStringLiteral("cooking"), FieldType::Memo, 0},
        {QStringLiteral("tip"), FieldType::Memo, 0},
        {QStringLiteral("time"), FieldType::String, 8},
        {QStringLiteral("ctype"), FieldType::String, 8},
        {QStringLiteral("stype"), FieldType::String, 8},
        {QStringLiteral("taste"), FieldType::String, 8},
        {QStringLiteral("season"), FieldType::String, 8},
        {QStringLiteral("style"), FieldType::String, 8},
        {QStringLiteral("from"), FieldType::String, 40},
    };
}

void RecipeTable::setFields(const QList<FieldDef> &fields)
{
    m_fields = fields;
    clearRows();
}

int RecipeTable::fieldIndex(QStringView name) const
{
    // A linear scan with a case-insensitive comparison; when two names differ only in case, the
    // earlier column wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void RecipeTable::close()
{
    // The fields stay, so a reopened table has its old columns and no rows, and the cursor is -1.
    clearRows();
    m_open = false;
}

QString RecipeTable::fitted(const FieldDef &field, const QString &text)
{
    // Memo values are kept whole; String values go through Gbk::truncatedText, which cuts on a
    // character boundary, so "a一二" at width 4 becomes "a一".
    if (field.type != FieldType::String)
        return text;
    return Gbk::truncatedText(text, field.size);
}

QStringList RecipeTable::normalized(const QStringList &values) const
{
    // The result has exactly one entry per column: with 11 columns and 3 values, the last 8 are
    // empty, and any values past the 11th are dropped.
    QStringList out;
    out.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        out.append(i < values.size() ? fitted(m_fields[i], values[i]) : QString());
    return out;
}

QStringView RecipeTable::packedValue(int row, int field) const
{
    // Values are stored row by row, so with 3 fields, row 1 field 2 is value 5 and runs from
    // starts[5] to starts[6]; the extra final entry of starts makes i + 1 valid for the last
    // value.
    const qsizetype i = qsizetype(row) * m_fields.size() + field;
    const qsizetype start = m_packed->starts.at(i);
    return QStringView(m_packed->text).sliced(start, m_packed->starts.at(i + 1) - start);
}

void RecipeTable::unpack()
{
    if (!m_packed)
        return;
    // Clearing m_packed first switches rowCount() and the readers over to m_rows. The local
    // pointer keeps the buffer alive while it is copied, and other tables that share it keep their
    // packed values.
    const QSharedPointer<const Packed> packed = std::exchange(m_packed, {});
    m_rows.clear();
    m_rows.reserve(packed->rows);
    const qsizetype fields = m_fields.size();
    for (int r = 0; r < packed->rows; ++r) {
        QStringList values;
        values.reserve(fields);
        for (qsizetype f = 0; f < fields; ++f) {
            const qsizetype start = packed->starts.at(r * fields + f);
            values.append(packed->text.mid(start, packed->starts.at(r * fields + f + 1) - start));
        }
        m_rows.append(std::move(values));
    }
}

QStringList RecipeTable::row(int row) const
{
    if (!m_packed)
        return m_rows.at(row);
    QStringList values;
    values.reserve(m_fields.size());
    for (int f = 0; f < m_fields.size(); ++f)
        values.append(packedValue(row, f).toString());
    return values;
}

QString RecipeTable::value(int row, int field) const
{
    if (m_packed) {
        Q_ASSERT(row >= 0 && row < m_packed->rows && field >= 0 && field < m_fields.size());
        return packedValue(row, field).toString();
    }
    return m_rows.at(row).at(field);
}

void RecipeTable::assignPacked(const QList<FieldDef> &fields, int rows, QString text, QList<qsizetype> starts)
{
    Q_ASSERT(starts.size() == qsizetype(rows) * fields.size() + 1);
    m_fields = fields;
    m_rows.clear();
    auto packed = QSharedPointer<Packed>::create();
    packed->rows = rows;
    packed->text = std::move(text);
    packed->starts = std::move(starts);
    m_packed = std::move(packed);
    m_current = rows == 0 ? -1 : 0;
    m_open = true;
}

void RecipeTable::setRow(int row, const QStringList &values)
{
    unpack();
    m_rows[row] = normalized(values);
}

int RecipeTable::appendRow(const QStringList &values)
{
    unpack();
    m_rows.append(normalized(values));
    m_current = int(m_rows.size()) - 1;
    return m_current;
}

int RecipeTable::insertRow(int row, const QStringList &values)
{
    unpack();
    // Out-of-range positions are clamped, so -3 inserts at the front and rowCount() + 5 appends.
    row = std::clamp(row, 0, rowCount());
    m_rows.insert(row, normalized(values));
    m_current = row;
    return row;
}

void RecipeTable::removeRow(int row)
{
    unpack();
    // With 5 rows and the cursor on 2, removing row 2 keeps index 2, which is now the old row 3.
    // Removing row 4 while on it moves the cursor to 3. Removing row 1 while on row 3 moves it to
    // 2, which is the same record.
    m_rows.removeAt(row);
    if (m_rows.isEmpty())
        m_current = -1;
    else if (m_current > row || m_current >= rowCount())
        m_current = std::max(0, m_current - 1);
}

void RecipeTable::clearRows()
{
    m_packed.reset();
    m_rows.clear();
    m_current = -1;
}

void RecipeTable::setValue(int row, int field, const QString &text)
{
    unpack();
    m_rows[row][field] = fitted(m_fields.at(field), text);
}

void RecipeTable::setCurrentRow(int row)
{
    // With 3 rows, 7 becomes 2 and -5 becomes 0; an empty table always gets -1.
    m_current = isEmpty() ? -1 : std::clamp(row, 0, rowCount() - 1);
}

bool RecipeTable::first()
{
    setCurrentRow(0);
    return m_current >= 0;
}

bool RecipeTable::last()
{
    setCurrentRow(rowCount() - 1);
    return m_current >= 0;
}

bool RecipeTable::next()
{
    if (m_current < 0 || m_current + 1 >= rowCount())
        return false;
    ++m_current;
    return true;
}

bool RecipeTable::prior()
{
    if (m_current <= 0)
        return false;
    --m_current;
    return true;
}

QString RecipeTable::value(QStringView fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (f < 0 || m_current < 0)
        return {};
    return value(m_current, f);
}

bool RecipeTable::setValue(QStringView fieldName, const QString &text)
{
    const int f = fieldIndex(fieldName);
    if (f < 0 || m_current < 0)
        return false;
    setValue(m_current, f, text);
    return true;
}

void RecipeTable::assign(const QList<FieldDef> &fields, QList<QStringList> rows)
{
    m_packed.reset();
    m_fields = fields;
    // m_fields is set before the loop because normalized and fitted read it. Rows of the right
    // length are fitted in place, and any other row is rebuilt to one value per column.
    for (QStringList &r : rows) {
        if (r.size() != m_fields.size()) {
            r = normalized(r);
            continue;
        }
        for (int i = 0; i < m_fields.size(); ++i)
            r[i] = fitted(m_fields[i], r[i]);
    }
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_open = true;
}
