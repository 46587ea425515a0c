#pragma once

// A TCP proxy of the test's own on loopback, in front of the test server:
// it forwards both ways after a delay (a slow home network), stops
// answering while the connections stay up (a stalled network), or drops
// every connection and refuses new ones (a server gone). It runs in a
// thread of its own, so a store blocked on it leaves it working.

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>

class ServerProxy
{
public:
    enum class Mode { Forward, Silent, Gone };

    // Forwards to the test server's port on 127.0.0.1, each way after
    // `delayMs`.
    ServerProxy(int serverPort, int delayMs = 0)
        : m_serverPort(quint16(serverPort))
        , m_delayMs(delayMs)
    {
        m_thread.start();
        m_home = new QObject;
        m_home->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_home, [this] { listen(0); }, Qt::BlockingQueuedConnection);
    }

    ~ServerProxy()
    {
        QMetaObject::invokeMethod(
            m_home,
            [this] {
                m_links.clear();
                delete m_listener;
                delete m_home;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    int port() const { return m_port; }

    // A libpq setting reaching `database` through the proxy.
    QString connection(const QString &database, const QString &user = QStringLiteral("kitchen")) const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3").arg(m_port).arg(user, database);
    }

    void setMode(Mode mode)
    {
        QMetaObject::invokeMethod(
            m_home,
            [this, mode] {
                m_mode = mode;
                if (mode == Mode::Gone) {
                    m_links.clear();
                    delete m_listener;
                    m_listener = nullptr;
                } else if (!m_listener) {
                    listen(quint16(m_port));
                }
            },
            Qt::BlockingQueuedConnection);
    }

    // Chunks each client sent, by the order its connection came in.
    QList<int> sentByClients() const
    {
        QList<int> counts;
        QMetaObject::invokeMethod(
            m_home,
            [this, &counts] {
                for (const auto &link : m_links)
                    counts.append(link->clientChunks);
            },
            Qt::BlockingQueuedConnection);
        return counts;
    }

private:
    struct Link
    {
        std::unique_ptr<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> server;
        int clientChunks = 0;
        // Bytes held back until their time: due time, towards the server?
        std::deque<std::tuple<qint64, bool, QByteArray>> held;
        QTimer timer;
    };

    void listen(quint16 port)
    {
        m_listener = new QTcpServer;
        m_listener->listen(QHostAddress::LocalHost, port);
        m_port = m_listener->serverPort();
        QObject::connect(m_listener, &QTcpServer::newConnection, m_listener, [this] {
            while (QTcpSocket *client = m_listener->nextPendingConnection())
                accept(client);
        });
    }

    void accept(QTcpSocket *client)
    {
        auto link = std::make_unique<Link>();
        Link *l = link.get();
        client->setParent(nullptr);
        l->client.reset(client);
        l->server = std::make_unique<QTcpSocket>();
        l->server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        l->timer.setSingleShot(true);
        QObject::connect(&l->timer, &QTimer::timeout, [this, l] { release(l); });
        QObject::connect(client, &QTcpSocket::readyRead, [this, l] {
            const QByteArray bytes = l->client->readAll();
            if (m_mode != Mode::Forward)
                return; // swallowed: nothing comes back either
            ++l->clientChunks;
            hold(l, true, bytes);
        });
        QObject::connect(l->server.get(), &QTcpSocket::readyRead, [this, l] {
            const QByteArray bytes = l->server->readAll();
            if (m_mode == Mode::Forward)
                hold(l, false, bytes);
        });
        QObject::connect(client, &QTcpSocket::disconnected, [l] { l->server->disconnectFromHost(); });
        QObject::connect(l->server.get(), &QTcpSocket::disconnected, [l] { l->client->disconnectFromHost(); });
        m_links.push_back(std::move(link));
    }

    void hold(Link *l, bool toServer, const QByteArray &bytes)
    {
        l->held.emplace_back(m_clock.elapsed() + m_delayMs, toServer, bytes);
        release(l);
    }

    void release(Link *l)
    {
        const qint64 now = m_clock.elapsed();
        while (!l->held.empty() && std::get<0>(l->held.front()) <= now) {
            auto &[due, toServer, bytes] = l->held.front();
            (toServer ? l->server : l->client)->write(bytes);
            l->held.pop_front();
        }
        if (!l->held.empty())
            l->timer.start(int(std::get<0>(l->held.front()) - now));
    }

    const quint16 m_serverPort;
    const int m_delayMs;
    QThread m_thread;
    QObject *m_home = nullptr;
    QTcpServer *m_listener = nullptr;
    std::atomic<int> m_port{0};
    std::atomic<Mode> m_mode{Mode::Forward};
    std::vector<std::unique_ptr<Link>> m_links;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};
