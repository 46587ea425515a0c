#pragma once

#include <QDBusConnection>
#include <QObject>

// A message on the desktop through org.freedesktop.Notifications, for a
// cook who is not looking at the program. The call never waits.
class DesktopNotice : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotice(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    void show(const QString &summary, const QString &body);

signals:
    // The desktop did not take the message: the program shows it itself.
    void notShown(const QString &summary, const QString &body);

private:
    QDBusConnection m_bus;
};
