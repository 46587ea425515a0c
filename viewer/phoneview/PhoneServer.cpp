/*
 * Accepts TCP connections on home-network addresses, reads one HTTP request at a time from each
 * through an HttpRequestReader, paces each peer with a refilling bucket of requests, checks the
 * token at the head of the path and passes the rest to PhonePages, then writes the answer back.
 * m_connections maps each socket to its Connection, m_phones counts open connections per peer and
 * m_buckets holds each peer's pacing state; drop() takes a connection out of the first two. Until
 * start() succeeds the token is empty, so answer() gives not-found for everything; stop() and
 * newToken() end every open connection.
 */
#include "PhoneServer.h"

#include "HomeNetwork.h"
#include "HttpRequestReader.h"
#include "PhonePages.h"
#include "PhoneToken.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct PhoneServer::Connection
{
    QTcpSocket *socket = nullptr;
    QHostAddress peer;
    HttpRequestReader reader;
    // Single-shot; started when the connection opens and again after each kept-alive answer, and
    // it drops the connection when it fires. It is also the context of a delayed serve, so that
    // timer dies with the Connection.
    QTimer idle;
    // A request is held back for the phone's rate; nothing is read meanwhile.
    bool waiting = false;
    // Closed and forgotten by the server; the object itself goes with its
    // socket, so that no call still on the stack finds it deleted.
    bool dropped = false;
};

namespace {

// What the socket holds at most beyond one request: a phone cannot make
// the server keep more than this of what it sends.
constexpr qsizetype ReadLimit = HttpRequestReader::MaxHeadBytes + HttpRequestReader::MaxBodyBytes;
// Answers not yet taken by a phone; past this, its next request waits.
constexpr qint64 WriteBacklog = 256 * 1024;

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// A dual-stack listener can report an IPv4 phone as an IPv4-mapped IPv6 address; turning it back
// into plain IPv4 gives the phone a single key in m_phones and m_buckets and lets isHomeAddress
// judge it as IPv4. Pure IPv6 peers pass unchanged.
QHostAddress plainPeer(const QHostAddress &peer)
{
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : peer;
}

} // namespace

PhoneServer::PhoneServer(PhonePages &pages, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
{
}

PhoneServer::~PhoneServer()
{
    stop();
}

bool PhoneServer::start(quint16 port, const QList<QHostAddress> &addresses)
{
    stop();
    m_failure = Failure::None;
    if (!m_libraryKey.isEmpty()) {
        // One lock per library: the first viewer on it serves, a second one
        // serves nothing of its own.
        const QByteArray key = QCryptographicHash::hash(m_libraryKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
        m_claim = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("kitchenshelf-phone-%1.lock")
                                                                         .arg(QString::fromLatin1(key))));
        m_claim->setStaleLockTime(0);
        if (!m_claim->tryLock(0)) {
            m_claim.reset();
            m_failure = Failure::OtherViewerServes;
            return false;
        }
    }

    const QList<QHostAddress> wanted = addresses.isEmpty() ? HomeNetwork::ownHomeAddresses() : addresses;
    // With port 0 the first address that listens fixes the port for the rest; if that port is in
    // use on a later address, every listener is closed and the round tried again, at most 8 times.
    // Example: the first address gets 50123, the second reports it in use, so both are let go and
    // a new port is asked for.
    for (int attempt = 0; attempt < 8 && m_servers.isEmpty(); ++attempt) {
        quint16 chosen = port;
        bool taken = false;
        for (const QHostAddress &address : wanted) {
            if (!HomeNetwork::isHomeAddress(address))
                continue;
            auto *server = new QTcpServer(this);
            server->setMaxPendingConnections(m_limits.connections);
            if (!server->listen(address, chosen)) {
                // Counted as taken only for an address-in-use error on a fixed port, either the
                // caller's or the one the first address got.
                taken = chosen != 0 && server->serverError() == QAbstractSocket::AddressInUseError;
                delete server;
                if (taken)
                    break;
                continue; // that address cannot be used now (an interface going away)
            }
            chosen = server->serverPort();
            connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
            m_servers << server;
        }
        if (taken && port == 0) {
            // The port the first address got is in use on another one.
            qDeleteAll(m_servers);
            m_servers.clear();
            continue;
        }
        m_port = chosen;
        break;
    }
    // Nothing listens: the library lock is released so another viewer may serve it.
    if (m_servers.isEmpty()) {
        m_claim.reset();
        m_failure = Failure::CannotListen;
        return false;
    }
    m_token = PhoneToken::make();
    emit runningChanged(true);
    return true;
}

