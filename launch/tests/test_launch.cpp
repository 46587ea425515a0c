// The command line of both programs and the hand-over between two starts
// on one library.
#include "CommandLine.h"
#include "SingleInstance.h"
#include "packdatafile.h"
#include "testfiles.h"

#include <QDir>
#include <QLocalSocket>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

CommandLine::Program viewer()
{
    return {"kitchenshelf", "Vuvu美食菜谱", "0.1", "阅读菜谱。"};
}

QString goodPackage(const QTemporaryDir &dir)
{
    TPackageInfo info;
    info.Version = QStringLiteral("1.1");
    info.Title = QStringLiteral("家常菜");
    RecipeTable recipes(RecipeTable::recipeFields());
    recipes.open();
    recipes.appendRow({QStringLiteral("红烧肉")});
    const QString path = dir.filePath("good.cpk");
    EXPECT_TRUE(WritePackageFile(info, path, recipes, info.Version));
    return path;
}

} // namespace

TEST(CommandLine, TakesOnePackageAndRefusesEverythingElseInChinese)
{
    QTemporaryDir dir;
    const QString good = goodPackage(dir);
    writeFile(dir.filePath("broken.cpk"), "no package here");
    QDir().mkpath(dir.filePath("folder.cpk"));
    const struct {
        const char *name;
        QStringList args;
        int exitCode;
        const char *refusal; // part of the message, empty when accepted
    } cases[] = {
        {"no file", {}, -1, ""},
        {"a package", {good}, -1, ""},
        {"unknown option", {"--frobnicate"}, 2, "不认识的选项“frobnicate”"},
        {"two files", {good, good}, 2, "一次只能打开一个菜谱包"},
        {"missing file", {dir.filePath("gone.cpk")}, 2, "找不到文件"},
        {"a folder", {dir.filePath("folder.cpk")}, 2, "是一个文件夹"},
        {"damaged", {dir.filePath("broken.cpk")}, 2, "broken.cpk"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine::Request r = CommandLine::parse(QStringList{"kitchenshelf"} + c.args, viewer());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.refusal.contains(QString::fromUtf8(c.refusal))) << r.refusal.toStdString();
        EXPECT_EQ(r.refusal.isEmpty(), c.exitCode < 0);
        EXPECT_EQ(r.file, c.exitCode < 0 && !c.args.isEmpty() ? good : QString());
    }
    // A relative path names the same file, made absolute.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(CommandLine::parse({"kitchenshelf", "good.cpk"}, viewer()).file, good);
    QDir::setCurrent(previous);
}

