#include "PackageIntake.h"

#include "PackageErrorText.h"
#include "PictureChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PackageIntake {
namespace {

QByteArray contentOf(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = *ok ? file.readAll() : QByteArray();
    *ok = *ok && file.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

Result bringIn(const QString &path, const QString &folder,
               const std::function<bool(const QString &fileName)> &isImported)
{
    Result result;
    result.detail = packageFileProblem(path);
    if (!result.detail.isEmpty())
        return result;
    bool read = false;
    const QByteArray content = contentOf(path, &read);
    if (!read) {
        result.detail = QStringLiteral("无法读取文件“%1”。请检查文件的权限。").arg(QDir::toNativeSeparators(path));
        return result;
    }

    // The file itself, or an earlier copy of it, may be in the folder already.
    const QFileInfo source(path);
    const QDir target(folder);
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    QString name = source.fileName();
    bool same = false;
    for (int n = 2; QFileInfo::exists(target.filePath(name)); ++n) {
        bool ok = false;
        if (contentOf(target.filePath(name), &ok) == content && ok) {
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
    const QString copied = PictureChoice::copyKeepingBoth(path, folder, &error);
    if (copied.isEmpty()) {
        result.outcome = Outcome::CopyFailed;
        result.detail = QStringLiteral("无法把菜谱包复制到文件夹“%1”：%2。请检查这个文件夹能否写入。")
                            .arg(QDir::toNativeSeparators(folder), error);
        return result;
    }
    result.outcome = Outcome::Copied;
    result.fileName = copied;
    return result;
}

} // namespace PackageIntake
