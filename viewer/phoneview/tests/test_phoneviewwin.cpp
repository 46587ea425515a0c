// "手机查看…" as the cook uses it: switching on shows an address that
// works, "换一个地址" retires it, connected phones are listed, and only a
// ticked library opens by itself at the next start.

#include "PhoneViewWin.h"
#include "phonefixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QString shownAddress(const TPhoneViewWin &win)
{
    return win.AddressLabel->text().section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// The fixture's own server is stopped before the window is made, so the window starts with nothing
// running and its new-address button disabled.
TEST(PhoneViewWin, SwitchesOnShowsAWorkingAddressAndRetiresIt)
{
    ServedLibrary served;
    served.server->stop();
    TPhoneViewWin win(*served.lib.store, served.lib.appDir());
    EXPECT_FALSE(win.server().isRunning());
    EXPECT_FALSE(win.NewAddressButton->isEnabled());

    win.ShareSwitch->setChecked(true);
    ASSERT_TRUE(win.server().isRunning());
    const QString address = shownAddress(win);
    const QByteArray token = win.server().token();
    EXPECT_TRUE(address.startsWith("http://")) << address.toStdString();
    EXPECT_TRUE(address.endsWith(QString::fromLatin1(token) + "/")) << address.toStdString();
    ASSERT_FALSE(win.CodeImage->pixmap().isNull());

    // The loopback address is built from the window's port and token, so requests reach the path
    // the shown address names whatever host the label shows.
    const QString onLoopback = QStringLiteral("http://127.0.0.1:%1/%2/").arg(win.server().port()).arg(QString::fromLatin1(token));
    EXPECT_EQ(served.get(onLoopback).status, 200);
    RawClient phone(win.server().port());
    // The phone's connection is listed asynchronously, so the test waits up to 5000 ms for exactly
    // one entry from the raw client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.PhoneList->count() == 1; }, 5000));
    EXPECT_TRUE(win.PhoneList->item(0)->text().startsWith("127.0.0.1")) << win.PhoneList->item(0)->text().toStdString();

    // A new address keeps the server on the same port: the old path then answers 404 rather than
    // 0, the shown address changes and the open connection is closed.
    win.NewAddressButton->click();
    EXPECT_NE(shownAddress(win), address);
    EXPECT_TRUE(phone.waitClosed());
    EXPECT_EQ(served.get(onLoopback).status, 404);

    // Switching off stops the server and clears the code image; status 0 means the request found
    // no listener.
    win.ShareSwitch->setChecked(false);
    EXPECT_FALSE(win.server().isRunning());
    EXPECT_TRUE(win.CodeImage->pixmap().isNull());
    EXPECT_EQ(served.get(onLoopback).status, 0); // nothing listens
}

// The fixture server is stopped so the window under test is the only sharer; the ini in the app
// folder must record the tick but never the token.
TEST(PhoneViewWin, OpensAtStartOnlyForATickedLibraryAndKeepsNoToken)
{
    ServedLibrary served;
    served.server->stop();
    {
        TPhoneViewWin win(*served.lib.store, served.lib.appDir());
        win.startIfAutoOpen();
        EXPECT_FALSE(win.server().isRunning());
        win.ShareSwitch->setChecked(true);
        win.AutoOpenBox->setChecked(true);
        QFile ini(served.lib.appDir() + "phoneview.ini");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ini.readAll().contains(win.server().token()));

        // A second viewer on the same library serves nothing of its own.
        TPhoneViewWin second(*served.lib.store, served.lib.appDir());
        second.ShareSwitch->setChecked(true);
        EXPECT_FALSE(second.server().isRunning());
        EXPECT_FALSE(second.ShareSwitch->isChecked());
        EXPECT_TRUE(second.StatusLabel->text().contains(QStringLiteral("另一个"))) << second.StatusLabel->text().toStdString();
    }
    // The first windows are destroyed at the end of the block; a fresh one reads the ini and
    // starts alone, while autoOpen for another library path is false, so the tick belongs to one
    // library.
    TPhoneViewWin next(*served.lib.store, served.lib.appDir());
    next.startIfAutoOpen();
    EXPECT_TRUE(next.server().isRunning());
    EXPECT_TRUE(next.AutoOpenBox->isChecked());
    EXPECT_FALSE(TPhoneViewWin::autoOpen(served.lib.appDir() + "phoneview.ini", QStringLiteral("/another/library")));
}
