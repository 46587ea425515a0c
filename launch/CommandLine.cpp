/*
 * Reads a program's command line before any application object exists and turns it into a Request.
 * parse() answers --help and --version itself on standard output, refuses bad input with exit code
 * 2 and a Chinese sentence, and otherwise returns the checked absolute package path, the hidden
 * quit-after-start flag and the --library value. refuse() then reports that sentence on standard
 * error and, when a screen exists, in a message box. present() is for later, once the program's
 * own application object exists.
 */
#include "CommandLine.h"

#include "PackageErrorText.h"
#include "QtTexts.h"
#include "nativepath.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>

namespace CommandLine {
namespace {

void writeTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The text goes out as UTF-8 bytes; the flush makes it appear even when the program ends at
    // once or a message box follows.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString helpText(const Program &program)
{
    // The --library lines appear only for a program that takes that option, so the help text never
    // offers one that parse() would refuse.
    const QString library = program.takesLibrary
        ? QStringLiteral("  --library 服务器  这一次使用放在服务器上的共享菜谱库\n"
                         "                  （libpq 连接串或服务名，例如 service=kitchen）\n")
        : QString();
    return QStringLiteral("用法：%1 [选项] [菜谱包文件.cpk]\n"
                          "%2\n"
                          "\n"
                          "选项：\n"
                          "  -h, --help     显示这段说明，然后退出\n"
                          "  -v, --version  显示版本号，然后退出\n"
                          "%3"
                          "\n"
                          "参数：\n"
                          "  菜谱包文件.cpk  要打开的菜谱包\n")
        .arg(program.command, program.summary, library);
}

// A window system to show a message box on.
bool haveScreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // These platforms draw nothing a user could see, so a message box would only stall the
    // program. Any other platform value, or a set DISPLAY or WAYLAND_DISPLAY, counts as a screen.
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !platform.isEmpty() || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

QStringList arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << NativePath::decode(argv[i]);
    return list;
}

Request parse(const QStringList &arguments, const Program &program)
{
    QCommandLineParser parser;
    // The descriptions stay empty because helpText() writes the help by hand instead of the
    // parser.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"));
    quitAfterStart.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, quitAfterStart});
    const QCommandLineOption library(QStringLiteral("library"), QString(), QStringLiteral("server"));
    // Unless added here, --library is an unknown option and the line is refused with code 2.
    if (program.takesLibrary)
        parser.addOption(library);

    Request request;
    const auto refused = [&request](const QString &sentence) {
        request.exitCode = 2;
        request.refusal = sentence;
        return request;
    };
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refused(QStringLiteral("不认识的选项“%1”。请用 --help 查看可用的选项。").arg(unknown.first()));
        // A parse failure with no unknown option, such as --library with no value, gets this
        // general sentence.
        return refused(QStringLiteral("命令行有误。请用 --help 查看用法。"));
    }
    // Help is checked before version, so "--help --version" prints only the help and exits with 0.
    if (parser.isSet(help)) {
        writeTo(stdout, helpText(program));
        request.exitCode = 0;
        return request;
    }
    if (parser.isSet(version)) {
        writeTo(stdout, QStringLiteral("%1 %2\n").arg(program.title, program.version));
        request.exitCode = 0;
        return request;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refused(QStringLiteral("一次只能打开一个菜谱包，命令行上却有 %1 个文件。").arg(files.size()));
    if (files.size() == 1) {
        // A relative name is made absolute against the current folder before packageFileProblem()
        // checks it.
        const QString path = QFileInfo(files.first()).absoluteFilePath();
        const QString problem = packageFileProblem(path);
        if (!problem.isEmpty())
            return refused(problem);
        request.file = path;
    }
    request.quitAfterStart = parser.isSet(quitAfterStart);
    if (program.takesLibrary)
        request.library = parser.value(library).trimmed();
    return request;
}

void refuse(const QString &message, const Program &program, int &argc, char **argv)
{
    writeTo(stderr, message + u'\n');
    // A message box needs its own QApplication, so none is shown once an application object
    // already exists.
    if (!haveScreen() || QCoreApplication::instance())
        return;
    QApplication app(argc, argv);
    InstallChineseQtTexts();
    QMessageBox box(QMessageBox::Critical, program.title, message, QMessageBox::Ok);
    // Plain text keeps a file name in the message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void present(const Program &program)
{
    QCoreApplication::setApplicationName(program.command);
    QCoreApplication::setApplicationVersion(program.version);
    QGuiApplication::setApplicationDisplayName(program.title);
    QGuiApplication::setDesktopFileName(program.command);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(program.command));
}

int readOrRefuse(int &argc, char **argv, const Program &program, Request *request)
{
    *request = parse(arguments(argc, argv), program);
    if (!request->refusal.isEmpty())
        refuse(request->refusal, program, argc, argv);
    // -1 tells the caller to go on starting; 0 or 2 is the code to end with at once.
    return request->exitCode;
}

} // namespace CommandLine