void PhoneServer::stop()
{
    // Read before teardown so runningChanged(false) is emitted only when something was listening;
    // the stop() inside start() stays silent.
    const bool wasRunning = isRunning();
    for (QTcpServer *server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
    dropAll();
    m_buckets.clear();
    m_token.clear();
    m_port = 0;
    m_claim.reset();
    if (wasRunning)
        emit runningChanged(false);
}

QList<QHostAddress> PhoneServer::listeningAddresses() const
{
    QList<QHostAddress> addresses;
    for (const QTcpServer *server : m_servers)
        addresses << server->serverAddress();
    return addresses;
}

QString PhoneServer::addressOn(const QHostAddress &host) const
{
    QString name = host.toString();
    // IPv6 literals go in brackets, with the zone separator escaped as %25 so the URL stays valid:
    // fe80::1%wlan0 becomes [fe80::1%25wlan0].
    if (host.protocol() == QAbstractSocket::IPv6Protocol)
        name = QLatin1Char('[') + name.replace(QLatin1Char('%'), QLatin1String("%25")) + QLatin1Char(']');
    return QStringLiteral("http://%1:%2/%3/").arg(name).arg(m_port).arg(QString::fromLatin1(m_token));
}

void PhoneServer::newToken()
{
    if (!isRunning())
        return;
    // Open connections are closed so no phone keeps a connection opened under the old address;
    // pacing buckets are kept.
    dropAll();
    m_token = PhoneToken::make();
}

QList<PhoneServer::Phone> PhoneServer::phones() const
{
    return m_phones.values();
}

void PhoneServer::accept(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QHostAddress peer = plainPeer(socket->peerAddress());
        const int fromPeer = m_phones.value(peer).connections;
        if (!HomeNetwork::isHomeAddress(peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // fromPeer counts only this peer's connections already open; with the default perAddress
        // of 8, a ninth at once gets the 503.
        if (m_connections.size() >= m_limits.connections || fromPeer >= m_limits.perAddress) {
            // Told plainly, then closed: a browser shows an error rather
            // than waiting.
            socket->write(HttpAnswer::withStatus(503).toBytes(false));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
            continue;
        }

        auto *connection = new Connection;
        connection->socket = socket;
        connection->peer = peer;
        // With the read buffer capped, Qt stops taking bytes from the system once ReadLimit is
        // buffered, so a fast sender is held back by TCP instead of filling memory.
        socket->setReadBufferSize(ReadLimit);
        // Each answer goes out in one write; waiting to fill a packet only
        // adds the peer's delayed acknowledgement to every page.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.insert(socket, connection);
        Phone &phone = m_phones[peer];
        phone.address = peer;
        ++phone.connections;

        connection->idle.setSingleShot(true);
        connection->idle.setInterval(m_limits.idleMs);
        connect(&connection->idle, &QTimer::timeout, this, [this, connection] { drop(connection); });
        // Connected without a receiver, so drop()'s socket->disconnect(this) leaves it in place
        // and the Connection is deleted when the socket finally is.
        connect(socket, &QObject::destroyed, [connection] { delete connection; });
        connection->idle.start();
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readFrom(connection); });
        // readFrom() stops while unsent output reaches WriteBacklog; once the phone has taken
        // enough, reading and serving resume here.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] {
            if (connection->socket->bytesToWrite() < WriteBacklog)
                readFrom(connection);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { drop(connection); });
        emit phonesChanged();
    }
}

void PhoneServer::readFrom(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    while (!connection->dropped && !connection->waiting && socket->state() == QAbstractSocket::ConnectedState
           && socket->bytesToWrite() < WriteBacklog) {
        // Keeps the reader at most ReadLimit + 1 bytes: with 100 bytes buffered it takes up to
        // ReadLimit - 99 more. When it is full nothing is read and the reader's state alone
        // decides.
        const qsizetype room = ReadLimit + 1 - connection->reader.buffered();
        if (room > 0 && socket->bytesAvailable() > 0)
            connection->reader.feed(socket->read(room));

        switch (connection->reader.state()) {
        case HttpRequestReader::State::NeedMore:
            return;
        case HttpRequestReader::State::Refused:
            send(connection, HttpAnswer::withStatus(connection->reader.refusal()), false);
            return;
        case HttpRequestReader::State::Ready:
            break;
        }
        const qint64 delay = delayFor(connection->peer);
        if (delay < 0) {
            send(connection, HttpAnswer::withStatus(503), false);
            return;
        }
        if (delay > 0) {
            // waiting blocks reading until the timer fires; with the idle timer as context the
            // callback never runs once the Connection is gone, and after serving it resumes
            // reading for any further buffered request.
            connection->waiting = true;
            QTimer::singleShot(int(delay), &connection->idle, [this, connection] {
                connection->waiting = false;
                serve(connection);
                readFrom(connection);
            });
            return;
        }
        serve(connection);
    }
}

