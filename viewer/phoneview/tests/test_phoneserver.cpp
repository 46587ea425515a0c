// The phone server with real clients on loopback: the token, the pages,
// the protective headers, the limits, and requests meant to do harm.

#include "HomeNetwork.h"
#include "HttpRequestReader.h"
#include "PhoneHtml.h"
#include "PhoneToken.h"
#include "phonefixture.h"

#include <QRegularExpression>

#include <memory>
#include <set>
#include <vector>

namespace {

// Takes the text between the first bare <element> and its closing tag and returns its SHA-256 in
// the policy's hash form, 'sha256-' plus base64 in single quotes, to compare with the
// Content-Security-Policy header.
QByteArray scriptHash(const QByteArray &page, const char *element)
{
    const QByteArray open = QByteArray("<") + element + '>';
    const qsizetype start = page.indexOf(open) + open.size();
    const qsizetype end = page.indexOf(QByteArray("</") + element + '>', start);
    return "'sha256-" + QCryptographicHash::hash(page.mid(start, end - start), QCryptographicHash::Sha256).toBase64()
        + '\'';
}

// Resident memory in kB from the VmRSS line of /proc/self/status; 0 when the file cannot be read
// or has no such line.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

TEST(PhoneToken, IsLongRandomAndComparedWhole)
{
    std::set<QByteArray> seen;
    // 26 lower-case base32 characters (a-z, 2-7), each carrying 5 bits, so 130 bits per token.
    const QRegularExpression base32(QStringLiteral("^[a-z2-7]{26}$"));
    for (int i = 0; i < 200; ++i) {
        const QByteArray token = PhoneToken::make();
        EXPECT_TRUE(base32.match(QString::fromLatin1(token)).hasMatch()) << token.constData();
        seen.insert(token);
    }
    // All 200 tokens made must differ.
    EXPECT_EQ(seen.size(), 200u);

    const QByteArray token = PhoneToken::make();
    EXPECT_TRUE(PhoneToken::matches(token, token));
    QByteArray lastWrong = token;
    // Only the last character differs, so a comparison that stopped early would accept it.
    lastWrong.back() = lastWrong.back() == 'a' ? 'b' : 'a';
    // Empty, one short, one longer, last character wrong and upper-cased: none may match, so case
    // matters.
    for (const QByteArray &wrong : QList<QByteArray>{QByteArray(), token.left(25), token + 'a', lastWrong, token.toUpper()})
        EXPECT_FALSE(PhoneToken::matches(wrong, token)) << wrong.constData();
    // Two empty tokens do not match either, so the empty token left after stop() admits no one.
    EXPECT_FALSE(PhoneToken::matches(QByteArray(), QByteArray()));
}

TEST(HttpRequestReader, ReadsPipelinedRequestsAndRefusesMalformedOnes)
{
    HttpRequestReader reader;
    // Two pipelined requests in one feed; the second declares 3 body bytes but only 2 have
    // arrived.
    reader.feed("GET /a HTTP/1.1\r\nHost: x\r\n\r\nPOST /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nab");
    ASSERT_EQ(reader.state(), HttpRequestReader::State::Ready);
    EXPECT_EQ(reader.takeRequest().target, "/a");
    // With the first request taken, the unfinished second leaves the reader waiting.
    EXPECT_EQ(reader.state(), HttpRequestReader::State::NeedMore);
    // "c" completes the body and "GET" stays buffered as the start of a third request, hence 3
    // buffered bytes.
    reader.feed("cGET");
    ASSERT_EQ(reader.state(), HttpRequestReader::State::Ready);
    const HttpRequest post = reader.takeRequest();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, "abc");
    EXPECT_EQ(reader.buffered(), 3);

