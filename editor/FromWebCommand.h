#pragma once

#include "WebRecipe.h"

#include <QString>
#include <QStringList>

class QTextStream;

// recipebinder --from-web PAGE.html... -o PACKAGE.cpk [--append]
//
// Makes a package of the recipes found in saved web pages without opening
// a window: one line per page says what was taken or why nothing was.
namespace FromWebCommand {

// Whether the program was started for this command (its arguments,
// program name first).
bool wanted(int argc, char **argv);

// Exit codes: 0 when at least one page gave a recipe and the package was
// written; 1 when none did or the package could not be read or written;
// 2 for arguments it does not understand.
enum Exit { Done = 0, NothingTaken = 1, BadArguments = 2 };

// The values of the category lists in `programDir` (data/*.txt).
WebRecipe::CategoryValues categoryValues(const QString &programDir);

// Runs it as the whole program: no window, the lines on the standard
// output and errors on the standard error.
int exec(int argc, char **argv);

// Runs it; `arguments` start with the program name. `programDir` holds the
// category lists and the cleaner's tables.
int run(const QStringList &arguments, const QString &programDir, QTextStream &out, QTextStream &err);

} // namespace FromWebCommand