void PhoneServer::serve(Connection *connection)
{
    // A delayed serve can fire after drop() but before the socket is deleted.
    if (connection->dropped)
        return;
    const HttpRequest request = connection->reader.takeRequest();
    Phone &phone = m_phones[connection->peer];
    phone.lastRequest = QDateTime::currentDateTime();
    send(connection, answer(request), request.keepAlive, request.method == "HEAD");
}

HttpAnswer PhoneServer::answer(const HttpRequest &request)
{
    // The origin form only ("/token/..."): an absolute address, "*" or a
    // path without the token finds nothing.
    const QByteArray &target = request.target;
    if (m_token.isEmpty() || !target.startsWith('/'))
        return HttpAnswer::notFound();
    const qsizetype queryStart = target.indexOf('?');
    const QByteArray path = queryStart < 0 ? target : target.left(queryStart);
    const QByteArray query = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
    // Example: target /abc/recipe/5?x=1 gives path /abc/recipe/5 and query x=1; the token is abc
    // and PhonePages gets /recipe/5. A bare /abc has no second slash, so the token runs to the end
    // and the page path is empty.
    qsizetype tokenEnd = path.indexOf('/', 1);
    if (tokenEnd < 0)
        tokenEnd = path.size();
    if (!PhoneToken::matches(QByteArrayView(path).sliced(1, tokenEnd - 1), m_token))
        return HttpAnswer::notFound();
    return m_pages.answer(request.method, '/' + m_token, path.mid(tokenEnd), query, request.body);
}

void PhoneServer::send(Connection *connection, const HttpAnswer &answer, bool keepAlive, bool headOnly)
{
    QTcpSocket *socket = connection->socket;
    socket->write(answer.toBytes(keepAlive, headOnly));
    if (!keepAlive) {
        connection->waiting = true; // nothing more is read from it
        // disconnectFromHost() closes only after the pending answer is written; the disconnected
        // signal then drops the connection.
        socket->disconnectFromHost();
        return;
    }
    connection->idle.start();
}

qint64 PhoneServer::delayFor(const QHostAddress &peer)
{
    // A bucket of one second's requests per phone, filled again as time
    // passes; a request that finds it empty waits for its turn.
    const double rate = m_limits.requestsPerSecond;
    // Example with the default 50 per second: a new phone starts with 50 tokens; its 51st request
    // in the same instant leaves -1, so it waits 1 * 1000 / 50 + 1 = 21 ms. Held requests keep
    // their negative count, so each further one waits longer, until the wait would pass
    // longestDelayMs.
    const qint64 now = monotonicMs();
    auto found = m_buckets.find(peer);
    if (found == m_buckets.end()) {
        if (m_buckets.size() > 4 * m_limits.connections) {
            // Forget the phones whose buckets are full again.
            for (auto it = m_buckets.begin(); it != m_buckets.end();) {
                if (it->tokens + (now - it->lastMs) * rate / 1000 >= rate)
                    it = m_buckets.erase(it);
                else
                    ++it;
            }
        }
        found = m_buckets.insert(peer, Bucket{rate, now});
    }
    Bucket &bucket = *found;
    // Refill is capped at one second's worth, so a phone quiet for long cannot save up a burst
    // larger than rate.
    bucket.tokens = qMin(rate, bucket.tokens + (now - bucket.lastMs) * rate / 1000);
    bucket.lastMs = now;
    bucket.tokens -= 1;
    if (bucket.tokens >= 0)
        return 0;
    const qint64 wait = qint64(-bucket.tokens * 1000 / rate) + 1;
    if (wait > m_limits.longestDelayMs) {
        bucket.tokens += 1; // not served, so not counted
        return -1;
    }
    return wait;
}

void PhoneServer::drop(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    // remove() failing means the connection was already dropped, so a second call from
    // disconnected or the idle timer does nothing.
    if (!m_connections.remove(socket))
        return;
    auto phone = m_phones.find(connection->peer);
    if (phone != m_phones.end() && --phone->connections <= 0)
        m_phones.erase(phone);
    connection->dropped = true;
    connection->idle.stop();
    // Cutting this server's signals first keeps abort() from re-entering drop() or readFrom().
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit phonesChanged();
}

void PhoneServer::dropAll()
{
    const QList<Connection *> all = m_connections.values();
    for (Connection *connection : all)
        drop(connection);
}
