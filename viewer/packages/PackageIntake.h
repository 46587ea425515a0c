#pragma once

#include <QString>

#include <functional>

// Brings a package file from anywhere (a download folder, a file manager)
// into the library's package folder, so the manager handles it like the
// packages already there. No window: the manager words the outcome.
namespace PackageIntake {

enum class Outcome {
    Copied,          // copied into the folder, under `fileName`
    AlreadyThere,    // the same file is in the folder as `fileName`
    NotPackage,      // missing, a folder, unreadable or damaged (`detail`)
    AlreadyImported, // the file under `fileName` is imported already
    CopyFailed,      // the folder cannot take it (`detail`: why)
};

struct Result
{
    Outcome outcome = Outcome::NotPackage;
    QString fileName; // in the package folder
    QString detail;   // one Chinese sentence for the failures
};

// Copies `path` into `folder`. A file of the same name with other content
// is kept and the copy gets the first free name "name (2).cpk"; a file with
// the same content, under its name or such a copy name, is used as it is.
// `isImported` tells whether a file name in the folder is recorded as
// imported; such a package is neither copied nor offered again.
Result bringIn(const QString &path, const QString &folder,
               const std::function<bool(const QString &fileName)> &isImported);

} // namespace PackageIntake
