/*
 * Decides which folder the programs work in and fills it. resolve() takes a non-empty override
 * variable first. Next it takes the executables' folder when both it and its data/ subfolder are
 * writable, and otherwise the per-user folder. current() applies this to the running program and
 * seeds the user folder from shippedDataDir() only when it falls back there without an override.
 * seed() copies the shippedFolders() trees and never replaces existing files. Each folder returned
 * goes through withSlash().
 */
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramDir {
namespace {

// QDir::cleanPath drops a trailing slash, so exactly one is added back: "/opt/ks//" becomes
// "/opt/ks/", while the root "/" stays as it is.
QString withSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// False for a missing path or a plain file, not only for a read-only folder.
bool isWritableDir(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

} // namespace

QStringList shippedFolders()
{
    return {QStringLiteral("data"), QStringLiteral("style"), QStringLiteral("front"),
            QStringLiteral("picture"), QStringLiteral("packages")};
}

QString shippedDataDir(const QString &exeDir)
{
    // A data/ folder beside the executables, as in a build, wins over the installed layout; when
    // neither exists the executables' folder is returned anyway.
    if (QFileInfo(exeDir + QStringLiteral("/data")).isDir())
        return withSlash(exeDir);
    const QString installed = exeDir + QStringLiteral("/" KS_DATA_FROM_BIN);
    if (QFileInfo(installed).isDir())
        return withSlash(installed);
    return withSlash(exeDir);
}

QString shippedDataDir()
{
    return shippedDataDir(QCoreApplication::applicationDirPath());
}

QString resolve(const QString &exeDir, const QString &userDir)
{
    const QString overridden = qEnvironmentVariable(EnvironmentVariable);
    if (!overridden.isEmpty())
        return withSlash(overridden);
    if (isWritableDir(exeDir) && isWritableDir(exeDir + QStringLiteral("/data")))
        return withSlash(exeDir);
    return withSlash(userDir);
}

QString current()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/kitchenshelf");
    const QString dir = resolve(exeDir, userDir);
    // Seeding runs on every such call but never replaces files, so later calls only copy what is
    // still missing; its result is ignored here.
    if (dir == withSlash(userDir) && qEnvironmentVariableIsEmpty(EnvironmentVariable))
        seed(shippedDataDir(exeDir), userDir);
    return dir;
}

QString cookbookIni(const QString &programDir)
{
    return withSlash(programDir) + QStringLiteral("cookbook.ini");
}

bool seed(const QString &from, const QString &to, QString *error)
{
    bool ok = true;
    for (const QString &folder : shippedFolders()) {
        const QString src = QDir::cleanPath(from + QLatin1Char('/') + folder);
        const QString dst = QDir::cleanPath(to + QLatin1Char('/') + folder);
        QDir().mkpath(dst);
        QDirIterator it(src, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The part below src is appended: src "/p/data" and path "/p/data/sub/a.txt" give dst
            // + "/sub/a.txt".
            const QString target = dst + path.mid(src.size());
            if (it.fileInfo().isDir()) {
                QDir().mkpath(target);
            } else if (QFileInfo::exists(target)) {
                continue; // the user's own file wins
            } else if (!QFile::copy(path, target)) {
                // Copying goes on after a failure, so error ends up naming the last file that
                // failed.
                ok = false;
                if (error)
                    *error = QStringLiteral("cannot copy %1 to %2").arg(path, target);
            } else {
                // Copies of read-only shipped files must stay editable.
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
            }
        }
    }
    return ok;
}

} // namespace ProgramDir
