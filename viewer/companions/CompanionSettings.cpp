#include "CompanionSettings.h"

#include <QDir>

QString CompanionsIniPath(const QString &appDir)
{
    return QDir(appDir).filePath(QStringLiteral("cookbook.ini"));
}
