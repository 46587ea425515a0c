#pragma once

// The package file library's faults in the words both programs show.

#include "packageerror.h"

#include <QDate>
#include <QString>

// One Chinese sentence: what happened, to which file, what to do. It holds
// no text of the library or the system; those go in the detail.
QString packageErrorSentence(const PackageError &error);

// The sentence, then the detail (the system's own text, or where a damaged
// file is damaged) on a line of its own when there is one.
QString packageErrorMessage(const PackageError &error);

// Empty when `path` is a package file the programs can open; else one
// Chinese sentence saying why not (missing, a folder, unreadable, damaged,
// a layout the programs do not know).
QString packageFileProblem(const QString &path);

// An install or change date as the windows show it: 2026/12/12, whatever
// the locale.
QString shownDate(const QDate &date);
