#pragma once

#include "packdatafile_base.h"

// Header layout "1.0": 980 bytes, no language field.
extern const PackageHeaderLayout PackageLayout10;

// Reads a package of layout "1.0" (the version is not checked); see
// ReadPackageFile for what is left behind on failure.
bool ReadPackageFile10(const QString &path, RecipeTable *table, TPackageInfo *info,
                       PackageError *error = nullptr);
bool WritePackageFile10(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                        PackageError *error = nullptr);
