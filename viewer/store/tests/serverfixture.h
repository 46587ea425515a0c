#pragma once

// The throwaway PostgreSQL server of the test run (scripts/pgtestserver.sh,
// started and stopped by ctest around the tests that need it) and a fresh
// database on it for each test.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

struct TestServer
{
    QString folder; // holds the Unix socket
    int port = 0;   // also on 127.0.0.1

    // The server ctest started; a test run without it fails, never skips.
    static const TestServer &running()
    {
        static const TestServer server = [] {
            TestServer s;
            QFile state(QStringLiteral(KS_PGTEST_STATE));
            if (state.open(QIODevice::ReadOnly)) {
                const QStringList parts = QString::fromUtf8(state.readAll()).simplified().split(QLatin1Char(' '));
                if (parts.size() == 2) {
                    s.folder = parts[0];
                    s.port = parts[1].toInt();
                }
            }
            return s;
        }();
        EXPECT_FALSE(server.folder.isEmpty())
            << "no test server: run the tests through ctest, which starts one (scripts/pgtestserver.sh)";
        return server;
    }

    // A libpq connection string for a database, through the socket.
    QString connection(const QString &database, const QString &user = QStringLiteral("kitchen")) const
    {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(folder).arg(port).arg(user, database);
    }
};

// Runs statements on the server as its superuser; answers the first
// column of the last statement's first row.
inline QVariant onServer(const QString &connection, const QStringList &statements)
{
    const QString name = QStringLiteral("side-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(connection);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const QString &s : statements) {
            EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
            last = q.isSelect() && q.next() ? q.value(0) : QVariant();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return last;
}

// An empty database of its own, dropped again at the end.
class ServerDatabase
{
public:
    // `locale` is what the database sorts text by, as CREATE DATABASE
    // takes it; the server's own by default.
    explicit ServerDatabase(const QString &locale = {})
        : m_name(QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(16))
    {
        onServer(TestServer::running().connection(QStringLiteral("postgres")),
                 {QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' %2").arg(m_name, locale)});
    }
    ~ServerDatabase()
    {
        onServer(TestServer::running().connection(QStringLiteral("postgres")),
                 {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name)});
    }
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    const QString &name() const { return m_name; }
    QString connection(const QString &user = QStringLiteral("kitchen")) const
    {
        return TestServer::running().connection(m_name, user);
    }
    QVariant exec(const QStringList &statements) const { return onServer(connection(), statements); }

private:
    QString m_name;
};
