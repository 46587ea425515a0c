#include "PageResourceLoader.h"

#include "CssEdit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

// Pictures larger than this on either side are not decoded: the page
// shows them at a few hundred pixels at most.
constexpr int MostPictureSide = 8192;

// The folder's real path with a trailing '/', or empty when it does not
// exist.
QString realFolder(const QString &appDir, const QString &name)
{
    const QString real = QFileInfo(QDir(appDir).filePath(name)).canonicalFilePath();
    return real.isEmpty() ? QString() : real + u'/';
}

// The local path an address stands for; empty when it is not local.
QString localPath(const QString &url, const QString &baseUrl, const QString &appDir)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A plain absolute path ("/home/...") as the page builder writes the
    // sheet's link.
    if (trimmed.startsWith(u'/') && !trimmed.startsWith(u"//"))
        return QDir::cleanPath(trimmed);
    const QUrl parsed(trimmed);
    if (!parsed.isValid() || !parsed.host().isEmpty())
        return {};
    if (!parsed.scheme().isEmpty())
        return parsed.scheme() == u"file" ? QDir::cleanPath(parsed.toLocalFile()) : QString();

    // Relative: against the base, which is a local file or folder itself.
    QString base = localPath(baseUrl, {}, appDir);
    if (base.isEmpty())
        base = QDir(appDir).absolutePath() + u'/';
    else if (baseUrl.endsWith(u'/'))
        base += u'/';
    else
        base = QFileInfo(base).path() + u'/';
    return QDir::cleanPath(base + QUrl::fromPercentEncoding(parsed.path(QUrl::FullyEncoded).toUtf8()));
}

} // namespace

PageResourceLoader::PageResourceLoader(const QString &appDir, const QStringList &ownFolders)
    : m_appDir(appDir)
    , m_ownFolders(ownFolders)
{
}

QString PageResourceLoader::allowedPath(const QString &url, const QString &baseUrl, Kind kind) const
{
    const QString path = localPath(url, baseUrl, m_appDir);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // Links are followed before the folder is checked; what is read is
    // the file the real path names.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return {};
    const QString style = realFolder(m_appDir, QStringLiteral("style"));
    const QString picture = realFolder(m_appDir, QStringLiteral("picture"));
    const auto inside = [&real](const QString &folder) { return !folder.isEmpty() && real.startsWith(folder); };
    if (inside(style) || (kind == Picture && inside(picture)))
        return real;
    for (const QString &own : m_ownFolders) {
        if (inside(realFolder(m_appDir, own)))
            return real;
    }
    return {};
}

QByteArray PageResourceLoader::readBounded(const QString &path, qint64 most) const
{
    QFile file(path);
    if (file.size() > most || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(most);
}

QString PageResourceLoader::styleSheet(const QString &url, const QString &baseUrl, QString *resolvedPath) const
{
    const QString path = allowedPath(url, baseUrl, StyleSheet);
    if (resolvedPath)
        *resolvedPath = path;
    if (path.isEmpty())
        return {};
    return CssTextFromBytes(readBounded(path, MostStyleSheetBytes));
}

QImage PageResourceLoader::picture(const QString &url, const QString &baseUrl) const
{
    const QString path = allowedPath(url, baseUrl, Picture);
    if (path.isEmpty())
        return {};
    QByteArray bytes = readBounded(path, MostPictureBytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MostPictureSide || size.height() > MostPictureSide)
        return {};
    return reader.read();
}
