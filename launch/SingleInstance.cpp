#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// One request per connection: "open <path>" or "raise", ending in a line
// feed, in UTF-8. The running program answers "ok" once it has taken it.
const QByteArray OpenVerb = QByteArrayLiteral("open ");
const QByteArray RaiseVerb = QByteArrayLiteral("raise");
const QByteArray Answer = QByteArrayLiteral("ok\n");
constexpr qsizetype MaxRequest = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString &program, const QString &libraryDir, const QString &libraryName,
                               QObject *parent)
    : QObject(parent)
    , m_name(serverName(program, libraryDir, libraryName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &program, const QString &libraryDir, const QString &libraryName)
{
    QString library;
    if (!libraryName.isEmpty()) {
        // Told apart from every folder: a path never starts so.
        library = QStringLiteral("library:") + libraryName;
    } else {
        library = QFileInfo(libraryDir).canonicalFilePath();
        if (library.isEmpty())
            library = QDir::cleanPath(QFileInfo(libraryDir).absoluteFilePath());
    }
    const QByteArray hash =
        QCryptographicHash::hash(library.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // The user id keeps two users of one shared library apart.
    return QStringLiteral("%1-%2-%3").arg(program).arg(getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::handOver(const QString &file, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray request = (file.isEmpty() ? RaiseVerb : OpenVerb + file.toUtf8()) + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // A running program that hangs must not swallow the file: without the
    // answer this start goes on by itself.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine() == Answer;
}

bool SingleInstance::isTaken(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    const bool taken = socket.waitForConnected(timeoutMs);
    // Gone without a request: the program there reads nothing.
    socket.abort();
    return taken;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // Nobody answered on the name (handOver failed before): whatever
        // is there was left behind by a program that ended abruptly.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > MaxRequest)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine().chopped(1);
                QString file;
                if (line.startsWith(OpenVerb))
                    file = QString::fromUtf8(line.mid(OpenVerb.size()));
                else if (line != RaiseVerb) {
                    socket->abort();
                    return;
                }
                socket->write(Answer);
                socket->flush();
                socket->disconnectFromServer();
                // Opening may show a modal window; the later start has its
                // answer by then and may end.
                QMetaObject::invokeMethod(this, [this, file] { emit requested(file); }, Qt::QueuedConnection);
            });
        }
    });
    return true;
}
