/*
 * Chooses a header layout by its version text and runs reading and writing through it. A read
 * inflates the content once, takes the version from its first 20 bytes and gives the same data to
 * the matching layout. A write looks up the layout before building anything, so an unknown version
 * neither compresses nor creates a file. Each entry point that knows the path wraps its chain in
 * packageOnFile, so the error names that path.
 */
#include "packdatafile.h"

#include "packdatafile10.h"
#include "packdatafile11.h"

namespace {

// Returns null for any text other than the two layout names. The comparison is exact, so "1.00"
// matches neither.
const PackageHeaderLayout *layoutNamed(const QString &version)
{
    if (version == QLatin1String(PackageLayout10.version))
        return &PackageLayout10;
    if (version == QLatin1String(PackageLayout11.version))
        return &PackageLayout11;
    return nullptr;
}

} // namespace

bool ReadPackageVersion(const QString &path, QString *version, PackageError *error)
{
    QByteArray data;
    // The whole file is inflated to read 20 bytes, so a stream damaged anywhere fails here even
    // when its version bytes are intact.
    return packageOnFile(LoadPackageData(path, &data, error) && PackageVersionText(data, version, error),
                         error, path);
}

bool ReadPackageBytes(QByteArrayView fileContent, RecipeTable *table, TPackageInfo *info,
                      PackageError *error)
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

bool ReadPackageFile(const QString &path, RecipeTable *table, TPackageInfo *info, PackageError *error)
{
    QByteArray content;
    return packageOnFile(ReadPackageFileContent(path, &content, error)
                             && ReadPackageBytes(content, table, info, error),
                         error, path);
}

bool WritePackageFile(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                      const QString &version, PackageError *error)
{
    const PackageHeaderLayout *layout = layoutNamed(version);
    if (!layout)
        return packageOnFile(packageFail(error, PackageErrorCode::UnknownVersion, version), error, path);
    QByteArray data;
    return packageOnFile(BuildPackageLayout(info, table, *layout, &data, error)
                             && SavePackageData(path, data, error),
                         error, path);
}
