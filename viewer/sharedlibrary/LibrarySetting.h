#pragma once

// Which library the viewer opens: cookbook.ini's [Library] Server= (a libpq
// connection string or service name; empty for the local file), which a
// command line may replace for one run.

#include <QString>

namespace LibrarySetting {

// The server of the command line (`commandLine`, for this run only) when
// one was given, else the setting of the file at `iniPath`.
QString server(const QString &iniPath, const QString &commandLine = {});

// Writes the setting; false with the reason when the file cannot be written.
bool setServer(const QString &iniPath, const QString &server, QString *error);

} // namespace LibrarySetting
