#include "datapacket.h"

#include "gbktext.h"
#include "recipetable.h"

#include <QtEndian>

#include <cstring>

namespace DataPacket {

namespace {

constexpr char Magic[4] = {'K', 'S', 'D', 'P'};
constexpr quint16 FormatVersion = 1;
constexpr int MaxNameBytes = 255;
constexpr int MaxStringWidth = 32767;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

void putU8(QByteArray &out, quint8 v)
{
    out.append(char(v));
}

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Reads from a byte range that may end anywhere; every read checks first.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_p(reinterpret_cast<const uchar *>(bytes.data())), m_end(m_p + bytes.size())
    {
    }
    qsizetype remaining() const { return m_end - m_p; }
    bool u8(quint8 *v)
    {
        if (remaining() < 1)
            return false;
        *v = *m_p++;
        return true;
    }
    bool u16(quint16 *v)
    {
        if (remaining() < 2)
            return false;
        *v = qFromLittleEndian<quint16>(m_p);
        m_p += 2;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (remaining() < 4)
            return false;
        *v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    bool bytes(qsizetype n, QByteArrayView *v)
    {
        if (n < 0 || remaining() < n)
            return false;
        *v = QByteArrayView(m_p, n);
        m_p += n;
        return true;
    }

private:
    const uchar *m_p;
    const uchar *m_end;
};

} // namespace

bool save(const RecipeTable &table, QByteArray *out, QString *error)
{
    const QList<FieldDef> &fields = table.fields();
    const qsizetype fieldCount = fields.size();
    if (fieldCount > MaxFields)
        return fail(error, QStringLiteral("The table has %1 fields; a data packet holds at most %2.")
                               .arg(fieldCount).arg(MaxFields));
    if (qsizetype(table.rowCount()) * fieldCount > MaxValues)
        return fail(error, QStringLiteral("The table holds more than %1 values.").arg(MaxValues));

    QList<QByteArray> names;
    names.reserve(fieldCount);
    for (const FieldDef &f : fields) {
        names.append(Gbk::encode(f.name));
        if (names.last().isEmpty() || names.last().size() > MaxNameBytes)
            return fail(error, QStringLiteral("Field name \"%1\" must have 1 to %2 bytes.")
                                   .arg(f.name).arg(MaxNameBytes));
        if (f.type == FieldType::String && (f.size < 1 || f.size > MaxStringWidth))
            return fail(error, QStringLiteral("String field \"%1\" must be 1 to %2 bytes wide.")
                                   .arg(f.name).arg(MaxStringWidth));
        if (table.fieldIndex(f.name) != names.size() - 1)
            return fail(error, QStringLiteral("Field \"%1\" appears twice.").arg(f.name));
    }

    // Nothing below can fail, so the packet goes straight into `out`.
    QByteArray &packet = *out;
    packet.append(Magic, 4);
    putU16(packet, FormatVersion);
    putU16(packet, quint16(fieldCount));
    for (int i = 0; i < fieldCount; ++i) {
        const FieldDef &f = fields[i];
        putU8(packet, quint8(names[i].size()));
        packet.append(names[i]);
        putU8(packet, quint8(f.type));
        putU16(packet, f.type == FieldType::String ? quint16(f.size) : 0);
    }
    putU32(packet, quint32(table.rowCount()));
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < fieldCount; ++c) {
            // Stored values already fit their width (RecipeTable cuts them).
            const QByteArray text = Gbk::encode(table.value(r, c));
            putU32(packet, quint32(text.size()));
            packet.append(text);
        }
    }
    return true;
}

