#include "ScreenAwake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

ScreenAwake::ScreenAwake(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

ScreenAwake::~ScreenAwake()
{
    release();
}

void ScreenAwake::hold(const QString &reason)
{
    if (m_wanted)
        return;
    m_wanted = true;
    if (m_hasCookie || m_waiting)
        return; // the hold of a moment ago is still there or on its way
    if (!m_bus.isConnected()) {
        m_wanted = false;
        emit unavailable();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("kitchenshelf") << reason;
    m_waiting = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_waiting = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            m_wanted = false;
            emit unavailable();
            return;
        }
        if (!m_wanted) { // released while the call was on its way
            sendUnInhibit(reply.value());
            return;
        }
        m_cookie = reply.value();
        m_hasCookie = true;
        emit holding();
    });
}

void ScreenAwake::release()
{
    m_wanted = false;
    if (!m_hasCookie)
        return;
    m_hasCookie = false;
    sendUnInhibit(m_cookie);
}

void ScreenAwake::sendUnInhibit(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    call << cookie;
    // Nothing to do with the answer; sent now, even when the program is
    // about to end.
    m_bus.send(call);
}
