#include "ScreenAwake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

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
    // The watcher belongs to the application, not to this object: when
    // the window (and this with it) is gone before the answer comes, the
    // hold it brings is let go at once instead of lasting until exit.
    QPointer<ScreenAwake> self(this);
    const QDBusConnection bus = m_bus;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), QCoreApplication::instance());
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, bus](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (!self) {
            if (!reply.isError())
                sendUnInhibit(bus, reply.value());
            return;
        }
        self->m_waiting = false;
        if (reply.isError()) {
            self->m_wanted = false;
            emit self->unavailable();
            return;
        }
        if (!self->m_wanted) { // released while the call was on its way
            sendUnInhibit(bus, reply.value());
            return;
        }
        self->m_cookie = reply.value();
        self->m_hasCookie = true;
        emit self->holding();
    });
}

void ScreenAwake::release()
{
    m_wanted = false;
    if (!m_hasCookie)
        return;
    m_hasCookie = false;
    sendUnInhibit(m_bus, m_cookie);
}

void ScreenAwake::sendUnInhibit(QDBusConnection bus, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    call << cookie;
    // Nothing to do with the answer; sent now, even when the program is
    // about to end.
    bus.send(call);
}
