/*
 * Sends a desktop notification through the freedesktop Notify call without blocking. When there is
 * no bus, or the call fails or gets no answer within five seconds, it emits notShown with the same
 * summary and body so the caller can show the message itself.
 */
#include "DesktopNotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

DesktopNotice::DesktopNotice(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void DesktopNotice::show(const QString &summary, const QString &body)
{
    // Without a session bus, the failure is reported at once, inside show.
    if (!m_bus.isConnected()) {
        emit notShown(summary, body);
        return;
    }
    // In Notify's argument order, replaces id 0 asks for a new notice, and expiry -1 leaves the
    // display time to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical: stays until seen
    hints.insert(QStringLiteral("category"), QStringLiteral("alarm"));
    // The body is read as markup by some desktops: it is ours, but holds a
    // recipe name.
    call << QStringLiteral("KitchenShelf") << uint(0) << QStringLiteral("kitchenshelf") << summary
         << body.toHtmlEscaped() << QStringList() << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, summary, body](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // An error reply and the five-second timeout both count as not shown.
        if (QDBusPendingReply<uint>(*w).isError())
            emit notShown(summary, body);
    });
}
