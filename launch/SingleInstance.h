#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// One running program per library: the first start listens on a local
// socket named after the library (its folder, or for a library that is no
// file there, the name that tells it apart); a later start on the same
// library hands its request (a file to open, or just "come to the front")
// to the first and ends.
//
// The socket lies in a folder only the user can enter: $XDG_RUNTIME_DIR
// when it is the user's own and closed to others, else a folder of the
// user's own in the temporary folder; with neither there is no hand-over
// and each start runs by itself. Both sides check that the other end runs
// as the same user before they trust it. A socket left behind by a
// program that crashed answers no connection; it is removed and the new
// start listens in its place.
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

    // The socket's path for `libraryDir` (the same for every spelling of
    // the same folder), or for `libraryName` when one is given; empty when
    // the user has no private folder for it.
    static QString serverName(const QString &program, const QString &libraryDir, const QString &libraryName = {});
    // The private folder the sockets lie in; empty when there is none.
    static QString socketFolder();
    // Whether the other end of the connected local socket `fd` runs as
    // this program's user.
    static bool peerIsThisUser(int fd);

    // Hands `file` (empty: only raise the window) to a running program.
    // True when one took the request and answered; `refusal` then holds
    // what it said against the file (empty: it opens it). False when
    // nobody answered as this user in time; the caller runs by itself.
    bool handOver(const QString &file, int timeoutMs = 3000, QString *refusal = nullptr);

    // Whether a running program listens on the name; nothing is asked of
    // it.
    bool isTaken(int timeoutMs = 1000) const;

    // Starts listening, replacing a stale socket. False when it cannot
    // (the caller runs on, alone, without hand-over).
    bool listen();

    // Checks a handed-over file before it is taken: empty when it can be
    // opened, else the one sentence the later start reports. Unset, every
    // file is taken.
    std::function<QString(const QString &file)> checkFile;

    QString name() const { return m_name; }

signals:
    // A later start asked to open `file`, or (empty) only to be seen.
    void requested(const QString &file);

private:
    void serve(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
