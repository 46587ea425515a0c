/*
 * Implements the layers under both package layouts: zlib compression held to MaxPackageDataSize,
 * file reading that stops at the longest stream that limit allows, and a fixed-width header of GBK
 * text fields. Writing lays each field at its offset in order, appends the data packet and
 * compresses the result. Reading inflates, slices each field by offset and width, and passes the
 * rest to DataPacket::load. Failures go through fail(), which sets only code and detail, so the
 * outer packageOnFile fills in the path.
 */
#include "packdatafile_base.h"
#include "savefile.h"

#include "datapacket.h"
#include "gbktext.h"
#include "nativepath.h"
#include "recipetable.h"

#include <QBuffer>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

using Code = PackageErrorCode;

bool fail(PackageError *error, Code code, const QString &detail = {})
{
    return packageFail(error, code, detail);
}

// Lines as the package header knows them: a line ends at CR LF, a lone CR or
// a lone LF, a zero byte ends the text, and a final line break opens no
// further line. Calls `f(line)` for each line.
template<typename F>
void forEachLine(QByteArrayView bytes, F f)
{
    // Example: "a\r\r" gives "a" and an empty line, because at most one CR and then one LF are
    // taken per break; "\n\r" gives two empty lines.
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end && *p != '\0') {
        const char *start = p;
        while (p < end && *p != '\0' && *p != '\r' && *p != '\n')
            ++p;
        f(QByteArrayView(start, p - start));
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
}

QByteArrayView trimmedRight(QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    // Every trailing byte of code 0x20 or below goes, which removes the padding spaces and the CR
    // LF that the multi-line join appends.
    while (n > 0 && static_cast<unsigned char>(bytes[n - 1]) <= 0x20)
        --n;
    return bytes.first(n);
}

// A value longer than its field is stored cut on a byte, which can leave
// the first byte of a double-byte character at the end; it cannot be shown.
QByteArrayView withoutDanglingLead(QByteArrayView bytes)
{
    qsizetype i = 0;
    // Walks whole characters from the start, since a trail byte can lie in the lead range and only
    // a forward scan knows which byte opens a pair. Example: 0xB0 0xA1 0xB0 keeps the first two
    // bytes.
    while (i < bytes.size()) {
        if (Gbk::isLeadByte(static_cast<unsigned char>(bytes[i]))) {
            if (i + 1 >= bytes.size())
                return bytes.first(i);
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

void writeAt(QByteArray *buffer, qsizetype offset, QByteArrayView bytes)
{
    const qsizetype end = offset + bytes.size();
    // The buffer grows with zero bytes only when the write reaches past its end; writes inside it
    // overwrite in place.
    if (buffer->size() < end)
        buffer->append(end - buffer->size(), '\0');
    std::copy(bytes.begin(), bytes.end(), buffer->begin() + offset);
}

} // namespace

bool CompressData(QByteArrayView data, QByteArray *out, PackageError *error)
{
    out->clear();
    if (data.size() > MaxPackageDataSize)
        return fail(error, Code::TooLarge);
    z_stream zs = {};
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail(error, Code::CompressFailed);
    // deflateBound leaves room for the whole stream, so one deflate call with Z_FINISH should end
    // it; any other result counts as CompressFailed.
    const uLong bound = deflateBound(&zs, uLong(data.size()));
    out->resize(qsizetype(bound));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out->data());
    zs.avail_out = uInt(bound);
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out->clear();
        return fail(error, Code::CompressFailed);
    }
    out->truncate(written);
    return true;
}

