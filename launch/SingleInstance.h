#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per library: the first start listens on a local
// socket named after the library's folder; a later start on the same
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
    // programs apart.
    SingleInstance(const QString &program, const QString &libraryDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for `libraryDir`: the same for every spelling of the
    // same folder.
    static QString serverName(const QString &program, const QString &libraryDir);

    // Hands `file` (empty: only raise the window) to a running program.
    // True when one took it; the caller then ends.
    bool handOver(const QString &file, int timeoutMs = 3000);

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
