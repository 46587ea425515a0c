#pragma once

#include <QString>
#include <QStringList>

// The program folder both programs work in: data/, style/, front/,
// picture/, packages/ and the settings files. It is the folder of the
// executables when that folder is writable; an installed, read-only copy
// works in a per-user library folder instead, seeded from the shipped data.
namespace ProgramDir {

// Overrides everything, for tests and for users with several libraries.
constexpr const char *EnvironmentVariable = "KITCHENSHELF_HOME";

// Subfolders shipped with the programs, copied into a user library.
QStringList shippedFolders();

// Where the shipped data of the executables in `exeDir` lies, ending in
// '/': beside them in a build (build/bin), or in ../share/kitchenshelf of an
// installed tree, whatever its prefix.
QString shippedDataDir(const QString &exeDir);

// shippedDataDir() of the running program: help pages and the character
// file are read from there, the user's library is seeded from there.
QString shippedDataDir();

// The folder to work in, ending in '/'. `exeDir` is where the executables
// are; `userDir` the per-user fallback. A program folder is used only when
// it holds the library itself and may be written.
QString resolve(const QString &exeDir, const QString &userDir);

// resolve() for the running program, seeding the user folder when used.
QString current();

// The viewer's settings file in `programDir` (a folder from resolve() or
// current()), so a read-only installed copy keeps its settings in the
// user's folder beside the library.
QString cookbookIni(const QString &programDir);

// Copies the shipped folders from `from` into `to`, never replacing a file
// that already exists there. False when a file cannot be copied.
bool seed(const QString &from, const QString &to, QString *error = nullptr);

} // namespace ProgramDir
