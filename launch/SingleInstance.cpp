#include "SingleInstance.h"

#include "nativepath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One request per connection: the mark, then the file's path as the
// system holds it (any byte, a line feed included), its length first;
// length 0 asks only to raise the window. The answer is the running
// program's refusal in UTF-8, its length first; length 0 takes the file.
const QByteArray RequestMark = QByteArrayLiteral("KSH1");
constexpr qsizetype LengthSize = 4;
constexpr quint32 MaxRequest = 64 * 1024;
constexpr quint32 MaxAnswer = 64 * 1024;

QByteArray withLength(const QByteArray &bytes)
{
    QByteArray framed(LengthSize, Qt::Uninitialized);
    qToBigEndian(quint32(bytes.size()), framed.data());
    return framed + bytes;
}

quint32 lengthAt(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// A folder the user owns and nobody else may enter or list.
bool isPrivateFolder(const QByteArray &path, bool followLink)
{
    struct stat status;
    const int result = followLink ? ::stat(path.constData(), &status) : ::lstat(path.constData(), &status);
    return result == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString &program, const QString &libraryDir, const QString &libraryName,
                               QObject *parent)
    : QObject(parent)
    , m_name(serverName(program, libraryDir, libraryName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime, true))
        return NativePath::decode(runtime);
    // Made by the first start, closed to others; a folder of that name that
    // another user made first, or one that is open to others, is not used.
    const QByteArray fallback =
        QFile::encodeName(QDir::tempPath()) + "/kitchenshelf-" + QByteArray::number(::getuid());
    ::mkdir(fallback.constData(), 0700);
    if (isPrivateFolder(fallback, false))
        return NativePath::decode(fallback);
    return {};
}

QString SingleInstance::serverName(const QString &program, const QString &libraryDir, const QString &libraryName)
{
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return {};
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
    return QStringLiteral("%1/%2-%3").arg(folder, program, QString::fromLatin1(hash));
}

bool SingleInstance::peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
        && peer.uid == ::getuid();
}

bool SingleInstance::handOver(const QString &file, int timeoutMs, QString *refusal)
{
    if (m_name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Whoever listens there is told nothing unless it runs as this user.
    if (!peerIsThisUser(int(socket.socketDescriptor())))
        return false;
    socket.write(RequestMark + withLength(file.isEmpty() ? QByteArray() : NativePath::encode(file)));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // A running program that hangs must not swallow the file: without the
    // answer this start goes on by itself.
    QByteArray answer;
    while (answer.size() < LengthSize || answer.size() < LengthSize + qsizetype(lengthAt(answer, 0))) {
        if (answer.size() >= LengthSize && lengthAt(answer, 0) > MaxAnswer)
            return false;
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    if (refusal)
        *refusal = QString::fromUtf8(answer.mid(LengthSize, lengthAt(answer, 0)));
    return true;
}

bool SingleInstance::isTaken(int timeoutMs) const
{
    if (m_name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    const bool taken = socket.waitForConnected(timeoutMs) && peerIsThisUser(int(socket.socketDescriptor()));
    // Gone without a request: the program there reads nothing.
    socket.abort();
    return taken;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (m_name.isEmpty())
        return false;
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
            if (!peerIsThisUser(int(socket->socketDescriptor()))) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
    return true;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    const qsizetype header = RequestMark.size() + LengthSize;
    if (socket->bytesAvailable() < header)
        return;
    const QByteArray start = socket->peek(header);
    const quint32 length = lengthAt(start, RequestMark.size());
    if (!start.startsWith(RequestMark) || length > MaxRequest) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < header + qsizetype(length))
        return;
    const QByteArray request = socket->read(header + length);
    const QString file = length == 0 ? QString() : NativePath::decode(QByteArrayView(request).sliced(header));
    const QString refusal = file.isEmpty() || !checkFile ? QString() : checkFile(file);
    socket->write(withLength(refusal.toUtf8().left(MaxAnswer)));
    socket->flush();
    socket->disconnectFromServer();
    // Opening may show a modal window; the later start has its answer by
    // then and may end. A refused file goes on too: the window says why,
    // for a start from the file manager has no terminal.
    QMetaObject::invokeMethod(this, [this, file] { emit requested(file); }, Qt::QueuedConnection);
}
