/*
 * Turns package read and write failures into Chinese sentences for the user, each naming the file
 * as it is shown to the user. It also checks a chosen path before it is used as a package.
 * packageErrorMessage puts the error's detail text below the sentence. packageFileProblem checks
 * the kind of file and read permission first, then reads the whole package, and gives an empty
 * string when it opens.
 */
#include "PackageErrorText.h"

#include "nativepath.h"
#include "packdatafile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

QString packageErrorSentence(const PackageError &error)
{
    // The name goes between Chinese quotation marks, with the platform's separators.
    const QString file = QStringLiteral("“%1”").arg(QDir::toNativeSeparators(NativePath::shown(error.path)));
    switch (error.code) {
    case PackageErrorCode::None:
        // No error gives an empty sentence, so packageErrorMessage gives an empty string when
        // there is no detail.
        return {};
    case PackageErrorCode::OpenFailed:
        return QStringLiteral("无法打开菜谱包%1，请确认文件还在并且允许读取。").arg(file);
    case PackageErrorCode::ReadFailed:
        return QStringLiteral("无法读完菜谱包%1，请检查磁盘后再试一次。").arg(file);
    case PackageErrorCode::WriteFailed:
        // A failed write leaves the file as it was: there, unchanged, or
        // not there at all, and then there is nothing to reassure about.
        if (QFileInfo::exists(error.path))
            return QStringLiteral("无法写入菜谱包%1，原来的文件没有改动；请确认文件夹还在、磁盘没有满并且允许写入。")
                .arg(file);
        return QStringLiteral("无法写入菜谱包%1，文件没有保存；请确认文件夹还在、磁盘没有满并且允许写入。").arg(file);
    case PackageErrorCode::NotPackage:
        return QStringLiteral("%1不是菜谱包，或者已经损坏，无法读取；请换一个完好的菜谱包。").arg(file);
    case PackageErrorCode::CompressFailed:
        return QStringLiteral("压缩菜谱包%1时出错，文件没有写入；请再保存一次。").arg(file);
    case PackageErrorCode::TooLarge:
        return QStringLiteral("菜谱包%1的内容超过六十四兆字节，无法处理；请把菜谱分成几个小一些的菜谱包。").arg(file);
    case PackageErrorCode::HeaderCut:
        return QStringLiteral("菜谱包%1的包头不完整，文件已经损坏；请换一个完好的菜谱包。").arg(file);
    case PackageErrorCode::PayloadDamaged:
        return QStringLiteral("菜谱包%1里的菜谱数据已经损坏，无法读取；请换一个完好的菜谱包。").arg(file);
    case PackageErrorCode::TableTooLarge:
        return QStringLiteral("菜谱包%1的菜谱太多，无法保存；请把菜谱分成几个小一些的菜谱包。").arg(file);
    case PackageErrorCode::BadFields:
        return QStringLiteral("菜谱包%1的栏目不合规定，无法保存；请用新建的菜谱包重新录入。").arg(file);
    case PackageErrorCode::UnknownVersion:
        return QStringLiteral("菜谱包%1的版本无法识别，没有写入文件；请在菜谱包设置里选择版本后再保存。").arg(file);
    case PackageErrorCode::StreamNotOpen:
        return QStringLiteral("处理菜谱包%1时出错，没有读写任何数据；请再试一次。").arg(file);
    }
    // A code value that none of the cases names gets this general sentence.
    return QStringLiteral("处理菜谱包%1时出错；请再试一次。").arg(file);
}

QString packageErrorMessage(const PackageError &error)
{
    const QString sentence = packageErrorSentence(error);
    if (error.detail.isEmpty())
        return sentence;
    // The detail follows a blank line and a label.
    return sentence + QStringLiteral("\n\n详细情况：") + error.detail;
}

QString shownDate(const QDate &date)
{
    // Zero-padded month and day, separated by slashes.
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString packageFileProblem(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(NativePath::shown(path));
    // Nothing is opened before the kind is known: opening a FIFO would wait
    // for a writer for ever.
    switch (NativePath::kindOf(path)) {
    case NativePath::Kind::Missing:
        return QStringLiteral("找不到文件“%1”。请检查文件名和所在的文件夹。").arg(shown);
    case NativePath::Kind::Directory:
        return QStringLiteral("“%1”是一个文件夹，不是菜谱包。请选择一个 .cpk 文件。").arg(shown);
    case NativePath::Kind::Other:
        return QStringLiteral("“%1”不是普通文件（可能是管道或设备），不是菜谱包。请选择一个 .cpk 文件。").arg(shown);
    case NativePath::Kind::Regular:
        break;
    }
    // A missing read permission gets its own sentence here instead of the general open failure.
    if (::access(NativePath::encode(path).constData(), R_OK) != 0)
        return QStringLiteral("无法读取文件“%1”：没有读取它的权限。请检查文件的权限。").arg(shown);

    RecipeTable recipes;
    TPackageInfo header;
    PackageError error;
    if (!ReadPackageFile(path, &recipes, &header, &error))
        return packageErrorMessage(error);
    // A successful read with an empty version means the layout was not recognised; the version is
    // read separately only to name it.
    if (header.Version.isEmpty()) {
        // The reader leaves everything untouched for a layout it does not know.
        QString version;
        ReadPackageVersion(path, &version);
        return QStringLiteral("无法打开菜谱包“%1”：不认识它的版本“%2”，只能打开1.0版和1.1版的菜谱包。")
            .arg(shown, version.trimmed());
    }
    // An empty string means the file can be opened as a package.
    return {};
}
