#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// Everything the light page view reads besides the page itself comes
// through here. A page holds text from downloaded packages, so what it may
// name is confined to the program folder's own resources: pictures from
// `picture/` (and images a style sheet uses from `style/`), style sheets
// from `style/`. Only regular files are read, after links are followed, so
// a link out of those folders, a FIFO or a device is never opened; there is
// no network and no other scheme. Sizes are bounded so that a page cannot
// make the view read without end.
class PageResourceLoader
{
public:
    enum Kind { Picture, StyleSheet };

    // Larger files are refused: no picture or sheet the program ships
    // comes near these.
    static constexpr qint64 MostPictureBytes = 16 * 1024 * 1024;
    static constexpr qint64 MostStyleSheetBytes = 1024 * 1024;

    // `ownFolders`: further folders of the program folder whose files
    // pages may read as both (the help pages' "help", whose sheet and
    // pictures lie beside them).
    explicit PageResourceLoader(const QString &appDir, const QStringList &ownFolders = {});

    QString appDir() const { return m_appDir; }

    // The file `url` names, relative addresses taken from `baseUrl` (or the
    // program folder when it is empty), when the rules allow `kind` to be
    // read from it; empty otherwise. Accepts file: addresses and plain
    // paths.
    QString allowedPath(const QString &url, const QString &baseUrl, Kind kind) const;

    // The style sheet as text (GBK or UTF-8 as the program writes them);
    // empty when refused or unreadable.
    QString styleSheet(const QString &url, const QString &baseUrl, QString *resolvedPath = nullptr) const;

    // The picture; null when refused or unreadable.
    QImage picture(const QString &url, const QString &baseUrl) const;

private:
    QByteArray readBounded(const QString &path, qint64 most) const;

    QString m_appDir;
    QStringList m_ownFolders;
};
