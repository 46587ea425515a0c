#include "PhoneCode.h"

#include <qrencode.h>

#include <QPainter>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The longest header the parts can get ("（99/99）" and its line end).
int headerBytes(int count)
{
    return int(PhoneCode::partHeader(count, count).toUtf8().size());
}

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

// Cuts `line` into pieces of at most `budget` bytes, each ending on a
// whole character (a surrogate pair stays together).
QStringList cutLine(const QString &line, qsizetype budget)
{
    QStringList pieces;
    QString piece;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        qsizetype width = 1;
        if (line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
            width = 2;
        const QStringView ch = QStringView(line).mid(i, width);
        const qsizetype size = utf8Size(ch);
        if (bytes + size > budget && !piece.isEmpty()) {
            pieces << piece;
            piece.clear();
            bytes = 0;
        }
        piece += ch;
        bytes += size;
        i += width - 1;
    }
    if (!piece.isEmpty() || pieces.isEmpty())
        pieces << piece;
    return pieces;
}

// The text in parts of at most `budget` bytes; a part ends at a line end
// unless one line alone is longer than that. Each part but the last keeps
// its line break, so that the parts joined are the text again.
QStringList parts(const QString &text, qsizetype budget)
{
    QStringList result;
    QString current;
    qsizetype bytes = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = n + 1 < lines.size() ? lines.at(n) + QLatin1Char('\n') : lines.at(n);
        const qsizetype size = utf8Size(line);
        if (bytes + size <= budget) {
            current += line;
            bytes += size;
            continue;
        }
        if (!current.isEmpty())
            result << current;
        current.clear();
        bytes = 0;
        if (size <= budget) {
            current = line;
            bytes = size;
            continue;
        }
        QStringList pieces = cutLine(line, budget);
        current = pieces.takeLast();
        bytes = utf8Size(current);
        result += pieces;
    }
    if (!current.isEmpty())
        result << current;
    return result;
}

} // namespace

namespace PhoneCode {

QString partHeader(int index, int count)
{
    return QStringLiteral("（%1/%2）\n").arg(index).arg(count);
}

QStringList splitForCodes(const QString &text, int maxBytes)
{
    if (utf8Size(text) <= maxBytes)
        return {text};
    // The headers' size depends on how many parts there are; grow the
    // room for it until the count stays the same.
    int count = 2;
    QStringList split;
    for (;;) {
        const qsizetype budget = qMax<qsizetype>(8, maxBytes - headerBytes(count));
        split = parts(text, budget);
        if (headerBytes(int(split.size())) <= headerBytes(count))
            break;
        count = int(split.size());
    }
    for (int i = 0; i < split.size(); ++i)
        split[i].prepend(partHeader(i + 1, int(split.size())));
    return split;
}

QImage encode(const QByteArray &utf8, int moduleSize, QString *error)
{
    errno = 0;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        if (error)
            *error = errno == ERANGE ? QStringLiteral("too long") : QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    constexpr int quietZone = 4;
    moduleSize = qMax(1, moduleSize);
    const int modules = code->width + 2 * quietZone;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each module tells dark from light.
            if (code->data[y * code->width + x] & 1)
                painter.drawRect((x + quietZone) * moduleSize, (y + quietZone) * moduleSize, moduleSize, moduleSize);
        }
    }
    return image;
}

} // namespace PhoneCode
