/*
 * Reads and writes the Server key of the Library section in the ini file, trimming the value both
 * ways, and lets a command-line value that is not blank win over the file when reading.
 */
#include "LibrarySetting.h"

#include "IniFileIO.h"

namespace LibrarySetting {

namespace {
const QString kSection = QStringLiteral("Library");
const QString kKey = QStringLiteral("Server");
} // namespace

QString server(const QString &iniPath, const QString &commandLine)
{
    if (!commandLine.trimmed().isEmpty())
        return commandLine.trimmed();
    return IniFile(iniPath).readString(kSection, kKey).trimmed();
}

bool setServer(const QString &iniPath, const QString &value, QString *error)
{
    IniFile ini(iniPath);
    ini.writeString(kSection, kKey, value.trimmed());
    return ini.save(error);
}

} // namespace LibrarySetting
