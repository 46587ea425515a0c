/*
 * Gives the companion windows the program's one settings file path.
 */
#include "CompanionSettings.h"

#include "ProgramDir.h"

#include <QDir>

QString CompanionsIniPath(const QString &appDir)
{
    return ProgramDir::cookbookIni(appDir);
}
