#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// File names as the system holds them: bytes, which need not be UTF-8 (a
// GBK name from an old archive is not). A path read from the command line
// or handed over between programs is decoded so that every byte survives:
// UTF-8 as text, and each byte that is not part of UTF-8 as a lone low
// surrogate (U+DC80..U+DCFF), which encode() turns back into that byte.
// Qt's own file classes would turn such bytes into U+FFFD and miss the
// file; what opens package files goes through here.
namespace NativePath {

QString decode(QByteArrayView bytes);
QByteArray encode(const QString &path);

// The path for a message or a file list: each part of it that is no UTF-8
// is read as GBK, the usual case on Chinese systems.
QString shown(const QString &path);

enum class Kind {
    Missing,
    Directory,
    Regular,
    Other, // a FIFO, a socket or a device
};
// What `path` names, following symbolic links.
Kind kindOf(const QString &path);

enum class Opened { Yes, Failed, NotRegular };
// Opens `path` for reading when it is a regular file. The open itself never
// waits: a FIFO (or a device) named like a package would block until
// someone writes to it. On failure `reason` holds the system's text.
Opened openForReading(QFile &file, const QString &path, QString *reason = nullptr);

} // namespace NativePath
