#pragma once

// A small library served to phones on loopback, and clients that talk to
// it as a phone's browser would: QNetworkAccessManager for ordinary
// requests, a raw socket for the ones no browser would send.

#include "IniFileIO.h"
#include "PhonePages.h"
#include "PhoneServer.h"
#include "libraryfixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Runs the event loop until `done` holds or `ms` pass, looking after each
// batch of events (QTest::qWaitFor sleeps 10 ms between looks, which
// would dwarf a request on loopback).
template<typename Done>
bool spinUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // As a return to the event loop would: what was let go is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline QString zh(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Fetched
{
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &pair : headers) {
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                return pair.second;
        }
        return {};
    }
};

struct ServedLibrary
{
    TempLibrary lib;
    std::unique_ptr<PhonePages> pages;
    std::unique_ptr<PhoneServer> server;
    QNetworkAccessManager client;
    RowLocator kungPao = NoLocator;
    RowLocator scriptNamed = NoLocator;
    RowLocator longLines = NoLocator;
    QList<TodayDish> today;

    explicit ServedLibrary(PhoneServer::Limits limits = {})
    {
        lib.open();
        // The ingredient names today's table finds in the recipes.
        for (const char *name : {"鸡胸肉", "花生米", "干辣椒", "番茄", "鸡蛋"})
            EXPECT_TRUE(lib.store->appendSourceName(zh(name)));
        kungPao = lib.add(zh("宫保鸡丁"), zh("川菜"), zh("麻辣"), zh("鸡胸肉 300克\r\n花生米 50克\r\n干辣椒 10个"),
                          zh("鸡肉切丁，用<b>料酒</b>腌十分钟。\r\n热油爆香辣椒，下鸡丁大火翻炒。<script>alert(1)</script>"),
                          zh("炒"));
        scriptNamed = lib.add(zh("<script>alert('x')</script>"), zh("川菜"), zh("咸鲜"), zh("盐 1克"),
                              zh("<img src=x onerror=alert(1)>照常做。"), zh("煮"));
        longLines = lib.add(zh("番茄炒蛋"), zh("家常菜"), zh("咸鲜"),
                            zh("番茄 2个\r\n鸡蛋 3个\r\n") + QString(60, QChar(0x76d0)) + zh(" 5克\r\n")
                                + QString(80, u'a'),
                            zh("番茄切块，鸡蛋打散。\r\n先炒蛋盛出，再炒番茄，最后合在一起。"), zh("炒"));

        // A picture far larger than a phone needs, mapped as the viewer maps them.
        QDir(lib.appDir()).mkpath(QStringLiteral("picture"));
        QImage big(1600, 1200, QImage::Format_RGB32);
        big.fill(Qt::darkRed);
        EXPECT_TRUE(big.save(lib.appDir() + "picture/gongbao.jpg"));
        IniFile map(lib.appDir() + "picture.ini");
        map.writeString(QStringLiteral("File"), zh("宫保鸡丁"), QStringLiteral("\\gongbao.jpg"));
        EXPECT_TRUE(map.save());

        pages = std::make_unique<PhonePages>(*lib.store, lib.appDir());
        pages->todayTable = [this] { return today; };
        server = std::make_unique<PhoneServer>(*pages);
        server->setLimits(limits);
        EXPECT_TRUE(server->start(0, {QHostAddress(QHostAddress::LocalHost)}));
    }

    QByteArray token() const { return server->token(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server->port()); }
    QString page(const QString &rest) const { return base() + QString::fromLatin1(token()) + rest; }

    Fetched get(const QString &url, const QByteArray &method = "GET", const QByteArray &body = {})
    {
        QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = method == "GET" ? client.get(request)
            : method == "HEAD"                 ? client.head(request)
                                               : client.sendCustomRequest(request, method, body);
        EXPECT_TRUE(spinUntil([reply] { return reply->isFinished(); }, 10000)) << url.toStdString();
        Fetched fetched;
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fetched.body = reply->readAll();
        fetched.headers = reply->rawHeaderPairs();
        delete reply;
        return fetched;
    }

    // The library file's bytes, hashed: what a request must never change.
    QByteArray checksum() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char *suffix : {"", "-wal", "-journal"}) {
            QFile file(lib.appDir() + "data/cookbook.mdb" + suffix);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
        }
        return hash.result().toHex();
    }
};

// A raw connection from `from` (any 127/8 address): sends bytes as given and
// collects what comes back until the server closes or `waitMs` passes.
class RawClient
{
public:
    explicit RawClient(quint16 port, const QHostAddress &from = QHostAddress(QHostAddress::LocalHost))
    {
        socket.bind(from);
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [this] { closed = true; });
        connected = spinUntil([this] { return closed || socket.state() == QAbstractSocket::ConnectedState; }, 5000)
            && socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    bool waitClosed(int ms = 5000) { return spinUntil([this] { return closed; }, ms); }
    bool waitFor(const QByteArray &text, int ms = 5000)
    {
        return spinUntil([this, text] { return received.contains(text); }, ms);
    }
    int status() const
    {
        return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0;
    }

    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    bool connected = false;
};
