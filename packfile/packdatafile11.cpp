/*
 * Defines header layout 1.1 as a table of field offsets and widths, with a reader and a writer
 * that apply it directly. Unlike 1.0, it stores the language as a 20-byte field right after the
 * version, so every later field sits 20 bytes further on.
 */
#include "packdatafile11.h"

#include <iterator>

namespace {

// The widths sum to 1000: version 20, language 20, title 40, author 40, a 600-byte multi-line
// introduction and seven 40-byte defaults.
constexpr PackageHeaderField Fields[] = {
    {&TPackageInfo::Version, 0, 20, false},
    {&TPackageInfo::Language, 20, 20, false},
    {&TPackageInfo::Title, 40, 40, false},
    {&TPackageInfo::Author, 80, 40, false},
    {&TPackageInfo::Intro, 120, 600, true},
    {&TPackageInfo::DefStyle, 720, 40, false},
    {&TPackageInfo::DefTime, 760, 40, false},
    {&TPackageInfo::DefStype, 800, 40, false},
    {&TPackageInfo::DefCtype, 840, 40, false},
    {&TPackageInfo::DefSeason, 880, 40, false},
    {&TPackageInfo::DefTaste, 920, 40, false},
    {&TPackageInfo::DefFrom, 960, 40, false},
};
// Compilation stops if an offset leaves a gap or an overlap, or the total is not 1000.
static_assert(headerFieldsContiguous(Fields, 1000));

} // namespace

// fixedLanguage is false, so Language comes from bytes 20 to 40 like any other field.
const PackageHeaderLayout PackageLayout11 = {"1.1", 1000, Fields, int(std::size(Fields)), false};

bool ReadPackageFile11(const QString &path, RecipeTable *table, TPackageInfo *info, PackageError *error)
{
    QByteArray data;
    return packageOnFile(LoadPackageData(path, &data, error)
                             && ReadPackageLayout(data, PackageLayout11, table, info, error),
                         error, path);
}

// Builds the whole content in memory first; only then does SavePackageData compress and write it.
bool WritePackageFile11(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                        PackageError *error)
{
    QByteArray data;
    return packageOnFile(BuildPackageLayout(info, table, PackageLayout11, &data, error)
                             && SavePackageData(path, data, error),
                         error, path);
}
