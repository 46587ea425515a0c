/*
 * Turns a file the user picks into the value the picture map keeps for a recipe. valueInFolder
 * gives "\" plus the name when the file already lies in the picture folder, and isShowablePicture
 * checks the content before anything is stored. copyKeepingBoth brings an outside file into a
 * folder without overwriting, and storePicture writes the value under the recipe's name. The
 * functions share no state; each reports failure by an empty or false result, with the reason in
 * the optional error string.
 */
#include "PictureChoice.h"

#include "IniFileIO.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace PictureChoice {

QString pictureFolder(const QString &appDir)
{
    // cleanPath drops "." and ".." parts and any trailing slash before one '/' is added, so
    // "C:/app" gives "C:/app/picture/".
    return QDir::cleanPath(QDir(appDir).filePath(QStringLiteral("picture"))) + u'/';
}

QString valueInFolder(const QString &file, const QString &pictureFolder)
{
    const QFileInfo chosen(file);
    const QString folder = QDir::cleanPath(chosen.absolutePath());
    // cleanPath also strips the trailing '/' that pictureFolder adds, so both sides are compared
    // in the same form.
    const QString pictures = QDir::cleanPath(QFileInfo(pictureFolder).absoluteFilePath());
    if (folder.compare(pictures, Qt::CaseInsensitive) != 0)
        return {};
    // On a file system that tells case apart "Picture/" may be another
    // folder; the map can only name what "picture/" itself holds.
    if (!QFileInfo(pictures + u'/' + chosen.fileName()).isFile())
        return {};
    // The leading backslash marks a name relative to the picture folder, e.g. "\soup.jpg".
    return u'\\' + chosen.fileName();
}

bool isShowablePicture(const QString &file, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Not a plain file (a folder, a FIFO): nothing is opened.
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("不是普通文件"));
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // The format comes from the bytes, not the suffix: a PNG named ".jpg" passes, and a text file
    // named ".png" fails.
    static const QList<QByteArray> showable = {"png", "jpeg", "jpg", "gif", "bmp", "webp", "svg"};
    if (!reader.canRead() || !showable.contains(reader.format().toLower()))
        return fail(QStringLiteral("文件内容不是图片"));
    // An empty size means the header gave no dimensions; SVG is exempt from this check.
    if (reader.size().isEmpty() && reader.format() != "svg")
        return fail(QStringLiteral("图片已经损坏"));
    return true;
}

QString copyKeepingBoth(const QString &file, const QString &folder, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    // All bytes are read before the folder is made or a name chosen, so a source that fails to
    // read leaves nothing behind.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(source.errorString());

    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    const QFileInfo info(file);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QDir target(folder);
    QString name = info.fileName();
    // With "soup.jpg" and "soup (2).jpg" present, the loop ends at n = 3 with "soup (3).jpg";
    // completeBaseName turns "a.b.jpg" into "a.b (2).jpg".
    for (int n = 2; QFileInfo::exists(target.filePath(name)); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    // SaveWholeFile sets the reason itself on failure.
    if (!SaveWholeFile(target.filePath(name), bytes, error))
        return {};
    return name;
}

bool storePicture(const QString &appDir, const QString &name, const QString &value, QString *error)
{
    IniFile map(QDir(appDir).filePath(QStringLiteral("picture.ini")));
    map.writeString(QStringLiteral("File"), name, value);
    return map.save(error);
}

} // namespace PictureChoice
