/*
 * Defines header layout 1.0 as a table of field offsets and widths, with a reader and a writer
 * that apply it directly. It has no language field, so fixedLanguage is set and ReadPackageHeader
 * fills Language itself.
 */
#include "packdatafile10.h"

#include <iterator>

namespace {

// The widths sum to 980: version 20, title 40, author 40, a 600-byte multi-line introduction and
// seven 40-byte defaults.
constexpr PackageHeaderField Fields[] = {
    {&TPackageInfo::Version, 0, 20, false},
    {&TPackageInfo::Title, 20, 40, false},
    {&TPackageInfo::Author, 60, 40, false},
    {&TPackageInfo::Intro, 100, 600, true},
    {&TPackageInfo::DefStyle, 700, 40, false},
    {&TPackageInfo::DefTime, 740, 40, false},
    {&TPackageInfo::DefStype, 780, 40, false},
    {&TPackageInfo::DefCtype, 820, 40, false},
    {&TPackageInfo::DefSeason, 860, 40, false},
    {&TPackageInfo::DefTaste, 900, 40, false},
    {&TPackageInfo::DefFrom, 940, 40, false},
};
// Compilation stops if an offset leaves a gap or an overlap, or the total is not 980.
static_assert(headerFieldsContiguous(Fields, 980));

} // namespace

const PackageHeaderLayout PackageLayout10 = {"1.0", 980, Fields, int(std::size(Fields)), true};

// Inflates, then reads the header and payload; the path is attached to an error from either step.
bool ReadPackageFile10(const QString &path, RecipeTable *table, TPackageInfo *info, PackageError *error)
{
    QByteArray data;
    return packageOnFile(LoadPackageData(path, &data, error)
                             && ReadPackageLayout(data, PackageLayout10, table, info, error),
                         error, path);
}

bool WritePackageFile10(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                        PackageError *error)
{
    QByteArray data;
    return packageOnFile(BuildPackageLayout(info, table, PackageLayout10, &data, error)
                             && SavePackageData(path, data, error),
                         error, path);
}
