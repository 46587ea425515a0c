// Where the library lives: the setting, its command-line override, and the
// window that tests a server and switches to it.
#include "LibrarySetting.h"
#include "SharedLibraryWin.h"
#include "libraryfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

TEST(LibrarySetting, TheCommandLineWinsForOneRunAndTheFileKeepsTheSetting)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("cookbook.ini");
    // Before anything is written, the ini file does not exist, so the setting reads back empty.
    EXPECT_EQ(LibrarySetting::server(ini), QString());
    QString error;
    // Whitespace is stripped on write, so the next line reads back the bare service name.
    ASSERT_TRUE(LibrarySetting::setServer(ini, "  service=kitchen ", &error)) << error.toStdString();
    EXPECT_EQ(LibrarySetting::server(ini), QStringLiteral("service=kitchen"));
    // The command-line value is itself trimmed. Passing an empty one on the next line falls back
    // to the file.
    EXPECT_EQ(LibrarySetting::server(ini, " host=db dbname=recipes"), QStringLiteral("host=db dbname=recipes"));
    EXPECT_EQ(LibrarySetting::server(ini, {}), QStringLiteral("service=kitchen"));
}

TEST(SharedLibraryWindow, TestsTheServerAndKeepsTheLibraryItSwitchedTo)
{
    TempLibrary lib(Engine::Server);
    lib.open();
    lib.add(QStringLiteral("红烧肉"));
    const QString ini = lib.appDir() + "cookbook.ini";
    TSharedLibraryWin win(lib.appDir(), ini);
    QString running;
    QStringList asked;
    // opens decides whether the stubbed reopenLibrary succeeds. When it does, running follows the
    // chosen server, just as a real reopen would.
    bool opens = false;
    win.currentServer = [&running] { return running; };
    win.reopenLibrary = [&](const QString &server, QString *error) {
        asked << server;
        if (!opens && error)
            *error = QStringLiteral("连不上");
        if (opens)
            running = server;
        return opens;
    };
    win.show();
    // currentServer returns the empty running value, so showing the dialog leaves the edit blank.
    EXPECT_EQ(win.ServerEdit->text(), QString());

    win.ServerEdit->setText(lib.server->connection());
    win.TestConnectionExecute();
    // The report for the real server is expected to count the single recipe added above.
    EXPECT_TRUE(win.StatusLabel->text().contains(QStringLiteral("1 个菜谱"))) << win.StatusLabel->text().toStdString();
    // A host given as a directory with no server in it, so this connection test is expected to
    // fail and its report to contain the failure text.
    win.ServerEdit->setText(QStringLiteral("host=%1/none dbname=x").arg(lib.appDir()));
    win.TestConnectionExecute();
    EXPECT_TRUE(win.StatusLabel->text().contains(QStringLiteral("连不上"))) << win.StatusLabel->text().toStdString();

    // Once the library opens, the setting keeps it for the next start.
    win.ServerEdit->setText(lib.server->connection());
    opens = true;
    win.accept();
    // Exactly one reopen: the two connection tests never call reopenLibrary, and accept calls it
    // once, for the changed entry.
    EXPECT_EQ(asked, QStringList{lib.server->connection()});
    // After a successful reopen the setting is saved to the file, so the next start would open the
    // same server.
    EXPECT_EQ(LibrarySetting::server(ini, {}), lib.server->connection());
    EXPECT_EQ(win.result(), QDialog::Accepted);
}
