#include "DroppedPackages.h"

#include <QMimeData>
#include <QUrl>

QStringList droppedPackages(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".cpk"), Qt::CaseInsensitive))
            files << url.toLocalFile();
    }
    return files;
}
