#pragma once

#include <QString>

// The viewer's settings file the companion windows read and write.
QString CompanionsIniPath(const QString &appDir);
