/*
 * Stages a failing write for a FileWriter and judges what it left, in a forked child. The old
 * bytes are written to the target first; the child then hits either a lowered file-size limit or a
 * 256 KiB tmpfs filled to the brim, and calls the writer. judge compares the file and the folder
 * listing before and after, and the child's exit code carries the verdict to runChild, which maps
 * it to a WriteTrial. The limit and the mount belong to the child alone, so the test process keeps
 * its own. FileSizeLimit lowers the same limit in-process and restores it when destroyed.
 */
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit codes of the child; anything else is a crash.
enum ChildCode { KeptOld = 0, Succeeded = 1, Changed = 2, Leftover = 3, CannotStage = 4 };

// A missing or unreadable file reads as empty, which judge then takes as changed unless the old
// bytes were empty too.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// flush is part of success, so bytes stuck in Qt's buffer count as a failure to stage.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size()
        && f.flush();
}

// Hidden and system entries are listed too, sorted by name, so a leftover hidden temporary also
// changes the comparison in judge.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The verdict on one staged write, judged inside the child.
int judge(const QString &path, const QByteArray &oldBytes, const FileWriter &write)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList before = entries(folder);
    // A writer that reports success ends the judging at once. Otherwise the old bytes must be
    // intact and no entry may have appeared or vanished; a changed file is reported before a
    // leftover.
    if (write(path))
        return Succeeded;
    if (readAll(path) != oldBytes)
        return Changed;
    if (entries(folder) != before)
        return Leftover;
    return KeptOld;
}

WriteTrial runChild(const std::function<int()> &child)
{
    // Output buffered before the fork would otherwise be copied into the child and could be
    // written twice.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return WriteTrial::Crashed;
    // _exit skips the parent's atexit handlers and static destructors. The verdict travels only as
    // the exit status, which must fit in 0 to 255.
    if (pid == 0)
        _exit(child());
    int status = 0;
    // A child killed by a signal, or a wait that fails, counts as a crash.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return WriteTrial::Crashed;
    switch (WEXITSTATUS(status)) {
    case KeptOld: return WriteTrial::FailedKeptOld;
    case Succeeded: return WriteTrial::ReportedSuccess;
    case Changed: return WriteTrial::OldFileChanged;
    case Leftover: return WriteTrial::LeftoverFile;
    case CannotStage: return WriteTrial::Skipped;
    default: return WriteTrial::Crashed;
    }
}

void limitFileSize(qint64 limit)
{
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of killing the
    // child. Only the soft limit is lowered; the hard limit stays as it was.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &lim);
}

} // namespace

void PrintTo(WriteTrial trial, std::ostream *os)
{
    // Indexed by the trial's value, so these names must follow the order of WriteTrial's values.
    static const char *const names[] = {"failed, old file kept", "reported success",
                                        "failed, but the old file changed",
                                        "failed, but left a file behind", "skipped", "crashed"};
    *os << names[int(trial)];
}

WriteTrial TryWriteOverSizeLimit(const QString &path, const QByteArray &oldBytes, qint64 limit,
                                 const FileWriter &write)
{
    // The old file is written in the parent, before any limit applies; if that fails, the trial is
    // Skipped.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeAll(path, oldBytes))
        return WriteTrial::Skipped;
    // Capturing by reference holds, because the child runs the lambda inside runChild before this
    // function returns.
    return runChild([&] {
        limitFileSize(limit);
        return judge(path, oldBytes, write);
    });
}

WriteTrial TryWriteOnFullDisk(const QString &fileName, const QByteArray &oldBytes,
                              const FileWriter &write)
{
    // The temporary folder serves only as a mount point; the child mounts the tmpfs over it.
    QTemporaryDir mountPoint;
    if (!mountPoint.isValid())
        return WriteTrial::Skipped;
    const QString folder = mountPoint.path();
    return runChild([&] {
        // A mount namespace of its own: the tmpfs vanishes with the child
        // and is never seen by the rest of the machine.
        if (unshare(CLONE_NEWNS) != 0
            || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") != 0)
            return int(CannotStage);
        // The old file goes inside the tmpfs, so the filler below uses up whatever is left of its
        // 256 KiB.
        const QString path = folder + QLatin1Char('/') + fileName;
        if (!writeAll(path, oldBytes))
            return int(CannotStage);
        // Unbuffered 4096-byte writes go on until one comes back short, so the disk is full before
        // the writer starts. The filler stays in the folder and is part of judge's listing from
        // before the write.
        QFile filler(folder + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return int(CannotStage);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return judge(path, oldBytes, write);
    });
}

// Keeps the old soft limit and the old SIGXFSZ handler so the destructor can put both back; the
// hard limit is left unchanged.
FileSizeLimit::FileSizeLimit(qint64 limit)
{
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    m_oldSoft = qint64(lim.rlim_cur);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    lim.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &lim);
}

// Puts back the soft limit read at construction, then the previous SIGXFSZ handler.
FileSizeLimit::~FileSizeLimit()
{
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = rlim_t(m_oldSoft);
    setrlimit(RLIMIT_FSIZE, &lim);
    signal(SIGXFSZ, m_oldHandler);
}