bool DecompressData(QByteArrayView data, QByteArray *out, PackageError *error)
{
    out->clear();
    if (data.isEmpty())
        return true;
    z_stream zs = {};
    if (inflateInit2(&zs, 15) != Z_OK)
        return fail(error, Code::NotPackage);
    // Grow the output as the stream produces it, never past one byte over
    // the limit: reaching that byte is how an oversized stream is detected.
    const qsizetype cap = MaxPackageDataSize + 1;
    // Starts at four times the input, at least 64 KB and at most the cap. A 10 KB file starts at
    // 64 KB and a 100 KB file at 400 KB; each full buffer then doubles, up to the cap.
    out->resize(std::clamp<qsizetype>(data.size() * 4, 64 * 1024, cap));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    // avail_in is a uInt count, so the input is cut to what it can hold.
    zs.avail_in = uInt(std::min<qsizetype>(data.size(), std::numeric_limits<uInt>::max()));
    Code failure = Code::None;
    for (;;) {
        // The output pointer is set again from total_out on each pass, because a resize may have
        // moved the buffer.
        const qsizetype done = qsizetype(zs.total_out);
        const uInt inputBefore = zs.avail_in;
        zs.next_out = reinterpret_cast<Bytef *>(out->data() + done);
        zs.avail_out = uInt(out->size() - done);
        // Z_BUF_ERROR only means that no progress was possible on this pass; the checks below
        // decide between a full buffer and a stalled stream.
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            // The stream may end exactly as it fills the extra byte.
            if (qsizetype(zs.total_out) > MaxPackageDataSize)
                failure = Code::TooLarge;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            failure = Code::NotPackage;
            break;
        }
        if (zs.avail_out == 0) {
            // A full buffer at the cap means at least MaxPackageDataSize + 1 bytes came out.
            if (out->size() >= cap) {
                failure = Code::TooLarge;
                break;
            }
            out->resize(std::min(out->size() * 2, cap));
        } else if (zs.avail_in == 0
                   || (zs.avail_in == inputBefore && qsizetype(zs.total_out) == done)) {
            // The input ended inside the stream (or inflate stopped making
            // progress, which only a damaged stream can cause).
            failure = Code::NotPackage;
            break;
        }
    }
    const qsizetype produced = qsizetype(zs.total_out);
    inflateEnd(&zs);
    if (failure != Code::None) {
        out->clear();
        return fail(error, failure);
    }
    // Drops the unused tail of the last enlargement.
    out->truncate(produced);
    return true;
}

bool CompressStream(QBuffer &source, QBuffer &dest, PackageError *error)
{
    // Only dest's mode is checked; source is taken through buffer(), so its own state and position
    // do not matter.
    if (!dest.isWritable())
        return fail(error, Code::StreamNotOpen);
    QByteArray packed;
    if (!CompressData(source.buffer(), &packed, error))
        return false;
    if (dest.write(packed) != packed.size())
        return fail(error, Code::WriteFailed, dest.errorString());
    return true;
}

bool DecompressStream(QBuffer &source, QBuffer &dest, PackageError *error)
{
    if (!source.isReadable() || !dest.isWritable())
        return fail(error, Code::StreamNotOpen);
    // A position past the end is clamped, which leaves an empty rest and writes nothing.
    const QByteArrayView rest = QByteArrayView(source.buffer()).sliced(
        std::min<qsizetype>(source.pos(), source.buffer().size()));
    if (!rest.isEmpty()) {
        QByteArray data;
        if (!DecompressData(rest, &data, error))
            return false;
        if (dest.write(data) != data.size())
            return fail(error, Code::WriteFailed, dest.errorString());
    }
    // dest is rewound even when nothing was written, so the caller reads it from its start.
    dest.seek(0);
    return true;
}

bool ReadPackageFileContent(const QString &path, QByteArray *content, PackageError *error)
{
    QFile file;
    QString reason;
    switch (NativePath::openForReading(file, path, &reason)) {
    case NativePath::Opened::Yes:
        break;
    case NativePath::Opened::Failed:
        return packageOnFile(fail(error, Code::OpenFailed, reason), error, path);
    case NativePath::Opened::NotRegular:
        // A folder, pipe or device cannot be opened as a package file.
        return packageOnFile(fail(error, Code::OpenFailed, QStringLiteral("它不是普通文件（可能是文件夹、管道或设备）")),
                             error, path);
    }
    // deflate's own bound for the largest data a package may hold, plus the
    // two-byte zlib header and four-byte checksum.
    const qint64 maxStream = qint64(compressBound(uLong(MaxPackageDataSize))) + 6;
    const qint64 size = std::min(file.size(), maxStream);
    *content = file.read(size);
    // A file that shrinks after its size was taken gives a short read, which counts as ReadFailed.
    if (content->size() != size)
        return packageOnFile(fail(error, Code::ReadFailed, file.errorString()), error, path);
    return true;
}

bool LoadPackageData(const QString &path, QByteArray *data, PackageError *error)
{
    QByteArray content;
    return packageOnFile(ReadPackageFileContent(path, &content, error) && DecompressData(content, data, error),
                         error, path);
}