    // Each refused input with the status refusal() must report: 400 for malformed lines, 505 for
    // another HTTP version, 501 for chunked bodies, 413 for bodies over 4096 bytes, and 431 for
    // headers over the limit, even when they never end.
    const struct
    {
        QByteArray bytes;
        int status;
    } refused[] = {
        {"GET / HTTP/1.1\nHost: x\r\n\r\n", 400},                  // bare LF ends a line
        {"GET / HTTP/1.1\r\nX: a\rInjected: b\r\n\r\n", 400},      // CR inside a value
        {QByteArrayLiteral("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"), 400},                 // NUL inside a value
        {QByteArrayLiteral("GET /\0 HTTP/1.1\r\n\r\n"), 400},                          // NUL in the path
        {"GET  / HTTP/1.1\r\n\r\n", 400},                           // two spaces
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(8200, 'a') + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a'), 431}, // never ends
    };
    // A fresh reader per case, so one refusal does not affect the next.
    for (const auto &each : refused) {
        HttpRequestReader one;
        one.feed(each.bytes);
        EXPECT_EQ(one.state(), HttpRequestReader::State::Refused) << each.bytes.left(60).constData();
        EXPECT_EQ(one.refusal(), each.status) << each.bytes.left(60).constData();
    }
}

TEST(PhoneServer, AnswersOnlyTheCurrentToken)
{
    ServedLibrary served;
    const QByteArray token = served.token();
    // The current token answers; every variant below must get 404 with an empty body, so a wrong
    // address learns nothing from the reply.
    ASSERT_EQ(served.get(served.page("/")).status, 200);

    QByteArray wrong = token;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    // No token, a path without a token, first character changed, one character short, and upper
    // case.
    for (const QString &url : QStringList{served.base(), served.base() + "index", served.base() + QString::fromLatin1(wrong) + "/",
                               served.base() + QString::fromLatin1(token.left(25)) + "/",
                               served.base() + QString::fromLatin1(token.toUpper()) + "/"}) {
        const Fetched fetched = served.get(url);
        EXPECT_EQ(fetched.status, 404) << url.toStdString();
        EXPECT_TRUE(fetched.body.isEmpty()) << url.toStdString();
    }

    // A new address: the old one finds nothing and every phone is dropped.
    RawClient holding(served.server->port());
    ASSERT_TRUE(holding.connected);
    // phones() lists connected addresses; the one raw connection shows as one phone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.server->phones().size() == 1; }, 5000));
    // A new token closes the held connection and makes the old address answer 404 while the new
    // one works.
    served.server->newToken();
    EXPECT_TRUE(holding.waitClosed());
    EXPECT_NE(served.token(), token);
    EXPECT_EQ(served.get(served.base() + QString::fromLatin1(token) + "/").status, 404);
    EXPECT_EQ(served.get(served.page("/")).status, 200);

    const quint16 port = served.server->port();
    // stop() clears the token and stops listening, so a fresh connection to the old port fails.
    served.server->stop();
    EXPECT_TRUE(served.token().isEmpty());
    EXPECT_FALSE(RawClient(port).connected);
}

