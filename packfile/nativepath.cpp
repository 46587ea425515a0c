#include "nativepath.h"

#include "gbktext.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NativePath {
namespace {

constexpr char16_t EscapeBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
qsizetype utf8SequenceLength(QByteArrayView bytes)
{
    const auto byte = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

bool isEscapedByte(char16_t unit)
{
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // Runs of well-formed UTF-8 are decoded whole.
        qsizetype end = i;
        while (end < bytes.size()) {
            const qsizetype length = utf8SequenceLength(bytes.sliced(end));
            if (length == 0)
                break;
            end += length;
        }
        path += QString::fromUtf8(bytes.sliced(i, end - i));
        if (end < bytes.size())
            path += QChar(char16_t(EscapeBase + uchar(bytes[end++])));
        i = end;
    }
    return path;
}

QByteArray encode(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A low surrogate after a high one is half of a character, not a byte.
        if (!isEscapedByte(unit) || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(path).sliced(start, i - start).toUtf8();
        bytes += char(unit - EscapeBase);
        start = i + 1;
    }
    bytes += QStringView(path).sliced(start).toUtf8();
    return bytes;
}

QString shown(const QString &path)
{
    const QByteArray bytes = encode(path);
    if (QByteArrayView(bytes).isValidUtf8())
        return path;
    QStringList parts;
    for (const QByteArray &part : bytes.split('/'))
        parts << (QByteArrayView(part).isValidUtf8() ? QString::fromUtf8(part) : Gbk::decode(part));
    return parts.join(u'/');
}

Kind kindOf(const QString &path)
{
    struct stat status;
    if (path.isEmpty() || ::stat(encode(path).constData(), &status) != 0)
        return Kind::Missing;
    if (S_ISDIR(status.st_mode))
        return Kind::Directory;
    return S_ISREG(status.st_mode) ? Kind::Regular : Kind::Other;
}

Opened openForReading(QFile &file, const QString &path, QString *reason)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the kind is
    // then read from what was opened, so nothing can be swapped in between.
    const int fd = ::open(encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (reason)
            *reason = qt_error_string(errno);
        return Opened::Failed;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    // Reads of a regular file never wait anyway; the flag goes so that
    // they behave as reads always do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return Opened::Failed;
    }
    return Opened::Yes;
}

} // namespace NativePath
