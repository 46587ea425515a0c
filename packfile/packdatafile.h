#pragma once

#include "packdatafile_base.h"
#include "recipetable.h"
#include "tpackageinfo.h"

// Package files (.cpk): a recipe table with a header, as one zlib stream.
// The format is described in docs/package-format.md.
//
// All functions return false on failure and, when `error` is given, name
// the fault and the file in it (PackageError); none shows a message and none
// makes a text for the user: each program words the fault itself.

// The version text at the start of the package at `path` ("1.0", "1.1", or
// whatever else the file holds there).
bool ReadPackageVersion(const QString &path, QString *version, PackageError *error = nullptr);

// Reads the package at `path` into `table` (columns and rows replaced, table
// opened, first row current) and `info`.
//
// A version other than "1.0" and "1.1" is no error: nothing is read, both
// stay as they were and the result is true, so a caller that passes a fresh
// TPackageInfo tells the case by its empty Version.
//
// On failure `table` is unchanged. `info` is unchanged too, except when the
// data ends inside the header (it keeps the fields read before that point)
// or the payload is damaged (it holds the whole header).
bool ReadPackageFile(const QString &path, RecipeTable *table, TPackageInfo *info,
                     PackageError *error = nullptr);

// ReadPackageFile on the content of a package file held in memory.
bool ReadPackageBytes(QByteArrayView fileContent, RecipeTable *table, TPackageInfo *info,
                      PackageError *error = nullptr);

// Writes `info` and the rows of `table` to `path` in the layout named by
// `version`, "1.0" or "1.1", creating or replacing the file. The header's
// version field holds info.Version; callers pass the same text in both.
// Another `version` writes nothing and returns false (UnknownVersion).
// The file is replaced only once all of it has been produced.
bool WritePackageFile(const TPackageInfo &info, const QString &path, const RecipeTable &table,
                      const QString &version, PackageError *error = nullptr);