TEST(PhoneServer, ServesEveryPageWithItsProtectiveHeaders)
{
    ServedLibrary served;
    // Kung pao at factor 2, so /today must show its 300克 as 600克 and link with ?x=2.
    served.today = {{served.kungPao, zh("宫保鸡丁"), 2}, {served.longLines, zh("番茄炒蛋"), 1}};
    const QString kungPao = QString::number(served.kungPao);
    // Each path under the token, with the texts its page must contain.
    const struct
    {
        QString rest;
        QStringList shown;
    } pages[] = {
        {"/", {zh("搜索"), zh("菜谱库里有 3 个菜谱")}},
        {"/?q=" + QUrl::toPercentEncoding(zh("宫保")), {zh("宫保鸡丁"), "/recipe/" + kungPao}},
        {"/?q=" + QUrl::toPercentEncoding(zh("花生")), {zh("食材里有（1）"), zh("宫保鸡丁")}},
        {"/?q=gongbao", {zh("宫保鸡丁")}},
        {"/?q=gbjd", {zh("宫保鸡丁")}},
        {"/?q=" + QUrl::toPercentEncoding(zh("鱼翅")), {zh("没有找到含“鱼翅”的菜谱")}},
        {"/index", {zh("按菜系"), zh("按适宜季节"), "index?by=season"}},
        {"/index?by=style", {zh("川菜"), zh("家常菜")}},
        {"/index?by=style&v=" + QUrl::toPercentEncoding(zh("川菜")), {zh("宫保鸡丁"), zh("炒"), zh("煮")}},
        {"/recipe/" + kungPao, {zh("鸡胸肉 300克"), zh("料酒"), "/picture/" + kungPao}},
        {"/recipe/" + kungPao + "?x=2", {zh("鸡胸肉 600克"), zh("按2倍份量"), "value=\"2\" selected"}},
        {"/recipe/" + kungPao + "?x=0.5", {zh("鸡胸肉 150克")}},
        {"/recipe/" + kungPao + "/steps",
         {zh("第 1 步（共 2 步）"), zh("第 2 步（共 2 步）"), "href=\"#s2\"", "data-seconds=\"600\"", zh("料酒")}},
        {"/today", {zh("宫保鸡丁 ×2"), zh("番茄炒蛋"), zh("鸡胸肉"), zh("600克"), "?x=2"}},
    };
    for (const auto &page : pages) {
        const Fetched fetched = served.get(served.page(page.rest));
        const QString body = QString::fromUtf8(fetched.body);
        EXPECT_EQ(fetched.status, 200) << page.rest.toStdString();
        for (const QString &text : page.shown)
            EXPECT_TRUE(body.contains(text)) << page.rest.toStdString() << " lacks " << text.toStdString();
        // Every HTML page carries the same content type and protective headers.
        EXPECT_EQ(fetched.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(fetched.header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(fetched.header("Referrer-Policy"), "no-referrer");
        EXPECT_EQ(fetched.header("Cache-Control"), "no-store");
        // The policy names exactly the page's own script and style.
        const QByteArray policy = fetched.header("Content-Security-Policy");
        // The policy starts by allowing nothing and then admits the page's one script and one
        // style by their hashes, so any other script in the body would not run.
        EXPECT_TRUE(policy.startsWith("default-src 'none';")) << policy.constData();
        EXPECT_TRUE(policy.contains("script-src " + scriptHash(fetched.body, "script"))) << policy.constData();
        EXPECT_TRUE(policy.contains("style-src " + scriptHash(fetched.body, "style"))) << policy.constData();
        // Exactly one script element: the page's own.
        EXPECT_EQ(fetched.body.count("<script"), 1);
    }

    const Fetched picture = served.get(served.page("/picture/" + kungPao));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture.header("X-Content-Type-Options"), "nosniff");
    // The 1600×1200 picture mapped for kung pao comes back scaled down to PictureEdge wide and 540
    // high.
    const QImage image = QImage::fromData(picture.body);
    EXPECT_EQ(image.size(), QSize(PhonePages::PictureEdge, 540));

    // Unknown or malformed paths, and a recipe with no mapped picture, all get 404 with an empty
    // body.
    for (const QString &missing : QStringList{"/recipe/999999", "/recipe/abc", "/recipe/", "/picture/" + QString::number(served.longLines),
                                   "/nothing", "/index/", "/recipe/1/2", "/recipe//steps", "/recipe/999999/steps"}) {
        const Fetched fetched = served.get(served.page(missing));
        EXPECT_EQ(fetched.status, 404) << missing.toStdString();
        EXPECT_TRUE(fetched.body.isEmpty()) << missing.toStdString();
    }
    // Pages take only GET and HEAD; HEAD answers 200 with no body.
    EXPECT_EQ(served.get(served.page("/"), "POST", "q=1").status, 405);
    EXPECT_EQ(served.get(served.page("/"), "DELETE").status, 405);
    const Fetched head = served.get(served.page("/"), "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
}

TEST(PhoneServer, AnswersAttacksSafelyAndLeavesTheLibraryAlone)
{
    ServedLibrary served;
    // Hash of the database and its -wal and -journal files, compared at the end to show that no
    // request wrote to the library.
    const QByteArray before = served.checksum();
    const QByteArray t = served.token();
    const QByteArray id = QByteArray::number(served.kungPao);
    // Sent over a raw socket so that dot segments, percent escapes and broken header lines reach
    // the server exactly as written. Queries shaped as database statements are searched as plain
    // text and answer 200; NUL, CR/LF and invalid UTF-8 in the query answer 400.
    const struct
    {
        QByteArray request; // the request line's target, or a whole request
        int status;
    } attacks[] = {
        {"/" + t + "/../../../../etc/passwd", 404},
        {"/" + t + "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404},
        {"/" + t + "/picture/..%2f..%2f..%2fetc%2fpasswd", 404},
        {"/" + t + "/picture/" + id + "/../../data/cookbook.mdb", 404},
        {"/" + t + "/%2e%2e/data/cookbook.mdb", 404},
        {"/etc/passwd", 404},
        {"/data/cookbook.mdb", 404},
        {"http://127.0.0.1/" + t + "/", 404},
        {"file:///etc/passwd", 404},
        {"/" + t + "/file:///etc/passwd", 404},
        {"/" + t + "/recipe/" + id + "%00", 404},
        {"/" + t + "%00/", 404},
        {"/" + t + "/?q=%00", 400},
        {"/" + t + "/?q=%C0%AE%C0%AE%2F", 400},   // overlong "../"
        {"/" + t + "/?q=%E0%80%AE", 400},          // overlong "."
        {"/" + t + "/?q=%ED%A0%80", 400},          // a lone surrogate
        {"/" + t + "/?q=%0D%0ASet-Cookie:%20a=b", 400},
        {"/" + t + "/?q='%20OR%201=1;%20DROP%20TABLE%20cookbook;--", 200},
        {"/" + t + "/?q=%25'%20OR%20name%20LIKE%20'%25", 200},
        {"/" + t + "/?q=\");DELETE%20FROM%20cookbook;--", 200},
        {"/" + t + "/?by=style'--&v=1", 200},
        {"/" + t + "/index?by=name&v=1", 200},
        {"/" + t + "/recipe/" + id + "?x=1e308", 200},
        {"GET /" + t + "/ HTTP/1.1\r\nHost: x\r\nX: a\r\nSet-Cookie: b\rEvil: c\r\n\r\n", 400},
        {"GET /" + t + "/ HTTP/1.1\r\nHost: x\nEvil: c\r\n\r\n", 400},
        {"GET /" + t + "/\r\nEvil: c HTTP/1.1\r\n\r\n", 400},
    };
    // A fresh connection per request with Connection: close, so the server closing it marks the
    // end of the answer.
    for (const auto &attack : attacks) {
        RawClient raw(served.server->port());
        ASSERT_TRUE(raw.connected);
        // Entries holding HTTP/1.1 are whole requests and are sent as they are; the others are put
        // into a GET request line.
        const QByteArray request = attack.request.contains("HTTP/1.1")
            ? attack.request
            : "GET " + attack.request + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        raw.send(request);
        EXPECT_TRUE(raw.waitClosed()) << attack.request.constData();
        EXPECT_EQ(raw.status(), attack.status) << attack.request.constData();
        // No system password file, no SQLite database header and no header carried over from the
        // request may come back.
        EXPECT_FALSE(raw.received.contains("root:")) << attack.request.constData();
        EXPECT_FALSE(raw.received.contains("SQLite format")) << attack.request.constData();
        EXPECT_FALSE(raw.received.contains("Set-Cookie")) << attack.request.constData();
    }

    // Text from the library is text on the page.
    const QString page = QString::fromUtf8(served.get(served.page("/recipe/" + QString::number(served.scriptNamed))).body);
    // A recipe name with markup shows as escaped text, single quotes included.
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;")) << page.toStdString();
    EXPECT_EQ(page.count("<script"), 1);
    // In step text the markup is gone entirely: neither the image's handler nor the script from
    // kung pao's steps appears, while the earlier test still finds 料酒 from inside its bold tags.
    EXPECT_FALSE(page.contains("onerror"));
    // A search for markup echoes it escaped.
    const QString found = QString::fromUtf8(served.get(served.page("/?q=" + QUrl::toPercentEncoding(zh("<script>")))).body);
    EXPECT_TRUE(found.contains("&lt;script&gt;alert")) << found.toStdString();
    EXPECT_EQ(found.count("<script"), 1);
    const QString kungPao = QString::fromUtf8(served.get(served.page("/recipe/" + QString::number(served.kungPao))).body);
    EXPECT_FALSE(kungPao.contains("alert(1)"));

    // After every request the library files are the same byte for byte, and the library still
    // holds 3 recipes.
    EXPECT_EQ(served.checksum(), before);
    EXPECT_EQ(served.lib.store->recipeCount(), 3);
}

TEST(PhoneServer, BoundsWhatOneRequestMayBring)
{
    ServedLibrary served;
    const QByteArray start = "GET /" + served.token() + "/ HTTP/1.1\r\nHost: x\r\n";
    // Headers just under the limit are served; over it, or never ending, they get 431. A 4096-byte
    // body is read and then refused with 405 because the page takes no POST; one byte more gets
    // 413, and a huge Content-Length is refused from the header alone.
    const struct
    {
        QByteArray request;
        int status;
    } cases[] = {
        {start + "X-Fill: " + QByteArray(7900, 'a') + "\r\n\r\n", 200},
        {start + "X-Fill: " + QByteArray(8200, 'a') + "\r\n\r\n", 431},
        {start + "X-Fill: " + QByteArray(100000, 'a'), 431},
        {"POST /" + served.token() + "/ HTTP/1.1\r\nContent-Length: 4096\r\n\r\n" + QByteArray(4096, 'a'), 405},
        {"POST /" + served.token() + "/ HTTP/1.1\r\nContent-Length: 4097\r\n\r\n" + QByteArray(4097, 'a'), 413},
        {"POST /" + served.token() + "/ HTTP/1.1\r\nContent-Length: 1000000000\r\n\r\n", 413},
    };
    for (const auto &each : cases) {
        RawClient raw(served.server->port());
        raw.send(each.request);
        // The blank line ending the answer's headers is enough to read the status.
        EXPECT_TRUE(raw.waitFor("\r\n\r\n")) << each.request.size();
        EXPECT_EQ(raw.status(), each.status) << each.request.size();
    }
}

TEST(PhoneServer, LimitsConnectionsInAllAndPerPhone)
{
    ServedLibrary served;
    const quint16 port = served.server->port();
    std::vector<std::unique_ptr<RawClient>> held;
    // Four addresses with eight connections each: 32 in all.
    for (int phone = 1; phone <= 4; ++phone) {
        for (int i = 0; i < 8; ++i) {
            // Every 127.0.0.x address loops back, so each bound source address counts as a
            // different phone.
            held.push_back(std::make_unique<RawClient>(port, QHostAddress(QStringLiteral("127.0.0.%1").arg(phone))));
            ASSERT_TRUE(held.back()->connected);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.server->phones().size() == 4; }, 5000));

    // With 32 held, a fifth address is answered 503 and closed.
    RawClient ninth(port, QHostAddress(QStringLiteral("127.0.0.5")));
    EXPECT_TRUE(ninth.waitClosed());
    EXPECT_EQ(ninth.status(), 503);
    // Frees one slot; the wait lasts until the server counts 31 connections.
    held.pop_back(); // one of 127.0.0.4's
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int connections = 0;
        for (const auto &phone : served.server->phones())
            connections += phone.connections;
        return connections == 31;
    }, 5000));
    RawClient ninthOfOne(port, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(ninthOfOne.waitClosed());
    EXPECT_EQ(ninthOfOne.status(), 503);
    // A new address takes the free slot and is served in full.
    RawClient room(port, QHostAddress(QStringLiteral("127.0.0.6")));
    room.send("GET /" + served.token() + "/ HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(room.waitFor("</html>"));
    EXPECT_EQ(room.status(), 200);

    // Switching off closes every connection.
    served.server->stop();
    // Every held connection closes within 2 s of stop(), and no phone is listed afterwards.
    for (const auto &client : held)
        EXPECT_TRUE(client->waitClosed(2000));
    EXPECT_TRUE(served.server->phones().isEmpty());
}

TEST(PhoneServer, ClosesSlowAndIdleConnections)
{
    PhoneServer::Limits limits;
    // A short idle time, so each wait below stays within a second or two.
    limits.idleMs = 400;
    ServedLibrary served(limits);
    RawClient idle(served.server->port());
    RawClient trickling(served.server->port());
    // A byte at a time, never finishing: the time runs from the start of
    // the request, not from the last byte.
    const QByteArray request = "GET /" + served.token() + "/ HTTP/1.1\r\nHost: x\r\n";
    // The request is 52 bytes; at 30 ms a byte it would take over 1.5 s, well past the 400 ms
    // limit, so the server closes it part way and the loop stops on closed.
    for (qsizetype i = 0; i < request.size() && !trickling.closed; ++i) {
        trickling.send(request.mid(i, 1));
        QTest::qWait(30);
    }
    EXPECT_TRUE(trickling.waitClosed());
    // The connection that never sent anything is closed by the same limit.
    EXPECT_TRUE(idle.waitClosed());
    EXPECT_TRUE(served.server->phones().isEmpty());

    // A connection that goes on asking stays open between answers.
    RawClient steady(served.server->port());
    // Three full requests 200 ms apart, each gap under the 400 ms limit; the connection is still
    // open after them.
    for (int i = 0; i < 3; ++i) {
        steady.send(request + "\r\n");
        EXPECT_TRUE(steady.waitFor("</html>"));
        // Cleared so the next wait sees only the next answer.
        steady.received.clear();
        QTest::qWait(200);
    }
    EXPECT_FALSE(steady.closed);
}

TEST(PhoneServer, SlowsAPhoneAskingTooFast)
{
    PhoneServer::Limits limits;
    limits.requestsPerSecond = 5;
    ServedLibrary served(limits);
    RawClient fast(served.server->port());
    const QByteArray request = "GET /" + served.token() + "/today HTTP/1.1\r\nHost: x\r\n\r\n";
    // Ten requests pipelined on one connection.
    for (int i = 0; i < 10; ++i)
        fast.send(request);
    // At 5 a second, 300 ms lets one or two more through after the first five, so there are no
    // more than 7 answers yet.
    QTest::qWait(300);
    // Five at once, the others one by one at the phone's rate.
    EXPECT_LE(fast.received.count("HTTP/1.1 200"), 7);
    // The rest follow about 200 ms apart, within the 5 s wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fast.received.count("HTTP/1.1 200") == 10; }, 5000));

    // Another phone is not held back by it.
    RawClient other(served.server->port(), QHostAddress(QStringLiteral("127.0.0.2")));
    // A second address is answered within 300 ms, so the rate is counted per phone.
    other.send(request);
    EXPECT_TRUE(other.waitFor("</html>", 300));
}

TEST(PhoneServer, ServesAThousandRequestsWithoutGrowing)
{
    PhoneServer::Limits limits;
    // A rate so high that it never delays a request.
    limits.requestsPerSecond = 100000;
    ServedLibrary served(limits);
    const QString recipe = served.page("/recipe/" + QString::number(served.kungPao) + "?x=2");
    const QString search = served.page("/?q=gongbao");
    // 100 requests first, so caches and one-time allocations are in place before measuring.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(served.get(i % 2 ? recipe : search).status, 200);
    const qint64 before = residentKb();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(served.get(i % 2 ? recipe : search).status, 200);
    const qint64 grown = residentKb() - before;
    // 5 MB over 1,000 requests allows about 5 KB of growth per request.
    EXPECT_LE(grown, 5 * 1024) << grown << " KB more after 1,000 requests";
}

// Two servers over the same library key: the second cannot start while the first runs and reports
// OtherViewerServes, and it starts once the first has stopped.
TEST(PhoneServer, OneViewerServesALibrary)
{
    ServedLibrary served;
    const QString library = served.lib.store->libraryName();
    PhoneServer first(*served.pages);
    first.setLibraryKey(library);
    ASSERT_TRUE(first.start(0, {QHostAddress(QHostAddress::LocalHost)}));
    PhoneServer second(*served.pages);
    second.setLibraryKey(library);
    EXPECT_FALSE(second.start(0, {QHostAddress(QHostAddress::LocalHost)}));
    EXPECT_EQ(second.failure(), PhoneServer::Failure::OtherViewerServes);
    EXPECT_FALSE(second.isRunning());
    first.stop();
    EXPECT_TRUE(second.start(0, {QHostAddress(QHostAddress::LocalHost)}));
}

TEST(PhoneServer, ListensOnlyOnHomeAddresses)
{
    // Loopback, the private IPv4 ranges up to their edges, link-local, IPv6 unique-local and an
    // IPv4-mapped private address count as home.
    for (const char *home : {"127.0.0.1", "10.1.2.3", "172.16.0.9", "172.31.255.1", "192.168.1.20", "169.254.3.4",
                             "::1", "fe80::1", "fd12:3456::1", "::ffff:192.168.1.2"})
        EXPECT_TRUE(HomeNetwork::isHomeAddress(QHostAddress(QString::fromLatin1(home)))) << home;
    // Public addresses, 172.32 and 192.169 just past the private ranges, the shared 100.64 range,
    // the IPv6 documentation prefix, unspecified addresses and a mapped public address do not.
    for (const char *outside : {"8.8.8.8", "172.32.0.1", "100.64.0.1", "192.169.1.1", "2001:db8::1", "2a00:1450::1",
                                "0.0.0.0", "::", "::ffff:8.8.8.8"})
        EXPECT_FALSE(HomeNetwork::isHomeAddress(QHostAddress(QString::fromLatin1(outside)))) << outside;

    ServedLibrary served;
    PhoneServer any(*served.pages);
    // Started with defaults, the server picks its own addresses and every one must be a home
    // address; asking for the any-address explicitly fails.
    EXPECT_TRUE(any.start());
    for (const QHostAddress &address : any.listeningAddresses())
        EXPECT_TRUE(HomeNetwork::isHomeAddress(address)) << address.toString().toStdString();
    EXPECT_FALSE(any.start(0, {QHostAddress(QHostAddress::AnyIPv4)}));
}

TEST(PhoneServer, ShowsTheWeekAndSharesTheListsTicks)
{
    ServedLibrary served;
    TMainDataModule &store = *served.lib.store;
    // The fixture's library already holds a plan.
    ASSERT_TRUE(store.hasPlan());
    // dayOfWeek is 1 for Monday, so a Thursday (4) goes back 3 days.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    // On the week's last day, which its shopping list covers whatever today is.
    ASSERT_TRUE(store.addPlanDish(monday.addDays(6), PlanDish::Lunch, served.kungPao, 2));
    // Both dishes are on Sunday, which the list covers whatever today is; the second carries a
    // note.
    ASSERT_TRUE(store.addPlanDish(monday.addDays(6), PlanDish::Dinner, served.longLines, 1, zh("少放盐")));
    const QString week = "?from=" + monday.toString(Qt::ISODate);

    // With no from, the week page shows this week's dishes with meal labels, factor and note.
    const QString weekPage = QString::fromUtf8(served.get(served.page("/week")).body);
    for (const QString &shown : {zh("午餐"), zh("宫保鸡丁 ×2"), zh("晚餐"), zh("番茄炒蛋"), zh("少放盐"), QStringLiteral("?x=2")})
        EXPECT_TRUE(weekPage.contains(shown)) << shown.toStdString();
    // The next week shows none of them.
    EXPECT_FALSE(QString::fromUtf8(served.get(served.page("/week?from=" + monday.addDays(7).toString(Qt::ISODate))).body)
                     .contains(zh("宫保鸡丁")));

    const QString list = QString::fromUtf8(served.get(served.page("/list" + week)).body);
    // Factor 2 doubles 300克 into 600克 on the list.
    EXPECT_TRUE(list.contains(zh("鸡胸肉 600克"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("method=\"post\"")));

    // Ticked on the phone: the library holds the tick for the desktop's
    // list, which covers the same days.
    const QString planKey = store.planKey(shoppingListStart(monday, QDate::currentDate()), monday.addDays(6));
    // The same fields the list's forms send; ticked=1 sets the tick.
    const QByteArray form = "item=" + QUrl::toPercentEncoding(zh("鸡胸肉")) + "&ticked=1";
    const Fetched ticked = served.get(served.page("/list" + week), "POST", form);
    EXPECT_EQ(ticked.status, 303);
    // Answered with a redirect back to the list of the same week.
    EXPECT_TRUE(ticked.header("Location").endsWith("/list" + week.toUtf8()));
    EXPECT_EQ(store.shoppingTicks(planKey), QSet<QString>{zh("鸡胸肉")});
    EXPECT_TRUE(QString::fromUtf8(served.get(served.page("/list" + week)).body).contains(zh("☑ 鸡胸肉")));

    // Ticked on the desktop: the phone's script reads it back.
    ASSERT_TRUE(store.setShoppingTick(planKey, zh("番茄"), true));
    // The ticks route lists both the phone's tick and the desktop's, one per line.
    const QStringList phoneTicks = QString::fromUtf8(served.get(served.page("/list/ticks" + week)).body).split('\n');
    EXPECT_EQ(QSet<QString>(phoneTicks.begin(), phoneTicks.end()), (QSet<QString>{zh("鸡胸肉"), zh("番茄")}));

    // Only the list's own items, and only by POST to the list.
    for (const QByteArray &refused : {QByteArray("item=%E9%B1%BC%E7%BF%85&ticked=1"), QByteArray("ticked=1"),
                                      "item=" + QByteArray(300, 'a') + "&ticked=1"})
        EXPECT_EQ(served.get(served.page("/list" + week), "POST", refused).status, 400) << refused.constData();
    // The tick route exists only under /list: the same form posted to /week gets 404, and after
    // all the refusals the plan still holds only the two ticks.
    EXPECT_EQ(served.get(served.page("/week"), "POST", form).status, 404);
    EXPECT_EQ(store.shoppingTicks(planKey).size(), 2);
}

TEST(PhoneServer, TakesTheColoursOfThePageStyle)
{
    ServedLibrary served;
    // Writes a sheet into the program folder and returns its path.
    const auto writeSheet = [&](const QString &name, const QByteArray &css) {
        QFile sheet(served.lib.appDir() + name);
        EXPECT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write(css);
        return sheet.fileName();
    };
    // Colours are taken from the body rule despite CRLF line ends and tabs.
    QString chosen = writeSheet("inkwash.css", "body\r\n{\r\n\tbackground-color: #F7F6F2;\r\n\tcolor: #333333;\r\n}\r\n");
    // The callback reads `chosen` by reference, so changing it switches the sheet for the next
    // request.
    served.pages->styleSheetPath = [&chosen] { return chosen; };
    Fetched page = served.get(served.page("/recipe/" + QString::number(served.kungPao)));
    // The sheet's colours land in the page's style as text colour, then background.
    EXPECT_TRUE(page.body.contains("color:#333333;background:#F7F6F2;"));
    // The policy's style hash follows the changed style.
    EXPECT_TRUE(page.header("Content-Security-Policy").contains("style-src " + scriptHash(page.body, "style")));

    // Only a plain colour is taken from the sheet.
    chosen = writeSheet("odd.css", "body {\n background-color: red;}</style><script>alert(1)</script>;\n color: #12345g;\n}\n");
    // A named colour and a malformed hex value are not taken, so the defaults #222 and #fff stay
    // and nothing after the sheet's closing tag reaches the page.
    page = served.get(served.page("/"));
    EXPECT_TRUE(page.body.contains("color:#222;background:#fff;"));
    EXPECT_FALSE(page.body.contains("alert"));
    // With no sheet chosen, the defaults apply as well.
    chosen.clear();
    EXPECT_TRUE(served.get(served.page("/")).body.contains("color:#222;background:#fff;"));
}