bool SavePackageData(const QString &path, QByteArrayView data, PackageError *error)
{
    QByteArray packed;
    // Compression comes before the file is touched, so TooLarge or CompressFailed leaves the old
    // file as it was.
    if (!CompressData(data, &packed, error))
        return false;
    QString reason;
    if (!SaveWholeFile(path, packed, &reason))
        return packageOnFile(fail(error, Code::WriteFailed, reason), error, path);
    return true;
}

QString HeaderFieldText(QByteArrayView bytes, bool multiLine)
{
    QByteArray text;
    if (multiLine) {
        // Each line, the last included, gets CR LF. Example: an introduction written as "a\r\nb"
        // reads back as "a\r\nb" plus padding and CR LF, and the trim removes both.
        forEachLine(bytes, [&](QByteArrayView line) {
            text.append(line);
            text.append("\r\n");
        });
    } else {
        // Single-line fields keep only their first line; anything after the first break inside the
        // field is ignored.
        bool firstLine = true;
        forEachLine(bytes, [&](QByteArrayView line) {
            if (firstLine)
                text = line.toByteArray();
            firstLine = false;
        });
    }
    return Gbk::decode(withoutDanglingLead(trimmedRight(text)));
}

bool PackageVersionText(QByteArrayView data, QString *version, PackageError *error)
{
    // All 20 bytes must be present even for a shorter version text, because the field has a fixed
    // width.
    if (data.size() < PackageVersionWidth)
        return fail(error, Code::HeaderCut);
    *version = HeaderFieldText(data.first(PackageVersionWidth), false);
    return true;
}

void WriteHeaderField(QByteArray *buffer, int offset, int width, const QString &value)
{
    // Padding is added before the split into lines, so it ends up on the last line. Example: "1.1"
    // becomes 3 bytes plus 17 spaces, written as 20 bytes and then CR LF at offsets 20 and 21,
    // where the next field writes over it.
    QByteArray text = Gbk::encode(value);
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    qsizetype pos = offset;
    forEachLine(text, [&](QByteArrayView line) {
        writeAt(buffer, pos, line);
        pos += line.size();
        writeAt(buffer, pos, "\r\n");
        pos += 2;
    });
}

bool ReadPackageHeader(QByteArrayView data, const PackageHeaderLayout &layout,
                       TPackageInfo *info, PackageError *error)
{
    for (int i = 0; i < layout.fieldCount; ++i) {
        const PackageHeaderField &f = layout.fields[i];
        // Members are assigned as their bytes are checked. For layout 1.1, 500 bytes of data fill
        // Version, Language, Title and Author, then fail on Intro, which needs bytes 120 to 720.
        if (data.size() < f.offset + f.width)
            return fail(error, Code::HeaderCut);
        info->*f.member = HeaderFieldText(data.sliced(f.offset, f.width), f.multiLine);
    }
    // Layout 1.0 has no language field, so Language is set to a fixed text whatever info held
    // before.
    if (layout.fixedLanguage)
        info->Language = QStringLiteral("中文");
    return true;
}

QByteArray BuildPackageHeader(const TPackageInfo &info, const PackageHeaderLayout &layout)
{
    // Starts as zeros of the layout's size. Fields are written in offset order, so each one
    // overwrites the CR LF and any overflow left by the field before it.
    QByteArray header(layout.size, '\0');
    for (int i = 0; i < layout.fieldCount; ++i) {
        const PackageHeaderField &f = layout.fields[i];
        WriteHeaderField(&header, f.offset, f.width, info.*f.member);
    }
    // What a long value wrote past the header lies where the payload goes,
    // and the payload is written over it.
    header.truncate(layout.size);
    return header;
}

bool ReadPackageLayout(QByteArrayView data, const PackageHeaderLayout &layout,
                       RecipeTable *table, TPackageInfo *info, PackageError *error)
{
    if (!ReadPackageHeader(data, layout, info, error))
        return false;
    // The payload starts exactly at layout.size: byte 980 for 1.0 and byte 1000 for 1.1.
    return DataPacket::load(data.sliced(layout.size), table, error);
}

bool BuildPackageLayout(const TPackageInfo &info, const RecipeTable &table,
                        const PackageHeaderLayout &layout, QByteArray *data, PackageError *error)
{
    QByteArray out = BuildPackageHeader(info, layout);
    if (!DataPacket::save(table, &out, error))
        return false;
    // Checked once the packet has been appended, since only then is the full size known.
    if (out.size() > MaxPackageDataSize)
        return fail(error, Code::TooLarge);
    *data = std::move(out);
    return true;
}
