#include "packdatafile.h"

#include "packdatafile10.h"
#include "packdatafile11.h"

namespace {

const PackageHeaderLayout *layoutNamed(const QString &version)
{
    if (version == QLatin1String(PackageLayout10.version))
        return &PackageLayout10;
    if (version == QLatin1String(PackageLayout11.version))
        return &PackageLayout11;
    return nullptr;
}

} // namespace

bool ReadPackageVersion(const QString &path, QString *version, QString *error)
{
    QByteArray data;
    return LoadPackageData(path, &data, error) && PackageVersionText(data, version, error);
}

bool ReadPackageBytes(QByteArrayView fileContent, RecipeTable *table, TPackageInfo *info,
                      QString *error)
{
    // One inflate serves both the version and the layout.
    QByteArray data;
    QString version;
    if (!DecompressData(fileContent, &data, error) || !PackageVersionText(data, &version, error))
        return false;
    const PackageHeaderLayout *layout = layoutNamed(version);
    if (!layout)
        return true;
    return ReadPackageLayout(data, *layout, table, info, error);
}

bool ReadPackageFile(const QString &path, RecipeTable *table, TPackageInfo *info, QString *error)
{
    QByteArray content;
    return ReadPackageFileContent(path, &content, error)
        && ReadPackageBytes(content, table, info, error);
}

bool WritePackageFile(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                      const QString &version, QString *error)
{
    const PackageHeaderLayout *layout = layoutNamed(version);
    if (!layout) {
        if (error)
            *error = QStringLiteral("Unknown package version \"%1\"; nothing was written.").arg(version);
        return false;
    }
    QByteArray data;
    return BuildPackageLayout(info, table, *layout, &data, error)
        && SavePackageData(path, data, error);
}
