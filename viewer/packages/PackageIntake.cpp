#include "PackageIntake.h"

#include "PackageErrorText.h"
#include "nativepath.h"
#include "packdatafile.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PackageIntake {
namespace {

// The whole content of a regular file; never waits on a FIFO or device.
bool contentOf(const QString &path, QByteArray *bytes)
{
    QFile file;
    if (NativePath::openForReading(file, path) != NativePath::Opened::Yes)
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

Result bringIn(const QString &path, const QString &folder,
               const std::function<bool(const QString &fileName)> &isImported)
{
    Result result;
    result.detail = packageFileProblem(path);
    if (!result.detail.isEmpty())
        return result;
    // What was checked is what is copied: the bytes are read once, and read
    // again as a package, whatever has become of the file meanwhile.
    const QString shownPath = QDir::toNativeSeparators(NativePath::shown(path));
    QByteArray content;
    if (!contentOf(path, &content)) {
        result.detail = QStringLiteral("无法读取文件“%1”。请检查文件的权限。").arg(shownPath);
        return result;
    }
    RecipeTable recipes;
    TPackageInfo header;
    if (!ReadPackageBytes(content, &recipes, &header) || header.Version.isEmpty()) {
        result.detail = QStringLiteral("“%1”不是菜谱包，或者已经损坏，无法读取；请换一个完好的菜谱包。").arg(shownPath);
        return result;
    }

    // The file itself, or an earlier copy of it, may be in the folder
    // already. A name that is no UTF-8 (GBK from an old archive) is read as
    // GBK for the copy, so the folder holds only names every program reads.
    const QFileInfo source(NativePath::shown(path));
    const QDir target(folder);
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    QString name = source.fileName();
    bool same = false;
    for (int n = 2; QFileInfo::exists(target.filePath(name)); ++n) {
        QByteArray there;
        if (contentOf(target.filePath(name), &there) && there == content) {
            same = true;
            break;
        }
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    }
    result.fileName = name;
    if (isImported && isImported(name)) {
        result.outcome = Outcome::AlreadyImported;
        result.detail = QStringLiteral("菜谱包“%1”已经导入过了，不必再导入。它的菜谱就在“已安装菜谱包”里。")
                            .arg(name);
        return result;
    }
    if (same) {
        result.outcome = Outcome::AlreadyThere;
        return result;
    }

    QString error;
    if (!QDir().mkpath(folder) || !SaveWholeFile(target.filePath(name), content, &error)) {
        result.outcome = Outcome::CopyFailed;
        result.detail = QStringLiteral("无法把菜谱包复制到文件夹“%1”：%2。请检查这个文件夹能否写入。")
                            .arg(QDir::toNativeSeparators(folder), error);
        return result;
    }
    result.outcome = Outcome::Copied;
    return result;
}

} // namespace PackageIntake
