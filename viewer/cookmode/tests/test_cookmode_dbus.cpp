// The cooking window and the desktop, over a session bus this test starts
// (dbus-daemon --session) with services of its own that record the calls.
#include "CookWindow.h"
#include "DesktopNotice.h"
#include "KitchenTimers.h"
#include "cookfixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A bus of the test's own, stopped when the test ends.
class SessionBusDaemon
{
public:
    // The daemon listens in a private temporary directory and prints its address on standard
    // output; address stays empty if it fails to start or print within 5 s.
    SessionBusDaemon()
    {
        m_process.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                         QStringLiteral("--address=unix:dir=") + m_dir.path()});
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~SessionBusDaemon()
    {
        // The daemon is asked to stop first and killed only if it has not finished within 3 s.
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Serves the screen-saver interface on the test bus; each Inhibit returns cookie 7, so the test
// can check that UnInhibit gives the same cookie back.
class RecordingScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
        return 7;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class RecordingNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList calls;

public slots:
    // Records only the summary and body, joined by '|', and answers with id 1.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        calls << summary + u'|' + body;
        return 1;
    }
};

class CookModeBus : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The suite starts one daemon before any test runs and deletes it after all have finished.
        bus = new SessionBusDaemon;
        // Before anything in the process asks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address.toUtf8());
    }
    static void TearDownTestSuite()
    {
        // The named services connection is dropped before its daemon is stopped.
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        delete bus;
        bus = nullptr;
    }
    static inline SessionBusDaemon *bus = nullptr;

    // A second, named connection to the same bus, so the recording services are reached from
    // outside the window's own sessionBus connection.
    QDBusConnection services() { return QDBusConnection::connectToBus(bus->address, QStringLiteral("services")); }
};

TEST_F(CookModeBus, ScreenKeptOnWhileShownAndReleasedOnLeaving)
{
    ASSERT_FALSE(bus->address.isEmpty()) << "dbus-daemon did not start";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    RecordingScreenSaver saver;
    QDBusConnection conn = services();
    ASSERT_TRUE(conn.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                    QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(conn.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    SessionFixture fx;
    QPointer<CookWindow> w = new CookWindow(fx.session.get(), sampleRecipe(), 1, PageColours());
    w->show();
    const QStringList inhibit = {u8("Inhibit kitchenshelf 正在按步骤做菜")};
    // The window inhibits the screen saver with the application name and a reason once it is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls == inhibit; })) << qPrintable(saver.calls.join(u"|"));
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 2; }));
    // Closing releases the inhibition with the cookie the service returned.
    EXPECT_EQ(saver.calls.at(1), QStringLiteral("UnInhibit 7"));
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));

    // Left before the answer came: released as soon as it comes.
    saver.calls.clear();
    w = new CookWindow(fx.session.get(), sampleRecipe(), 1, PageColours());
    w->show();
    w->close();
    // The window is closed right after being shown; the release is still sent with cookie 7 once
    // the Inhibit reply arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls.at(1), QStringLiteral("UnInhibit 7"));
    // The service answered, so no screen notice was needed.
    EXPECT_TRUE(fx.session->screenNoticeShown == false) << "the service answered";

    // Removed so that later tests on this bus find no screen-saver service.
    conn.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    conn.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

TEST_F(CookModeBus, NoServiceIsSaidOnceInTheWindow)
{
    ASSERT_FALSE(bus->address.isEmpty());
    SessionFixture fx;
    QPointer<CookWindow> w = new CookWindow(fx.session.get(), sampleRecipe(), 1, PageColours());
    w->show();
    // With no screen-saver service on the bus, the window warns that the screen may dim.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->noticeText().contains(u8("屏幕可能会变暗")); }));
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
    w = new CookWindow(fx.session.get(), sampleRecipe(), 1, PageColours());
    w->show();
    // Waits long enough for a reply to have come, then checks that the warning is not shown again
    // in the same session.
    QTest::qWait(300);
    EXPECT_TRUE(w->noticeText().isEmpty()) << "once a run";
    w->close();
}

TEST_F(CookModeBus, AnEndedTimerReachesTheDesktop)
{
    RecordingNotifications notifications;
    QDBusConnection conn = services();
    ASSERT_TRUE(conn.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                    QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(conn.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QTemporaryDir dir;
    FakeClock clock;
    // A session with a desktop notifier but no voice and no tone output.
    CookSession session(dir.filePath(QStringLiteral("cookbook.ini")), clock, nullptr, nullptr,
                        std::make_unique<DesktopNotice>());
    QSignalSpy fallback(&session, &CookSession::alarmMessage);
    session.timers()->start(u8("红烧肉"), 4, u8("焖"), 40 * 60, QStringLiteral("4:0"));
    clock.advanceSeconds(40 * 60);
    session.timers()->check();
    const QStringList notified = {u8("计时结束|红烧肉：第4步 焖的时间到了")};
    // The desktop gets 计时结束 as the summary and the recipe, step and action as the body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.calls == notified; })) << qPrintable(notifications.calls.join(u"|"));

    // and when the desktop has no such service, the program says it itself
    conn.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    // A timer with no action: its message names only the recipe and the step.
    session.timers()->start(u8("红烧肉"), 5, QString(), 60, QStringLiteral("5:0"));
    clock.advanceSeconds(60);
    session.timers()->check();
    // Once the notification service is gone the message comes through alarmMessage; the first
    // ending, which reached the desktop, did not emit it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fallback.size() == 1; }));
    EXPECT_EQ(fallback.at(0).at(0).toString(), u8("红烧肉：第5步的时间到了"));
}

} // namespace

#include "test_cookmode_dbus.moc"
