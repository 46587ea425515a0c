#pragma once

// Serves the phone pages over HTTP on this machine's home network
// addresses. Small and bounded by construction: every address carries the
// token, a connection holds at most one request's worth of bytes, the
// number of connections is capped in all and per phone, an idle or slow
// connection is closed, and a phone asking too fast is answered later
// rather than at once. Serving runs on the thread the server lives in, one
// short request at a time, so the window stays answering.

#include "HttpAnswer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>

class PhonePages;
class QLockFile;
class QTcpServer;
class QTcpSocket;
struct HttpRequest;

class PhoneServer : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int connections = 32;
        int perAddress = 8;
        // A connection must bring a whole request within this time of
        // opening or of its last answer.
        int idleMs = 30000;
        int requestsPerSecond = 50;
        // A phone that would have to wait longer than this is sent away.
        int longestDelayMs = 5000;
    };

    // Why start() failed.
    enum class Failure { None, OtherViewerServes, CannotListen };

    explicit PhoneServer(PhonePages &pages, QObject *parent = nullptr);
    ~PhoneServer() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // The library this viewer has open, as libraryName() gives it: only one
    // viewer at a time serves a library; empty claims nothing.
    void setLibraryKey(const QString &key) { m_libraryKey = key; }

    // Listens on `addresses` (default: loopback and this machine's home
    // addresses) at `port` (0: a free one chosen by the system), with a new
    // token. Peers outside the home ranges are never answered.
    bool start(quint16 port = 0, const QList<QHostAddress> &addresses = {});
    Failure failure() const { return m_failure; }
    // Closes every connection and stops listening; the token is forgotten.
    void stop();
    bool isRunning() const { return !m_servers.isEmpty(); }

    quint16 port() const { return m_port; }
    QList<QHostAddress> listeningAddresses() const;
    // The token of this run; only the window and its QR code show it.
    QByteArray token() const { return m_token; }
    // The start page's address on `host`.
    QString addressOn(const QHostAddress &host) const;
    // A new token; every phone is dropped and must open the new address.
    void newToken();

    // The phones connected now.
    struct Phone
    {
        QHostAddress address;
        int connections = 0;
        QDateTime lastRequest;
    };
    QList<Phone> phones() const;

    // What a connection gets for `request` (token check included), with no
    // socket: the benchmark's way in.
    HttpAnswer answer(const HttpRequest &request);

signals:
    void phonesChanged();
    void runningChanged(bool running);

private:
    struct Connection;
    struct Bucket
    {
        double tokens = 0;
        qint64 lastMs = 0;
    };

    void accept(QTcpServer *server);
    void readFrom(Connection *connection);
    void serve(Connection *connection);
    void send(Connection *connection, const HttpAnswer &answer, bool keepAlive, bool headOnly = false);
    void drop(Connection *connection);
    void dropAll();
    // Milliseconds the next request from `peer` has to wait; -1: too long.
    qint64 delayFor(const QHostAddress &peer);

    PhonePages &m_pages;
    Limits m_limits;
    QString m_libraryKey;
    std::unique_ptr<QLockFile> m_claim;
    Failure m_failure = Failure::None;
    QList<QTcpServer *> m_servers;
    quint16 m_port = 0;
    QByteArray m_token;
    QHash<QTcpSocket *, Connection *> m_connections;
    QHash<QHostAddress, Phone> m_phones;
    QHash<QHostAddress, Bucket> m_buckets;
};
