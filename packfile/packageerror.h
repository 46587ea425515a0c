#pragma once

#include <QString>

// What went wrong in the package file library. The library names the fault
// and the file; each program says it to the user in its own words, so no
// text of the library reaches a window as it stands.
enum class PackageErrorCode {
    None,
    OpenFailed,     // the file cannot be opened (detail: the system's text)
    ReadFailed,     // the file cannot be read whole (detail: the system's text)
    WriteFailed,    // the file cannot be created or written (detail: the system's text)
    NotPackage,     // not a zlib stream, or a damaged one
    CompressFailed, // zlib refused to compress
    TooLarge,       // the content is past MaxPackageDataSize
    HeaderCut,      // the content ends inside the header
    PayloadDamaged, // the recipe table is not a valid data packet (detail: where)
    TableTooLarge,  // a table beyond what a data packet holds
    BadFields,      // column descriptions a data packet cannot hold (detail: which)
    UnknownVersion, // a layout other than "1.0" and "1.1" was asked for (detail: it)
    StreamNotOpen,  // a memory stream handed in was not open
};

struct PackageError
{
    PackageErrorCode code = PackageErrorCode::None;
    QString path;   // the file concerned; empty for data held in memory
    QString detail; // the system's own text or where a fault lies; may be empty
};

// Helpers for the library's own files.
inline bool packageFail(PackageError *error, PackageErrorCode code, const QString &detail = {})
{
    if (error) {
        error->code = code;
        error->detail = detail;
    }
    return false;
}

// Runs `ok` and, when it failed, records `path` as the file concerned.
inline bool packageOnFile(bool ok, PackageError *error, const QString &path)
{
    if (!ok && error && error->path.isEmpty())
        error->path = path;
    return ok;
}
