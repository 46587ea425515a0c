// Packages reaching the viewer from outside: dropped on its windows, and
// handed over by a later start to the viewer already running.
#include "PackageManegeForm.h"
#include "ServerLibrary.h"
#include "SingleInstance.h"
#include "ViewerLaunch.h"
#include "packagefixture.h"
#include "serverfixture.h"
#include "testfiles.h"
#include "viewerfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

namespace {

// A program folder of its own for the real viewer: the shipped data and
// library, and the environment that starts the viewer on it.
void copyShippedFolders(const QString &to)
{
    for (const char *folder : {"data", "style", "front", "packages", "picture"}) {
        QProcess copy;
        copy.start("cp", {"-r", QStringLiteral(KS_PROGRAM_DIR "/") + QString::fromLatin1(folder), to});
        ASSERT_TRUE(copy.waitForFinished());
    }
}

QProcessEnvironment viewerEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KITCHENSHELF_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Sends a drag of `files` over `target` and, when it is taken, drops it.
bool dragAndDrop(QWidget *target, const QStringList &files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

bool waitFor(const std::function<bool()> &done, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

} // namespace

// The sandbox goes only for root and only when the user chose nothing; a
// switch the user gave is never doubled or overridden by a default.
TEST(ViewerLaunch, BrowserSwitchesKeepTheSandboxForUsersAndLetTheUsersChoicesWin)
{
    struct Case
    {
        const char *what;
        std::optional<QByteArray> given;
        bool asRoot;
        QList<QByteArray> present;
        QList<QByteArray> absent;
    };
    const Case cases[] = {
        {"a user, nothing set", std::nullopt, false,
         {"--renderer-process-limit=1", "--js-flags=--lite-mode"},
         {"--no-sandbox", "--no-zygote"}},
        {"root, nothing set", std::nullopt, true,
         {"--no-sandbox", "--disable-gpu", "--no-zygote", "--renderer-process-limit=1", "--js-flags=--lite-mode"},
         {}},
        {"root with switches of their own", QByteArray("--enable-logging"), true,
         {"--enable-logging", "--renderer-process-limit=1"},
         {"--no-sandbox", "--no-zygote"}},
        {"the user's own choices", QByteArray("--renderer-process-limit=3 --js-flags=--expose-gc"), false,
         {"--renderer-process-limit=3", "--js-flags=--expose-gc"},
         {"--renderer-process-limit=1", "--lite-mode"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray switches = ViewerLaunch::browserSwitches(c.given, c.asRoot);
        const QList<QByteArray> words = switches.split(' ');
        for (const QByteArray &wanted : c.present)
            EXPECT_EQ(words.count(wanted), 1) << switches.constData() << " lacks or doubles " << wanted.constData();
        for (const QByteArray &unwanted : c.absent)
            EXPECT_FALSE(switches.contains(unwanted)) << switches.constData();
    }
}

TEST(ViewerLaunch, APackageDroppedOnTheMainWindowOrTheManagerIsSelectedThere)
{
    ViewerWindow v;
    TPackageManegeWin manager(v.form.get(), v.store.get());
    QStringList errors;
    manager.showError = [&errors](const QString &e) { errors << e; };
    ViewerLaunch launch;
    launch.attach(v.form.get(), &manager);
    v.form->show();
    manager.show(); // on screen already: a drop selects, no second modal loop

    QTemporaryDir downloads;
    writePackage(downloads.filePath("tang.cpk"), packageHeader("汤"), packageRecipes({{"老火汤", "", "", ""}}));
    writePackage(downloads.filePath("chao.cpk"), packageHeader("炒"), packageRecipes({{"小炒肉", "", "", ""}}));
    writeFile(downloads.filePath("notes.txt"), "not a package");

    // The page, the index and the manager's list all take it.
    const auto selected = [&manager] {
        return manager.FileListBox->currentItem() ? manager.FileListBox->currentItem()->text() : QString();
    };
    EXPECT_TRUE(dragAndDrop(v.form->BrwTreeView->viewport(), {downloads.filePath("tang.cpk")}));
    EXPECT_EQ(selected(), QStringLiteral("tang.cpk"));
    EXPECT_TRUE(dragAndDrop(manager.FileListBox->viewport(), {downloads.filePath("chao.cpk")}));
    EXPECT_EQ(selected(), QStringLiteral("chao.cpk"));
    EXPECT_TRUE(QFileInfo::exists(v.lib.appDir() + "packages/tang.cpk"));
    EXPECT_EQ(errors, QStringList());

    // Other files are not the viewer's to take.
    EXPECT_FALSE(dragAndDrop(v.form->BrwTreeView->viewport(), {downloads.filePath("notes.txt")}));
    EXPECT_FALSE(QFileInfo::exists(v.lib.appDir() + "packages/notes.txt"));
}

// The real program: a second start with a package hands it to the first
// and ends with the first one's answer; the first copies it into its
// library. A name with a line feed or in GBK arrives whole; what is no
// regular file is refused before anything is opened or handed over.
TEST(ViewerLaunch, ASecondStartHandsItsPackageToTheRunningViewer)
{
    QTemporaryDir library, downloads, gbkFolder;
    ASSERT_NO_FATAL_FAILURE(copyShippedFolders(library.path()));
    writePackage(downloads.filePath("tang.cpk"), packageHeader("汤"), packageRecipes({{"老火汤", "", "", ""}}));
    writePackage(downloads.filePath("广东\n点心.cpk"), packageHeader("点心"), packageRecipes({{"虾饺", "", "", ""}}));
    writePackage(downloads.filePath("gbk.cpk"), packageHeader("家常"), packageRecipes({{"红烧肉", "", "", ""}}));
    // 家常菜.cpk as an old archive names it.
    ASSERT_EQ(::rename(QFile::encodeName(downloads.filePath("gbk.cpk")).constData(),
                       (QFile::encodeName(gbkFolder.path()) + "/\xbc\xd2\xb3\xa3\xb2\xcb.cpk").constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(downloads.filePath("x.cpk")).constData(), 0600), 0);

    const QProcessEnvironment env = viewerEnvironment(library.path());
    const QString program = QStringLiteral(KS_PROGRAM_DIR "/kitchenshelf");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    const auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    // Ready once it answers on its socket (this asks it to come forward).
    SingleInstance probe("kitchenshelf", library.path());
    ASSERT_TRUE(waitFor([&probe] { return probe.handOver(QString(), 500); }, 120));

    const struct {
        const char *what;
        QStringList arguments; // to sh -c, the viewer's path as $0
        int exitCode;
        const char *says;   // in standard error
        const char *copied; // in the library's package folder afterwards
    } cases[] = {
        {"a package", {"exec \"$0\" \"$1\"", downloads.filePath("tang.cpk")}, 0, "", "tang.cpk"},
        {"a line feed in its name", {"exec \"$0\" \"$1\"", downloads.filePath("广东\n点心.cpk")}, 0, "",
         "广东\n点心.cpk"},
        // The shell's pattern hands over the name's own bytes.
        {"a name in GBK", {"exec \"$0\" \"$1\"/*.cpk", gbkFolder.path()}, 0, "", "家常菜.cpk"},
        {"a FIFO named like a package", {"exec \"$0\" \"$1\"", downloads.filePath("x.cpk")}, 2, "不是普通文件",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start("/bin/sh", QStringList{"-c", c.arguments[0], program} + c.arguments.mid(1));
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), c.exitCode);
        const QString err = QString::fromUtf8(second.readAllStandardError());
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
        if (c.copied) {
            const QString copied = library.filePath("packages/" + QString::fromUtf8(c.copied));
            EXPECT_TRUE(waitFor([&copied] { return QFileInfo::exists(copied); }, 30));
        }
        EXPECT_EQ(first.state(), QProcess::Running);
    }
}

namespace {

// A viewer already running on the library, answering on its own thread
// as its event loop would, with the sentence it refuses every file with.
struct RefusingViewer
{
    QThread thread;
    SingleInstance *instance;

    explicit RefusingViewer(const QString &library)
        : instance(new SingleInstance("kitchenshelf", library))
    {
        instance->checkFile = [](const QString &) { return QStringLiteral("菜谱库正忙，请稍后再试。"); };
        instance->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, instance, &QObject::deleteLater);
        thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(instance, [&] { listening = instance->listen(); }, Qt::BlockingQueuedConnection);
        EXPECT_TRUE(listening);
    }
    ~RefusingViewer()
    {
        thread.quit();
        thread.wait();
    }
};

} // namespace

// The second start ends with what the running viewer answered: 0 when it
// takes the file, 1 with its sentence on standard error when it refuses.
TEST(ViewerLaunch, ASecondStartEndsWithTheRunningViewersAnswer)
{
    QTemporaryDir library, downloads;
    writePackage(downloads.filePath("tang.cpk"), packageHeader("汤"), packageRecipes({{"老火汤", "", "", ""}}));
    RefusingViewer running(library.path());

    const struct {
        const char *what;
        QByteArray file; // none: only come to the front
        int exitCode;
    } cases[] = {
        {"a file it refuses", QFile::encodeName(downloads.filePath("tang.cpk")), 1},
        {"no file", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray program = "kitchenshelf";
        QByteArray file = c.file;
        char *argv[] = {program.data(), file.data(), nullptr};
        int argc = c.file.isEmpty() ? 1 : 2;
        ViewerLaunch launch;
        ASSERT_EQ(launch.readCommandLine(argc, argv), std::nullopt);
        EXPECT_EQ(launch.handedOver(library.path()), std::optional<int>(c.exitCode));
    }
}

// A viewer that goes over to another library answers later starts on that
// one, and no longer on the one it left.
TEST(ViewerLaunch, AViewerThatChangesLibraryAnswersForTheNewOne)
{
    QTemporaryDir library;
    const QString server = QStringLiteral("host=/run/pg dbname=kitchen user=mama");
    const auto answers = [&library](const QString &serverSetting) {
        return SingleInstance("kitchenshelf", library.path(), ServerLibrary::identity(serverSetting)).isTaken(500);
    };
    ViewerLaunch launch;
    ASSERT_FALSE(launch.handedOver(library.path()));
    EXPECT_TRUE(answers(QString()));

    launch.libraryChanged(library.path(), server);
    EXPECT_TRUE(answers(server));
    EXPECT_TRUE(answers(QStringLiteral("user=mama host=/run/pg dbname=kitchen")));
    EXPECT_FALSE(answers(QString()));

    launch.libraryChanged(library.path(), QString());
    EXPECT_TRUE(answers(QString()));
    EXPECT_FALSE(answers(server));
}

// The real program on a library on a server: a second start on that
// library, its setting spelled another way, hands its package over; a
// start on the local library or on another server library runs by itself.
TEST(ViewerLaunch, ASecondStartOnTheSameServerLibraryHandsOverAndOthersRunApart)
{
    QTemporaryDir library, downloads;
    ASSERT_NO_FATAL_FAILURE(copyShippedFolders(library.path()));
    writePackage(downloads.filePath("tang.cpk"), packageHeader("汤"), packageRecipes({{"老火汤", "", "", ""}}));
    ServerDatabase shared, other;
    const TestServer &server = TestServer::running();
    const QString setting = shared.connection();
    const QString respelled = QStringLiteral("dbname=%1  user=kitchen port=%2 host=%3")
                                  .arg(shared.name())
                                  .arg(server.port)
                                  .arg(server.folder);

    const QProcessEnvironment env = viewerEnvironment(library.path());
    const QString program = QStringLiteral(KS_PROGRAM_DIR "/kitchenshelf");
    QList<QProcess *> running;
    const auto start = [&](const QStringList &arguments) {
        auto *process = new QProcess;
        process->setProcessEnvironment(env);
        process->start(program, arguments);
        running << process;
        return process;
    };
    const auto cleanup = qScopeGuard([&running] {
        for (QProcess *process : running) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
    });
    // Ready once it answers on the socket of its library.
    const auto answers = [&library](const QString &serverSetting) {
        SingleInstance probe("kitchenshelf", library.path(), ServerLibrary::identity(serverSetting));
        return waitFor([&probe] { return probe.handOver(QString(), 500); }, 120);
    };

    QProcess *first = start({"--library", setting});
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(answers(setting));

    QProcess *second = start({"--library", respelled, downloads.filePath("tang.cpk")});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    const QString copied = library.filePath("packages/tang.cpk");
    EXPECT_TRUE(waitFor([&copied] { return QFileInfo::exists(copied); }, 30));

    // The local library of the same folder and another server library are
    // other libraries: each start runs and answers for its own.
    QProcess *local = start({});
    ASSERT_TRUE(local->waitForStarted());
    EXPECT_TRUE(answers(QString()));
    QProcess *elsewhere = start({"--library", other.connection()});
    ASSERT_TRUE(elsewhere->waitForStarted());
    EXPECT_TRUE(answers(other.connection()));
    for (QProcess *process : {first, local, elsewhere})
        EXPECT_EQ(process->state(), QProcess::Running);
}
