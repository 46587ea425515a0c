#include "DroppedPackages.h"

#include "nativepath.h"

#include <QMimeData>
#include <QUrl>

QStringList droppedPackages(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The path's own bytes, as the file manager percent-encoded them:
        // QUrl would read a GBK name as broken UTF-8 and miss the file.
        const QString file = NativePath::decode(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (file.endsWith(QLatin1String(".cpk"), Qt::CaseInsensitive))
            files << file;
    }
    return files;
}
