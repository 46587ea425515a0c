#pragma once

#include <QString>

class RecipeTable;
struct TPackageInfo;

// What makes two package files the same package whatever they are called:
// its title and its recipes. Browsers and file managers rename copies
// ("x (1).cpk"), so the file name cannot tell a package already imported.
namespace PackageIdentity {

// A digest of the title and of every recipe's fields by name, in hex. The
// recipes' order, the header's other fields and the file's layout version
// do not count: the same recipes under the same title are the same
// package.
QString of(const TPackageInfo &info, const RecipeTable &recipes);

} // namespace PackageIdentity
