/*
 * Writes a byte array through QSaveFile: it loops until every byte is accepted, then flushes and
 * commits. A failure before commit cancels the write and puts the device's error text in reason.
 */
#include "savefile.h"

#include <QSaveFile>

bool SaveWholeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    const auto fail = [&file, reason] {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // A count of zero ends the loop as a failure, since retrying it would never make progress.
        if (written <= 0)
            return fail();
        done += written;
    }
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
