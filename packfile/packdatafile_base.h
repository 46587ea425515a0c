#pragma once

#include "packageerror.h"
#include "tpackageinfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QBuffer;
class RecipeTable;

// Shared ground of the package file units: the zlib layer, whole-file input
// and output, and the fixed-width text header both layouts are built from.
//
// Every function reports failure by returning false and, when `error` is
// given, its code and detail (packageerror.h). Nothing here shows a message.

// Largest decompressed package (header plus payload) that is read or
// written. A file that inflates past it is refused while inflating, so a
// small hostile file cannot make the reader allocate gigabytes.
constexpr qsizetype MaxPackageDataSize = 64 * 1024 * 1024;

// One zlib stream (RFC 1950) at level 9, 32 KB window, memory level 8, so
// the result starts with 0x78 0xDA. Input beyond MaxPackageDataSize is
// refused. `out` is replaced.
bool CompressData(QByteArrayView data, QByteArray *out, PackageError *error = nullptr);

// Inflates one zlib stream from the start of `data`; bytes after its end
// are ignored. Empty input gives empty output. A stream that is not zlib,
// is damaged or ends early fails with NotPackage; one that inflates past
// MaxPackageDataSize fails with TooLarge. `out` is replaced and is
// left empty on failure.
bool DecompressData(QByteArrayView data, QByteArray *out, PackageError *error = nullptr);

// The same on memory streams: CompressStream compresses the whole content of
// `source` (whatever its position) and writes it at `dest`'s position.
// DecompressStream inflates `source` from its position to its end, writes
// the result at `dest`'s position and then rewinds `dest`; with nothing left
// in `source` it only rewinds `dest`. Both buffers must be open.
bool CompressStream(QBuffer &source, QBuffer &dest, PackageError *error = nullptr);
bool DecompressStream(QBuffer &source, QBuffer &dest, PackageError *error = nullptr);

// The content of a package file, up to the longest stream zlib makes of
// MaxPackageDataSize bytes; anything after the stream is ignored anyway, so
// a huge file costs no more memory than a valid one.
bool ReadPackageFileContent(const QString &path, QByteArray *content, PackageError *error = nullptr);

// Reads and inflates the file at `path`.
bool LoadPackageData(const QString &path, QByteArray *data, PackageError *error = nullptr);

// Compresses `data` and writes it to `path`, creating or replacing the file.
// The old file stays as it was when anything fails.
bool SavePackageData(const QString &path, QByteArrayView data, PackageError *error = nullptr);

// --- Header fields ---------------------------------------------------------

struct PackageHeaderField
{
    QString TPackageInfo::*member;
    int offset;
    int width;
    bool multiLine; // only the introduction keeps all its lines
};

struct PackageHeaderLayout
{
    const char *version;
    int size;                        // the payload starts here
    const PackageHeaderField *fields; // in offset order, back to back
    int fieldCount;
    bool fixedLanguage; // no language field: reading sets "中文"
};

// Width of the version field; it opens every layout.
constexpr int PackageVersionWidth = 20;

// The version text of decompressed package data: the first line of its
// first 20 bytes without trailing blanks and control characters. Fails when
// the data is shorter than that.
bool PackageVersionText(QByteArrayView data, QString *version, PackageError *error = nullptr);

// The text a header field's bytes hold: the first line (all lines joined by
// CR LF for a multi-line field) without trailing characters of code 32 or
// below. A character cut in half at the end of the field is dropped.
QString HeaderFieldText(QByteArrayView bytes, bool multiLine);

// Writes `value` padded with spaces to `width` as CR LF terminated lines at
// `offset`, growing `buffer` (with zero bytes) as needed. A longer value is
// written whole; the next field overwrites what runs past this one.
void WriteHeaderField(QByteArray *buffer, int offset, int width, const QString &value);

// Reads the fields of `layout` from the start of `data` into `info`, in
// order. When the data ends inside a field the read fails and `info` keeps
// the fields before it.
bool ReadPackageHeader(QByteArrayView data, const PackageHeaderLayout &layout,
                       TPackageInfo *info, PackageError *error = nullptr);

// The header bytes of `info` in `layout`: exactly layout.size bytes.
QByteArray BuildPackageHeader(const TPackageInfo &info, const PackageHeaderLayout &layout);

// Header, then the payload from layout.size to the end of `data` into
// `table`. A damaged payload leaves `table` as it was, with `info` already
// holding the header.
bool ReadPackageLayout(QByteArrayView data, const PackageHeaderLayout &layout,
                       RecipeTable *table, TPackageInfo *info, PackageError *error = nullptr);

// The decompressed content of a package: header, then the payload of `table`.
bool BuildPackageLayout(const TPackageInfo &info, const RecipeTable &table,
                        const PackageHeaderLayout &layout, QByteArray *data,
                        PackageError *error = nullptr);

// Checks at compile time that a layout's fields lie back to back from 0 to
// its size, as the reader takes them one after the other.
template<int N>
constexpr bool headerFieldsContiguous(const PackageHeaderField (&fields)[N], int size)
{
    int next = 0;
    for (int i = 0; i < N; ++i) {
        if (fields[i].offset != next)
            return false;
        next += fields[i].width;
    }
    return next == size && fields[0].width == PackageVersionWidth;
}
