#include "OutputLinks.h"

#include "IniFileIO.h"

#include <QRegularExpression>

OutputLinks ReadOutputLinks(const QString &iniPath)
{
    const IniFile ini(iniPath);
    const QString section = QStringLiteral("Links");
    return {ini.readString(section, QStringLiteral("WebSite")).trimmed(),
            ini.readString(section, QStringLiteral("Mail")).trimmed(),
            ini.readString(section, QStringLiteral("Packages")).trimmed()};
}

QUrl WebLinkUrl(const QString &setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return {};
    // "www.example.com/cookbook" is written without a scheme as often as not.
    const bool hasScheme = text.contains(QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:")));
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A user name before the host ("name@host") mostly hides where the
    // address really leads.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QUrl MailLinkUrl(const QString &setting)
{
    QString address = setting.trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    // One address, nothing that could add headers or other recipients.
    static const QRegularExpression plain(QStringLiteral("^[^@\\s?&,;:<>\"]+@[^@\\s?&,;:<>\"/]+\\.[^@\\s?&,;:<>\"/]+$"));
    if (!plain.match(address).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url;
}
