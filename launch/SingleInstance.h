#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per library: the first start listens on a local
// socket named after the library (its folder, or for a library that is no
// file there, the name that tells it apart); a later start on the same
// library hands its request (a file to open, or just "come to the front")
// to the first and ends.
//
// The socket belongs to the user alone. A socket left behind by a program
// that crashed answers no connection; it is removed and the new start
// listens in its place.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `libraryDir` is the folder the program works in; `program` tells the
    // programs apart. `libraryName`, when given, names a library kept
    // elsewhere (on a server) in place of the folder's: it must be the same
    // for every spelling of that library, and holds no secret.
    SingleInstance(const QString &program, const QString &libraryDir, const QString &libraryName = {},
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for `libraryDir` (the same for every spelling of the
    // same folder), or for `libraryName` when one is given.
    static QString serverName(const QString &program, const QString &libraryDir, const QString &libraryName = {});

    // Hands `file` (empty: only raise the window) to a running program.
    // True when one took it; the caller then ends.
    bool handOver(const QString &file, int timeoutMs = 3000);

    // Whether a running program listens on the name; nothing is asked of
    // it.
    bool isTaken(int timeoutMs = 1000) const;

    // Starts listening, replacing a stale socket. False when it cannot
    // (the caller runs on, alone, without hand-over).
    bool listen();

    QString name() const { return m_name; }

signals:
    // A later start asked to open `file`, or (empty) only to be seen.
    void requested(const QString &file);

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
