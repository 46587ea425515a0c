/*
 * Converts a RecipeTable to and from a little-endian binary packet. The packet holds a four-byte
 * tag, the format version and the field count. Then comes one descriptor per field: name length,
 * GBK name, type byte and width. After that come a row count and every value, row by row, each as
 * a 32-bit byte length followed by its GBK bytes. save checks every field before writing a byte,
 * then streams the packet into the caller's array. load reads through a bounds-checked Reader and
 * changes the table only after the whole packet, up to its exact end, has passed every check.
 */
#include "datapacket.h"

#include "gbktext.h"
#include "recipetable.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace DataPacket {

namespace {

constexpr char Magic[4] = {'K', 'S', 'D', 'P'};
constexpr quint16 FormatVersion = 1;
// The name length is written as one byte, so 255 is the longest name it can record.
constexpr int MaxNameBytes = 255;
// save and load check the same bound, so any width that save writes is one that load accepts.
constexpr int MaxStringWidth = 32767;

// Save refuses a table it cannot store; load names where the packet is
// damaged, in the words a detail line shows.
bool refuse(PackageError *error, PackageErrorCode code, const QString &detail = {})
{
    return packageFail(error, code, detail);
}

bool damaged(PackageError *error, const QString &where)
{
    return packageFail(error, PackageErrorCode::PayloadDamaged, where);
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
    // Holds raw pointers into the caller's bytes, so every view it hands out is only valid while
    // those bytes live.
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
    // A negative count is refused as well as one past the end. The view points into the source
    // bytes and copies nothing.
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

bool save(const RecipeTable &table, QByteArray *out, PackageError *error)
{
    const QList<FieldDef> &fields = table.fields();
    const qsizetype fieldCount = fields.size();
    // This bound also keeps the count within the 16-bit field written below.
    if (fieldCount > MaxFields)
        return refuse(error, PackageErrorCode::TableTooLarge, QStringLiteral("%1 个栏目").arg(fieldCount));
    // The product is taken in qsizetype. For example, 5000 rows × 1000 fields = 5,000,000, which
    // exceeds 4,194,304 and is refused.
    if (qsizetype(table.rowCount()) * fieldCount > MaxValues)
        return refuse(error, PackageErrorCode::TableTooLarge, QStringLiteral("%1 个菜谱").arg(table.rowCount()));

    QList<QByteArray> names;
    names.reserve(fieldCount);
    for (const FieldDef &f : fields) {
        names.append(Gbk::encode(f.name));
        // A name of 128 two-byte characters encodes to 256 bytes and is refused. An empty name
        // encodes to no bytes and is refused too.
        if (names.last().isEmpty() || names.last().size() > MaxNameBytes)
            return refuse(error, PackageErrorCode::BadFields, QStringLiteral("栏目名“%1”").arg(f.name));
        if (f.type == FieldType::String && (f.size < 1 || f.size > MaxStringWidth))
            return refuse(error, PackageErrorCode::BadFields, QStringLiteral("栏目“%1”的宽度").arg(f.name));
        // If fieldIndex resolves this name to an earlier column, the name is a duplicate.
        if (table.fieldIndex(f.name) != names.size() - 1)
            return refuse(error, PackageErrorCode::BadFields, QStringLiteral("栏目“%1”重复").arg(f.name));
    }

    // Nothing below can fail, so the packet goes straight into `out`.
    QByteArray &packet = *out;
    packet.append(Magic, 4);
    putU16(packet, FormatVersion);
    putU16(packet, quint16(fieldCount));
    for (int i = 0; i < fieldCount; ++i) {
        const FieldDef &f = fields[i];
        // The casts fit because the name length and width were checked above.
        putU8(packet, quint8(names[i].size()));
        packet.append(names[i]);
        putU8(packet, quint8(f.type));
        // Memo fields carry width 0, which load insists on.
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

bool load(QByteArrayView bytes, RecipeTable *table, PackageError *error)
{
    Reader in(bytes);
    // Empty input gets its own message rather than being reported as a wrong tag.
    if (bytes.isEmpty())
        return damaged(error, QStringLiteral("没有菜谱数据"));
    QByteArrayView magic;
    if (!in.bytes(4, &magic) || std::memcmp(magic.data(), Magic, 4) != 0)
        return damaged(error, QStringLiteral("菜谱数据的开头不对"));
    quint16 version = 0;
    if (!in.u16(&version))
        return damaged(error, QStringLiteral("菜谱数据的开头不完整"));
    if (version != FormatVersion)
        return damaged(error, QStringLiteral("菜谱数据的格式版本 %1 无法识别").arg(version));

    quint16 fieldCount = 0;
    if (!in.u16(&fieldCount))
        return damaged(error, QStringLiteral("菜谱数据的开头不完整"));
    if (fieldCount > MaxFields)
        return damaged(error, QStringLiteral("栏目数 %1 超出范围").arg(fieldCount));

    QList<FieldDef> fields;
    fields.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        quint8 nameLength = 0;
        QByteArrayView name;
        quint8 type = 0;
        quint16 width = 0;
        // The reads short-circuit, so the first one that runs out of bytes stops the rest.
        if (!in.u8(&nameLength) || !in.bytes(nameLength, &name) || !in.u8(&type) || !in.u16(&width))
            return damaged(error, QStringLiteral("第 %1 个栏目不完整").arg(i + 1));
        FieldDef f;
        f.name = Gbk::decode(name);
        if (f.name.isEmpty())
            return damaged(error, QStringLiteral("第 %1 个栏目没有名字").arg(i + 1));
        // Only the two known type values are accepted, and each has its own width rule.
        if (type == quint8(FieldType::String)) {
            if (width < 1 || width > MaxStringWidth)
                return damaged(error, QStringLiteral("第 %1 个栏目的宽度 %2 不对").arg(i + 1).arg(width));
            f.type = FieldType::String;
            f.size = width;
        } else if (type == quint8(FieldType::Memo)) {
            if (width != 0)
                return damaged(error, QStringLiteral("第 %1 个栏目的宽度不对").arg(i + 1));
            f.type = FieldType::Memo;
        } else {
            return damaged(error, QStringLiteral("第 %1 个栏目的类型 %2 无法识别").arg(i + 1).arg(type));
        }
        // Names are compared case-insensitively. With at most 1024 fields, this pairwise check
        // stays near half a million comparisons.
        for (const FieldDef &other : std::as_const(fields)) {
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                return damaged(error, QStringLiteral("第 %1 个栏目重复").arg(i + 1));
        }
        fields.append(f);
    }

    quint32 rowCount = 0;
    if (!in.u32(&rowCount))
        return damaged(error, QStringLiteral("缺少菜谱个数"));
    // A packet without fields cannot carry rows. Without this check, any row count would pass the
    // size checks below, since the value count would be zero.
    if (fieldCount == 0 && rowCount != 0)
        return damaged(error, QStringLiteral("有菜谱却没有栏目"));
    // Each value takes at least its 4-byte length, so the count can be
    // checked against the bytes present before anything is allocated.
    const qsizetype values = qsizetype(rowCount) * fieldCount;
    if (values > MaxValues)
        return damaged(error, QStringLiteral("菜谱个数 %1 超出范围").arg(rowCount));
    // For example, 1000 rows × 10 fields = 10,000 values, which need at least 40,000 bytes
    // remaining.
    if (values > in.remaining() / 4)
        return damaged(error, QStringLiteral("数据比 %1 个菜谱所需的短").arg(rowCount));

    // First the values' places, checked; then every text decoded into one
    // buffer, so the table holds two allocations whatever its size.
    std::vector<QByteArrayView> texts;
    texts.reserve(size_t(values));
    qsizetype totalBytes = 0;
    // Only views into the input are collected here. Nothing is decoded until every length and
    // width has been checked.
    for (quint32 r = 0; r < rowCount; ++r) {
        for (int c = 0; c < fieldCount; ++c) {
            quint32 length = 0;
            QByteArrayView text;
            if (!in.u32(&length) || !in.bytes(qsizetype(length), &text))
                return damaged(error, QStringLiteral("第 %1 个菜谱不完整").arg(r + 1));
            const FieldDef &f = fields[c];
            // String values must fit their declared width, while Memo values are bounded only by
            // the bytes present.
            if (f.type == FieldType::String && length > quint32(f.size))
                return damaged(error, QStringLiteral("第 %1 个菜谱的第 %2 栏超过 %3 个字节").arg(r + 1).arg(c + 1).arg(f.size));
            texts.push_back(text);
            totalBytes += text.size();
        }
    }
    // The packet must end exactly where the last value ends.
    if (in.remaining() != 0)
        return damaged(error, QStringLiteral("最后一个菜谱之后多出 %1 个字节").arg(in.remaining()));

    // The buffer is allocated at one UTF-16 unit per input byte, then trimmed to the units
    // actually written.
    QString buffer(totalBytes, Qt::Uninitialized);
    char16_t *const base = reinterpret_cast<char16_t *>(buffer.data());
    QList<qsizetype> starts;
    // starts holds values + 1 offsets, and value i spans starts[i] up to starts[i+1]. For example,
    // "ab", "", "c" give 0, 2, 2, 3.
    starts.reserve(values + 1);
    qsizetype used = 0;
    for (const QByteArrayView text : texts) {
        starts.append(used);
        used += Gbk::decodeInto(text, base + used);
    }
    starts.append(used);
    buffer.truncate(used);
    // This is the only point where the table is touched, so every earlier return leaves it as it
    // was.
    table->assignPacked(fields, int(rowCount), std::move(buffer), std::move(starts));
    return true;
}

} // namespace DataPacket
