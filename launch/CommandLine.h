#pragma once

#include <QString>
#include <QStringList>

// What both programs take on their command line: one package file to open,
// --help and --version. It is read before the application object exists,
// so that help and version need no screen. The texts are Chinese; a
// refusal names what was wrong and what to do instead.
namespace CommandLine {

struct Program
{
    QString command; // "kitchenshelf"
    QString title;   // the program's name as users know it
    QString version;
    QString summary; // one line for --help
    // The viewer's "--library SERVER": a library on a server for one run.
    bool takesLibrary = false;
};

struct Request
{
    // >= 0: the program ends at once with this code (help and version
    // shown, or the command line refused); -1: it starts.
    int exitCode = -1;
    // The package to open, absolute; empty when none was given.
    QString file;
    // Hidden, for the tests of an installed copy: start, show the window,
    // say what was loaded on standard output, and quit.
    bool quitAfterStart = false;
    // Set when the command line was refused: the sentence to show.
    QString refusal;
    // The server given with --library; empty when none was.
    QString library;
};

// The arguments as text, the program's own name first. Bytes that are no
// UTF-8 (a GBK file name) are kept as NativePath holds them, so the file
// is opened by the name the system gave.
QStringList arguments(int argc, char **argv);

// --help and --version are written to standard output here.
Request parse(const QStringList &arguments, const Program &program);

// Writes `message` to standard error and, when there is a screen to show
// it on, in a message box too: a program started from the file manager has
// no terminal. Call it before the program's application object exists.
void refuse(const QString &message, const Program &program, int &argc, char **argv);

// Names the running program as the desktop knows it, once the application
// object exists: its names and version, its menu entry (which tells a
// Wayland desktop the icon and name to show) and its window icon from the
// icon theme, where it is installed.
void present(const Program &program);

// parse(), then refuse() when refused: the exit code when the program is
// to end at once.
int readOrRefuse(int &argc, char **argv, const Program &program, Request *request);

} // namespace CommandLine