bool load(QByteArrayView bytes, RecipeTable *table, QString *error)
{
    Reader in(bytes);
    if (bytes.isEmpty())
        return fail(error, QStringLiteral("Missing data packet."));
    QByteArrayView magic;
    if (!in.bytes(4, &magic) || std::memcmp(magic.data(), Magic, 4) != 0)
        return fail(error, QStringLiteral("Not a data packet."));
    quint16 version = 0;
    if (!in.u16(&version))
        return fail(error, QStringLiteral("Data packet truncated in its header."));
    if (version != FormatVersion)
        return fail(error, QStringLiteral("Unsupported data packet version %1.").arg(version));

    quint16 fieldCount = 0;
    if (!in.u16(&fieldCount))
        return fail(error, QStringLiteral("Data packet truncated in its header."));
    if (fieldCount > MaxFields)
        return fail(error, QStringLiteral("Data packet claims %1 fields; at most %2 are allowed.")
                               .arg(fieldCount).arg(MaxFields));

    QList<FieldDef> fields;
    fields.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        quint8 nameLength = 0;
        QByteArrayView name;
        quint8 type = 0;
        quint16 width = 0;
        if (!in.u8(&nameLength) || !in.bytes(nameLength, &name) || !in.u8(&type) || !in.u16(&width))
            return fail(error, QStringLiteral("Data packet truncated in field %1.").arg(i + 1));
        FieldDef f;
        f.name = Gbk::decode(name);
        if (f.name.isEmpty())
            return fail(error, QStringLiteral("Field %1 has no name.").arg(i + 1));
        if (type == quint8(FieldType::String)) {
            if (width < 1 || width > MaxStringWidth)
                return fail(error, QStringLiteral("String field \"%1\" has an invalid width %2.")
                                       .arg(f.name).arg(width));
            f.type = FieldType::String;
            f.size = width;
        } else if (type == quint8(FieldType::Memo)) {
            if (width != 0)
                return fail(error, QStringLiteral("Text field \"%1\" has a width.").arg(f.name));
            f.type = FieldType::Memo;
        } else {
            return fail(error, QStringLiteral("Field \"%1\" has an unknown type %2.").arg(f.name).arg(type));
        }
        for (const FieldDef &other : std::as_const(fields)) {
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                return fail(error, QStringLiteral("Field \"%1\" appears twice.").arg(f.name));
        }
        fields.append(f);
    }

    quint32 rowCount = 0;
    if (!in.u32(&rowCount))
        return fail(error, QStringLiteral("Data packet truncated before its row count."));
    if (fieldCount == 0 && rowCount != 0)
        return fail(error, QStringLiteral("Data packet has rows but no fields."));
    // Each value takes at least its 4-byte length, so the count can be
    // checked against the bytes present before anything is allocated.
    const qsizetype values = qsizetype(rowCount) * fieldCount;
    if (values > MaxValues)
        return fail(error, QStringLiteral("Data packet claims %1 values; at most %2 are allowed.")
                               .arg(values).arg(MaxValues));
    if (values > in.remaining() / 4)
        return fail(error, QStringLiteral("Data packet claims %1 rows but is too short for them.")
                               .arg(rowCount));

    QList<QStringList> rows;
    rows.reserve(rowCount);
    for (quint32 r = 0; r < rowCount; ++r) {
        QStringList row;
        row.reserve(fieldCount);
        for (int c = 0; c < fieldCount; ++c) {
            quint32 length = 0;
            QByteArrayView text;
            if (!in.u32(&length) || !in.bytes(qsizetype(length), &text))
                return fail(error, QStringLiteral("Data packet truncated in row %1.").arg(r + 1));
            const FieldDef &f = fields[c];
            if (f.type == FieldType::String && length > quint32(f.size))
                return fail(error, QStringLiteral("Row %1: the value of \"%2\" is longer than %3 bytes.")
                                       .arg(r + 1).arg(f.name).arg(f.size));
            row.append(Gbk::decode(text));
        }
        rows.append(std::move(row));
    }
    if (in.remaining() != 0)
        return fail(error, QStringLiteral("%1 unexpected bytes after the last row of the data packet.")
                               .arg(in.remaining()));

    table->assign(fields, std::move(rows));
    return true;
}

} // namespace DataPacket
