#include "QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <utility>

#include <unistd.h>

namespace {

// The user's own LC_ALL while the program starts itself again: "=value",
// or "-" when it was not set.
constexpr const char *SavedLocale = "KITCHENSHELF_USER_LC_ALL";

// Words of Qt's file dialogs that its Chinese translation leaves out.
class MissingQtWords : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const std::pair<const char *, const char *> words[] = {
            {"Folder", "文件夹"}, {"Drive", "驱动器"}, {"File", "文件"}, {"%1 File", "%1 文件"}};
        for (const auto &[english, chinese] : words) {
            if (qstrcmp(sourceText, english) == 0)
                return QString::fromUtf8(chinese);
        }
        return {};
    }
};

} // namespace

QByteArray ownExecutable()
{
    QByteArray path(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // A program file replaced while it runs reads "… (deleted)": the
    // caller starts the old one through /proc.
    if (size <= 0 || size >= path.size())
        return {};
    path.truncate(size);
    return path.endsWith(" (deleted)") ? QByteArray() : path;
}

void PrepareChineseLocale(char **argv)
{
    const bool again = qEnvironmentVariableIsSet(SavedLocale);
    QByteArray saved = qgetenv(SavedLocale);
    if (!again) {
        saved = qEnvironmentVariableIsSet("LC_ALL") ? '=' + qgetenv("LC_ALL") : QByteArray("-");
        qputenv("LC_ALL", "zh_CN.UTF-8");
    }
    // Reads the environment now, unless a library did so before main().
    if (QLocale::system().language() != QLocale::Chinese && !again) {
        qputenv(SavedLocale, saved);
        // The program's own file, not /proc/self/exe: the system names a
        // process after the file it was started from, and ps, pgrep and
        // task managers would show it as "exe". argv[0] goes on as given.
        const QByteArray self = ownExecutable();
        ::execv(self.isEmpty() ? "/proc/self/exe" : self.constData(), argv);
        // Cannot start again: run on in the system's locale.
    }
    qunsetenv(SavedLocale);
    if (saved.startsWith('='))
        qputenv("LC_ALL", saved.mid(1));
    else
        qunsetenv("LC_ALL");
}

void InstallChineseQtTexts()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Translators asked last are installed last: the fallback first.
    QCoreApplication::installTranslator(new MissingQtWords(QCoreApplication::instance()));
    auto *texts = new QTranslator(QCoreApplication::instance());
    if (texts->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(texts);
    else
        delete texts;
}
