#pragma once

#include <QByteArray>

// Chinese whatever the system's locale. Qt's file dialogs format sizes and
// dates in the system's locale, which Qt reads from the environment once,
// as early as the static set-up of its libraries; its words come from its
// translations.

// Makes Qt take Chinese as the system's locale, without changing the C
// library's own locale or what child processes inherit. When Qt has read
// another locale already, the program starts itself again with the
// setting in place (only on systems not set to Chinese). Call it first
// thing in main(), with main's own `argv`.
void PrepareChineseLocale(char **argv);

// The path of the running program's file; empty when it is gone.
QByteArray ownExecutable();

// Sets Chinese as the default locale and installs Qt's Chinese texts
// (where the system has Qt's translations), with the few words they lack.
// Both programs call it right after creating the application object.
void InstallChineseQtTexts();
