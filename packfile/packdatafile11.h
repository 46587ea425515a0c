#pragma once

#include "packdatafile_base.h"

// Header layout "1.1": 1000 bytes, with a language field after the version.
extern const PackageHeaderLayout PackageLayout11;

// Reads a package of layout "1.1" (the version is not checked); see
// ReadPackageFile for what is left behind on failure.
bool ReadPackageFile11(const QString &path, RecipeTable *table, TPackageInfo *info,
                       PackageError *error = nullptr);
bool WritePackageFile11(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                        PackageError *error = nullptr);
