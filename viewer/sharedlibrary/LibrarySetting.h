#pragma once

// Which library the viewer opens: cookbook.ini's [Library] Server= (a libpq
// connection string or service name; empty for the local file), which a
// command line may replace for one run.

#include <QString>
#include <QStringList>

namespace LibrarySetting {

// "--library SERVER" or "--library=SERVER" among `arguments` (the program
// name first), else the setting of the file at `iniPath`.
QString server(const QString &iniPath, const QStringList &arguments);

// Writes the setting; false with the reason when the file cannot be written.
bool setServer(const QString &iniPath, const QString &server, QString *error);

} // namespace LibrarySetting