// The viewer's --library names a server for one run; the editor has no
// library to name and refuses it.
TEST(CommandLine, OnlyTheViewerTakesALibrary)
{
    CommandLine::Program shelf = viewer();
    shelf.takesLibrary = true;
    const struct { QStringList args; const char *library; int exitCode; } cases[] = {
        {{"--library", "service=study"}, "service=study", -1},
        {{"--library=host=db dbname=recipes"}, "host=db dbname=recipes", -1},
        {{}, "", -1},
        {{"--library"}, "", 2}, // the value is missing
    };
    for (const auto &c : cases) {
        const CommandLine::Request r = CommandLine::parse(QStringList{"kitchenshelf"} + c.args, shelf);
        EXPECT_EQ(r.library, QString::fromUtf8(c.library)) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(CommandLine::parse({"recipebinder", "--library", "service=study"}, viewer()).exitCode, 2);
}

// Help, version and refusals from the real programs: no window, no
// screen needed, and the right exit code.
TEST(CommandLine, BothProgramsAnswerHelpVersionAndRefuseBadInput)
{
    QTemporaryDir dir;
    const struct {
        const char *program;
        QStringList args;
        int exitCode;
        const char *out; // in standard output
        const char *err; // in standard error
    } cases[] = {
        {"kitchenshelf", {"--help"}, 0, "用法：kitchenshelf [选项] [菜谱包文件.cpk]", ""},
        {"kitchenshelf", {"--version"}, 0, "Vuvu美食菜谱 ", ""},
        {"kitchenshelf", {"-x"}, 2, "", "不认识的选项“x”"},
        {"kitchenshelf", {"nowhere.cpk"}, 2, "", "找不到文件"},
        {"recipebinder", {"-h"}, 0, "用法：recipebinder", ""},
        {"recipebinder", {"-v"}, 0, "Vuvu美食菜谱包编辑器 ", ""},
        {"recipebinder", {"--frobnicate"}, 2, "", "不认识的选项"},
        {"recipebinder", {"."}, 2, "", "是一个文件夹"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Not even the offscreen platform: none of these needs a screen.
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("KITCHENSHELF_HOME", dir.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(KS_PROGRAM_DIR "/") + c.program, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
    }
    // Nothing was seeded or created in the library for any of them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

namespace {

// A first program, answering on its own thread as it would in its event
// loop while the test plays the later start.
struct RunningProgram
{
    QThread thread;
    SingleInstance *instance = nullptr;
    QStringList received;
    QMutex mutex;

    explicit RunningProgram(const QString &library)
    {
        instance = new SingleInstance("kitchenshelf", library);
        instance->moveToThread(&thread);
        QObject::connect(instance, &SingleInstance::requested, instance, [this](const QString &file) {
            QMutexLocker lock(&mutex);
            received << (file.isEmpty() ? QStringLiteral("<raise>") : file);
        });
        QObject::connect(&thread, &QThread::finished, instance, &QObject::deleteLater);
        thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(instance, [&] { listening = instance->listen(); }, Qt::BlockingQueuedConnection);
        EXPECT_TRUE(listening);
    }
    ~RunningProgram()
    {
        thread.quit();
        thread.wait();
    }
    QStringList takeReceived()
    {
        for (int i = 0; i < 200; ++i) {
            {
                QMutexLocker lock(&mutex);
                if (!received.isEmpty())
                    return std::exchange(received, {});
            }
            QThread::msleep(10);
        }
        return {};
    }
};

} // namespace

TEST(SingleInstance, ALaterStartOnTheSameLibraryHandsOverItsRequest)
{
    QTemporaryDir library, other;
    RunningProgram first(library.path());

    // The same folder spelt another way is the same library.
    SingleInstance second("kitchenshelf", library.path() + "/./");
    EXPECT_EQ(second.name(), first.instance->name());
    EXPECT_TRUE(second.handOver("/home/cook/下载/家常菜.cpk"));
    EXPECT_EQ(first.takeReceived(), QStringList{"/home/cook/下载/家常菜.cpk"});
    EXPECT_TRUE(second.handOver(QString()));
    EXPECT_EQ(first.takeReceived(), QStringList{"<raise>"});

    // Another library, or the editor, has a socket of its own.
    SingleInstance elsewhere("kitchenshelf", other.path());
    EXPECT_NE(elsewhere.name(), first.instance->name());
    EXPECT_FALSE(elsewhere.handOver("x.cpk", 500));
    EXPECT_NE(SingleInstance("recipebinder", library.path()).name(), first.instance->name());
}

TEST(SingleInstance, ASocketLeftByACrashedProgramIsReplaced)
{
    QTemporaryDir library;
    SingleInstance start("kitchenshelf", library.path());
    // What a killed program leaves: a socket file nobody listens on.
    const QByteArray socketPath = QFile::encodeName(QDir::tempPath() + u'/' + start.name());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ::unlink(socketPath.constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(socketPath)));

    EXPECT_FALSE(start.handOver("x.cpk", 500));
    EXPECT_TRUE(start.listen());
    // And it answers the next start.
    SingleInstance next("kitchenshelf", library.path());
    QLocalSocket probe;
    probe.connectToServer(next.name());
    EXPECT_TRUE(probe.waitForConnected(1000));
}
