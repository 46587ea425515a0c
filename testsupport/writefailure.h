#pragma once

// Making a file write fail the way a full disk does, to check that the
// writer says so and that the file it was replacing keeps its bytes.

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>

// Writes the file at `path`; answers whether the writer reported success.
using FileWriter = std::function<bool(const QString &path)>;

enum class WriteTrial {
    FailedKeptOld,   // the writer reported failure and nothing was changed
    ReportedSuccess, // the writer answered success although it could not write
    OldFileChanged,  // failure reported, but the old file lost its bytes
    LeftoverFile,    // failure reported, but a temporary file stayed behind
    Skipped,         // this machine cannot stage the failure (no tmpfs mount)
    Crashed,         // the writer did not return
};

void PrintTo(WriteTrial trial, std::ostream *os);

// Runs `write` in a child process whose files may not grow beyond `limit`
// bytes (SIGXFSZ ignored, so the write fails with EFBIG) after `path` was
// filled with `oldBytes`.
WriteTrial TryWriteOverSizeLimit(const QString &path, const QByteArray &oldBytes, qint64 limit,
                                 const FileWriter &write);

// Runs `write` in a child process on a private tmpfs that holds `fileName`
// with `oldBytes` and is otherwise full. Skipped where tmpfs cannot be
// mounted (not root, no mount namespaces).
WriteTrial TryWriteOnFullDisk(const QString &fileName, const QByteArray &oldBytes,
                              const FileWriter &write);

// Lowers this process's own file size limit while it lives, for writers
// that need the running program (threads, event loop) and so cannot run
// in a forked child. SIGXFSZ is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_oldSoft = -1;
    void (*m_oldHandler)(int) = nullptr;
};
