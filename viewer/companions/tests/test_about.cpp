/*
 * Drives the about box's behaviour through its injected hooks instead of real windows and
 * browsers. The mainReady hook decides whether a splash may close. The openUrl hook records the
 * links that clicks would open. The links themselves come from a Links section written to
 * cookbook.ini in a temporary folder, whose path the box is given.
 */
#include "AboutVuvu.h"
#include "IniFileIO.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Writes the two link values under Links/WebSite and Links/Mail and returns the folder that
// TAboutBox reads its ini file from. Empty strings are written as they are.
QString linksDir(QTemporaryDir &dir, const QString &web, const QString &mail)
{
    IniFile ini(dir.filePath(QStringLiteral("cookbook.ini")));
    ini.writeString(QStringLiteral("Links"), QStringLiteral("WebSite"), web);
    ini.writeString(QStringLiteral("Links"), QStringLiteral("Mail"), mail);
    EXPECT_TRUE(ini.save());
    return dir.path();
}

} // namespace

// The splash ignores background clicks while mainReady answers false. The same point is clicked
// twice, so only the hook's answer decides the outcome.
TEST(AboutBox, SplashStaysUntilTheMainWindowIsReady)
{
    QTemporaryDir dir;
    bool ready = false;
    TAboutBox box(dir.path());
    box.mainReady = [&ready] { return ready; };
    box.ShowAsSplash();
    ASSERT_TRUE(box.isVisible());

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(430, 250));
    EXPECT_TRUE(box.isVisible());

    ready = true;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(430, 250));
    EXPECT_FALSE(box.isVisible());
}

TEST(AboutBox, OnlyTheBackgroundClosesIt)
{
    QTemporaryDir dir;
    TAboutBox box(linksDir(dir, QStringLiteral("https://vuvu.example.org/"), QStringLiteral("cook@vuvu.example.org")));
    box.mainReady = [] { return true; };
    QList<QUrl> opened;
    box.openUrl = [&opened](const QUrl &url) { opened << url; };
    box.setModal(true);
    box.show();

    // The picture, text labels and both link labels each swallow their click, leaving the box
    // open. The clicks on ProgramIcon and Label1 are what fill opened.
    for (QLabel *child : {box.Image1, box.ProductName, box.Version, box.Notice, box.ProgramIcon, box.Label1}) {
        QTest::mouseClick(child, Qt::LeftButton, {}, child->rect().center());
        EXPECT_TRUE(box.isVisible()) << child->objectName().toStdString();
    }
    // The web link opens first because ProgramIcon is clicked before Label1. The plain mail
    // address gains a mailto: scheme.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://vuvu.example.org/")),
                                   QUrl(QStringLiteral("mailto:cook@vuvu.example.org"))}));

    // A click on the bare background near the corner closes the box and accepts the dialog.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), int(QDialog::Accepted));
}

TEST(AboutBox, LinksThatAreMissingOrNotWebAndMailAreNotOffered)
{
    struct Case { QString web; QString mail; bool webShown; bool mailShown; };
    // Cases: both empty, so nothing is shown; a file URL and a mail address with a query, both
    // refused; a bare host name and a plain address, both offered.
    const Case cases[] = {
        {QString(), QString(), false, false},
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("a@b.org?body=x"), false, false},
        {QStringLiteral("www.vuvu.example.org"), QStringLiteral("a@b.org"), true, true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        TAboutBox box(linksDir(dir, c.web, c.mail));
        QList<QUrl> opened;
        box.openUrl = [&opened](const QUrl &url) { opened << url; };
        box.show();
        EXPECT_EQ(box.ProgramIcon->isVisible(), c.webShown) << c.web.toStdString();
        EXPECT_EQ(box.Label1->isVisible(), c.mailShown) << c.mail.toStdString();
        // Clicking a hidden label opens nothing, so the count of opened links equals the count of
        // shown ones.
        QTest::mouseClick(box.ProgramIcon, Qt::LeftButton);
        QTest::mouseClick(box.Label1, Qt::LeftButton);
        EXPECT_EQ(opened.size(), int(c.webShown) + int(c.mailShown));
    }
}
