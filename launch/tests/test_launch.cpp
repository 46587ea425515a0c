// The command line of both programs and the hand-over between two starts
// on one library.
#include "CommandLine.h"
#include "DroppedPackages.h"
#include "SingleInstance.h"
#include "nativepath.h"
#include "packdatafile.h"
#include "testfiles.h"

#include <QDir>
#include <QLocalSocket>
#include <QMimeData>
#include <QUrl>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <utility>

#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
// A drag from a file manager carries percent-encoded bytes: names in GBK
// come through as the bytes they are; only package files are taken.
TEST(DroppedPackages, TakesLocalPackageFilesByTheirBytes)
{
    const struct {
        const char *url;
        QByteArray file; // empty: not taken
    } cases[] = {
        {"file:///home/cook/%E5%AE%B6%E5%B8%B8%E8%8F%9C.cpk", "/home/cook/家常菜.cpk"},
        {"file:///home/cook/%BC%D2%B3%A3%B2%CB.cpk", "/home/cook/\xbc\xd2\xb3\xa3\xb2\xcb.cpk"},
        {"file:///home/cook/new%20(1).CPK", "/home/cook/new (1).CPK"},
        {"file:///home/cook/notes.txt", {}},
        {"https://example.org/x.cpk", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        QMimeData data;
        data.setUrls({QUrl(QString::fromLatin1(c.url))});
        const QStringList files = droppedPackages(&data);
        if (c.file.isEmpty()) {
            EXPECT_EQ(files, QStringList());
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(NativePath::encode(files.first()), c.file);
    }
}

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
    QTemporaryDir dir, elsewhere;
    // Opened, a FIFO would keep the program waiting for a writer.
    const QString fifo = elsewhere.filePath("x.cpk");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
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
        {"kitchenshelf", {fifo}, 2, "", "不是普通文件"},
        {"recipebinder", {fifo}, 2, "", "不是普通文件"},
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

// On a system set to another language the programs start themselves again
// with Chinese in place; they keep their own name and argv[0], so ps,
// pgrep -x and killall find them as before.
TEST(CommandLine, StartedAgainInChineseTheProgramsKeepTheirNames)
{
    QTemporaryDir home;
    // The viewer's libraries read the locale before main() and it starts
    // again; the editor's do not, and it goes on in the first start.
    const struct {
        const char *name;
        bool startsAgain;
    } programs[] = {{"kitchenshelf", true}, {"recipebinder", false}};
    for (const auto &[name, startsAgain] : programs) {
        SCOPED_TRACE(name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KITCHENSHELF_HOME", home.path());
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("LANG", "C.UTF-8");
        p.setProcessEnvironment(env);
        const QString program = QStringLiteral(KS_PROGRAM_DIR "/") + name;
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted());
        const QString proc = QStringLiteral("/proc/%1/").arg(p.processId());
        const auto read = [&proc](const char *file) {
            QFile f(proc + file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The second start carries the user's own setting in its environment.
        bool again = false;
        for (int i = 0; i < (startsAgain ? 400 : 40) && !again; ++i) {
            again = read("environ").contains("KITCHENSHELF_USER_LC_ALL=");
            if (!again)
                QThread::msleep(25);
        }
        EXPECT_EQ(again, startsAgain);
        EXPECT_EQ(read("comm"), QByteArray(name) + '\n');
        EXPECT_EQ(read("cmdline").split('\0').value(0), QFile::encodeName(program));
        p.kill();
        p.waitForFinished();
    }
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
    first.instance->checkFile = [](const QString &file) {
        return file.endsWith(".cpk") ? QString() : QStringLiteral("“%1”不是菜谱包。").arg(file);
    };

    // The same folder spelt another way is the same library.
    SingleInstance second("kitchenshelf", library.path() + "/./");
    EXPECT_EQ(second.name(), first.instance->name());
    // Any byte a path can hold arrives as it was sent: a line feed, a
    // name in GBK (家常菜), spaces.
    const QString names[] = {
        "/home/cook/下载/家常菜.cpk",
        "/home/cook/下载/广东\n点心.cpk",
        NativePath::decode("/home/cook/\xbc\xd2\xb3\xa3\xb2\xcb.cpk"),
        "/home/cook/新 菜谱 (1).cpk",
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QString refusal = "unset";
        EXPECT_TRUE(second.handOver(name, 3000, &refusal));
        EXPECT_EQ(refusal, QString());
        EXPECT_EQ(first.takeReceived(), QStringList{name});
    }
    EXPECT_TRUE(second.handOver(QString()));
    EXPECT_EQ(first.takeReceived(), QStringList{"<raise>"});
    // What the running program says against a file comes back to the start.
    QString refusal;
    EXPECT_TRUE(second.handOver("/home/cook/notes.txt", 3000, &refusal));
    EXPECT_EQ(refusal, QStringLiteral("“/home/cook/notes.txt”不是菜谱包。"));

    // Another library, or the editor, has a socket of its own.
    SingleInstance elsewhere("kitchenshelf", other.path());
    EXPECT_NE(elsewhere.name(), first.instance->name());
    EXPECT_FALSE(elsewhere.handOver("x.cpk", 500));
    EXPECT_NE(SingleInstance("recipebinder", library.path()).name(), first.instance->name());
}

namespace {

// Sets an environment variable (unset: nullptr) for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray *value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was;
    QByteArray m_old;
};

} // namespace

// The socket lies where only the user may enter: the runtime folder when
// it is the user's own and closed, else a folder of the user's own in the
// temporary folder; a folder someone else made or left open is not used.
TEST(SingleInstance, TheSocketLiesInAFolderOnlyTheUserCanEnter)
{
    const QByteArray fallback = "/kitchenshelf-" + QByteArray::number(::getuid());
    const struct {
        const char *name;
        bool runtimeSet;
        mode_t runtimeMode;
        // What the temporary folder holds at the fallback's name first:
        // 0 nothing, else a folder of this mode; `foreign` another owner's.
        mode_t fallbackMode;
        bool foreign;
        const char *folder; // "runtime", "fallback" or "" (none)
    } cases[] = {
        {"the user's runtime folder", true, 0700, 0, false, "runtime"},
        {"a runtime folder open to others", true, 0755, 0, false, "fallback"},
        {"no runtime folder", false, 0, 0, false, "fallback"},
        {"a fallback left open to others", false, 0, 0777, false, ""},
        {"a fallback another user made first", false, 0, 0700, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir runtime, temp;
        ::chmod(QFile::encodeName(runtime.path()).constData(), c.runtimeMode);
        const QByteArray runtimePath = QFile::encodeName(runtime.path());
        const QByteArray tempPath = QFile::encodeName(temp.path());
        const QByteArray fallbackPath = tempPath + fallback;
        if (c.fallbackMode) {
            ASSERT_EQ(::mkdir(fallbackPath.constData(), c.fallbackMode), 0);
            ::chmod(fallbackPath.constData(), c.fallbackMode);
            if (c.foreign && ::chown(fallbackPath.constData(), ::getuid() + 1, ::getgid()) != 0)
                GTEST_SKIP() << "cannot give a folder to another user here";
        }
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", c.runtimeSet ? &runtimePath : nullptr);
        ScopedEnv tempEnv("TMPDIR", &tempPath);

        const QString expected = qstrcmp(c.folder, "runtime") == 0 ? runtime.path()
            : qstrcmp(c.folder, "fallback") == 0                    ? QString::fromLocal8Bit(fallbackPath)
                                                                    : QString();
        EXPECT_EQ(SingleInstance::socketFolder(), expected);
        SingleInstance start("kitchenshelf", "/home/cook/library");
        EXPECT_EQ(start.name().isEmpty(), expected.isEmpty());
        EXPECT_EQ(start.listen(), !expected.isEmpty());
        if (expected.isEmpty())
            continue;
        EXPECT_TRUE(start.name().startsWith(expected + u'/')) << start.name().toStdString();
        struct stat folder;
        ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }
}

// Whoever listens on the name must run as the user before a path is sent
// to it, and a peer of another user is not served: both ends check the
// other's user id, whatever the folder's and the socket's modes.
TEST(SingleInstance, APeerOfAnotherUserIsNeitherToldNorServed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    QTemporaryDir runtime, library;
    const QByteArray runtimePath = QFile::encodeName(runtime.path());
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", &runtimePath);
    constexpr uid_t Other = 65534;

    // A listener that became another user after binding the name first.
    SingleInstance start("kitchenshelf", library.path());
    const QByteArray path = QFile::encodeName(start.name());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::setresuid(Other, Other, Other) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(1);
        // Anything sent to it goes back to the test through the pipe.
        const int peer = ::accept(fd, nullptr, nullptr);
        char byte = 0;
        const bool told = peer >= 0 && ::read(peer, &byte, 1) == 1;
        if (told && ::write(ready[1], "!", 1) != 1)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(ready[1]);
    char mark = 0;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    EXPECT_FALSE(start.handOver("/home/cook/家常菜.cpk", 1000));
    EXPECT_FALSE(start.isTaken(1000));
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(::read(ready[0], &mark, 1), 0); // it read nothing
    ::close(ready[0]);

    // A program listening as the user, its folder and socket opened to all
    // (as they never are): a client of another user gets no answer.
    ::unlink(path.constData());
    RunningProgram first(library.path());
    ::chmod(runtimePath.constData(), 0755);
    ::chmod(path.constData(), 0777);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        if (::setresuid(Other, Other, Other) != 0)
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(2);
        const char request[] = "KSH1\0\0\0\0"; // "raise"
        if (::write(fd, request, 8) != 8)
            ::_exit(0); // refused at once: no answer either
        char byte = 0;
        ::_exit(::read(fd, &byte, 1) == 1 ? 3 : 0);
    }
    int status = 0;
    ::waitpid(client, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0); // connected, and had no answer
    QThread::msleep(200);
    EXPECT_EQ(first.takeReceived(), QStringList());
}

TEST(SingleInstance, ASocketLeftByACrashedProgramIsReplaced)
{
    QTemporaryDir library;
    SingleInstance start("kitchenshelf", library.path());
    // What a killed program leaves: a socket file nobody listens on.
    const QByteArray socketPath = QFile::encodeName(start.name());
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
