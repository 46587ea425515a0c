/*
 * Checks that SaveWholeFile and WritePackageFile, when a write fails partway, report failure with
 * a reason, leave the file at the path byte for byte as it was, and put no extra file beside it.
 * Each writer is wrapped as a FileWriter and run by TryWriteOverSizeLimit or TryWriteOnFullDisk in
 * a forked child, whose verdict comes back as a WriteTrial. The full-disk cases skip when no tmpfs
 * can be mounted.
 */
#include "packageerror.h"
#include "packdatafile.h"
#include "packtestdata.h"
#include "savefile.h"
#include "writefailure.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PackTest;

namespace {

const QByteArray OldBytes = QByteArrayLiteral("the file as it was before\r\n");

// A failure counts only when it comes with the system's reason.
FileWriter saveWhole(const QByteArray &bytes)
{
    // Returning true makes the trial read as a success: either the save succeeded or it failed
    // without a reason. A silent failure therefore counts against the code just as a success does.
    return [bytes](const QString &path) {
        QString reason;
        return SaveWholeFile(path, bytes, &reason) || reason.isEmpty();
    };
}

FileWriter writePackage(const QString &version)
{
    // The same rule applies to packages: a failure must carry both an error code other than None
    // and a non-empty detail, or the trial reads as a success.
    return [version](const QString &path) {
        PackageError error;
        return WritePackageFile(sampleInfo(version), path, sampleRecipes(40), version, &error)
            || error.code == PackageErrorCode::None || error.detail.isEmpty();
    };
}

} // namespace

// Below Qt's write buffer the failure shows only at the flush; above it the
// write itself comes back short.
TEST(SaveWholeFile, FileSizeLimitKeepsTheOldFile)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        qint64 limit;
        QByteArray bytes;
    } cases[] = {
        {"fails at the flush", 4096, QByteArray(6000, 'a')},
        {"short write", 64 * 1024, QByteArray(1024 * 1024, 'b')},
        {"limit below the old size", 8, QByteArray(100, 'c')},
    };
    // The first case writes 6000 bytes under a 4096-byte limit and the second 1 MiB under 64 KiB.
    // In the third, the limit of 8 is below even the 27-byte old file. Every case reuses one path,
    // because the old bytes are written again before each trial.
    for (const auto &c : cases) {
        EXPECT_EQ(TryWriteOverSizeLimit(dir.filePath(QStringLiteral("list.txt")), OldBytes, c.limit,
                                        saveWhole(c.bytes)),
                  WriteTrial::FailedKeptOld)
            << c.name;
    }
}

TEST(SaveWholeFile, FullDiskKeepsTheOldFile)
{
    // The relative file name is placed inside the tmpfs that the trial mounts.
    const WriteTrial trial =
        TryWriteOnFullDisk(QStringLiteral("list.txt"), OldBytes, saveWhole(QByteArray(6000, 'a')));
    if (trial == WriteTrial::Skipped)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(trial, WriteTrial::FailedKeptOld);
}

TEST(SaveWholeFile, WritingIntoAFolderThatIsNotThereFails)
{
    QTemporaryDir dir;
    QString reason;
    EXPECT_FALSE(SaveWholeFile(dir.filePath(QStringLiteral("no/such/list.txt")), "x", &reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST(WritePackageFile, FailedWriteKeepsTheOldPackage)
{
    QTemporaryDir dir;
    for (const QString &version : {QStringLiteral("1.0"), QStringLiteral("1.1")}) {
        const QString path = dir.filePath(QStringLiteral("old.cpk"));
        EXPECT_EQ(TryWriteOverSizeLimit(path, OldBytes, 512, writePackage(version)),
                  WriteTrial::FailedKeptOld)
            << version.toStdString();
    }
    const WriteTrial trial =
        TryWriteOnFullDisk(QStringLiteral("old.cpk"), OldBytes, writePackage(QStringLiteral("1.1")));
    // Only the 1.1 writer is tried on a full disk, and a skipped trial here is not reported as a
    // skipped test.
    if (trial != WriteTrial::Skipped) {
        EXPECT_EQ(trial, WriteTrial::FailedKeptOld);
    }
}
