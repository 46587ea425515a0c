#pragma once

#include <QDBusConnection>
#include <QObject>

// Keeps the screen on while the cook needs it: org.freedesktop.ScreenSaver
// Inhibit holds off the screen saver and power dimming, UnInhibit lets
// them be again. The calls never wait: the answer comes back through the
// event loop. The desktop drops the hold by itself when the program ends,
// however it ends.
class ScreenAwake : public QObject
{
    Q_OBJECT

public:
    explicit ScreenAwake(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    // Releases a hold still in place.
    ~ScreenAwake() override;

    void hold(const QString &reason);
    void release();
    bool held() const { return m_wanted; }

signals:
    // The hold is in place.
    void holding();
    // No service answered the hold (none on this desktop, or no session
    // bus at all).
    void unavailable();

private:
    static void sendUnInhibit(QDBusConnection bus, uint cookie);

    QDBusConnection m_bus;
    bool m_wanted = false;
    bool m_waiting = false; // an Inhibit call has not been answered yet
    uint m_cookie = 0;
    bool m_hasCookie = false;
};
