#include "LibrarySetting.h"

#include "IniFileIO.h"

namespace LibrarySetting {

namespace {
const QString kSection = QStringLiteral("Library");
const QString kKey = QStringLiteral("Server");
} // namespace

QString server(const QString &iniPath, const QStringList &arguments)
{
    const QString option = QStringLiteral("--library");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size())
            return arguments[i + 1].trimmed();
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            return arguments[i].mid(option.size() + 1).trimmed();
    }
    return IniFile(iniPath).readString(kSection, kKey).trimmed();
}

bool setServer(const QString &iniPath, const QString &value, QString *error)
{
    IniFile ini(iniPath);
    ini.writeString(kSection, kKey, value.trimmed());
    return ini.save(error);
}

} // namespace LibrarySetting
