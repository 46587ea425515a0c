// The pages in a real phone-sized browser: headless Chromium draws the
// start page and a recipe at ×2, and the screenshots are checked for
// Chinese characters drawn as glyphs (not as the boxes of a missing font)
// and for nothing running past the right edge of the screen.

#include "phonefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int ScreenWidth = 390;

QString chromium()
{
    for (const char *name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Runs the browser while this thread keeps serving; the screenshot or a
// null image. With KS_KEEP_SHOTS set to a folder, a copy is kept there as
// `name`.png to look at.
QImage screenshot(const QString &url, const QString &folder, const QString &name)
{
    const QString file = folder + QStringLiteral("/shot.png");
    QFile::remove(file);
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium(), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"), QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--hide-scrollbars"), QStringLiteral("--user-data-dir=") + folder + "/profile",
                               QStringLiteral("--screenshot=") + file,
                               QStringLiteral("--window-size=%1,844").arg(ScreenWidth), url});
    const bool done = QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 90000);
    if (!done) {
        browser.kill();
        browser.waitForFinished();
    }
    EXPECT_TRUE(done) << browser.readAll().toStdString();
    const QString kept = qEnvironmentVariable("KS_KEEP_SHOTS");
    if (!kept.isEmpty())
        QFile::copy(file, kept + QLatin1Char('/') + name + QStringLiteral(".png"));
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The page as the browser holds it after its script ran.
QString dumpedPage(const QString &url, const QString &folder)
{
    QProcess browser;
    browser.start(chromium(), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"), QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--user-data-dir=") + folder + "/profile", QStringLiteral("--dump-dom"), url});
    QByteArray out;
    QObject::connect(&browser, &QProcess::readyReadStandardOutput, [&] { out += browser.readAllStandardOutput(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 90000));
    out += browser.readAllStandardOutput();
    return QString::fromUtf8(out);
}

// Headless Chromium driven through its DevTools protocol over a pipe
// (fd 3 in, fd 4 out, each message ending in NUL), so that a test can act
// on a page as a cook's finger would, while this thread keeps serving.
class DrivenBrowser
{
public:
    DrivenBrowser(const QString &folder, const QString &url)
    {
        int toBrowser[2], fromBrowser[2];
        if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0)
            return;
        m_process.setChildProcessModifier([toBrowser, fromBrowser] {
            // Moved out of the way first: dup2 onto the same number would
            // keep close-on-exec.
            const int in = ::fcntl(toBrowser[0], F_DUPFD, 10);
            const int out = ::fcntl(fromBrowser[1], F_DUPFD, 10);
            ::dup2(in, 3);
            ::dup2(out, 4);
        });
        m_process.start(chromium(), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                     QStringLiteral("--disable-gpu"), QStringLiteral("--disable-background-networking"),
                                     QStringLiteral("--remote-debugging-pipe"),
                                     QStringLiteral("--user-data-dir=") + folder + "/driven", url});
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        m_write = toBrowser[1];
        m_read = fromBrowser[0];
        ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) | O_NONBLOCK);
    }
    ~DrivenBrowser()
    {
        if (m_write >= 0)
            ::close(m_write);
        if (m_read >= 0)
            ::close(m_read);
        m_process.kill();
        m_process.waitForFinished();
    }

    // The result of one command; an empty object when none came.
    QJsonObject call(const QString &method, const QJsonObject &params = {}, const QString &session = {})
    {
        QJsonObject message{{"id", ++m_id}, {"method", method}, {"params", params}};
        if (!session.isEmpty())
            message.insert("sessionId", session);
        const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        if (m_write < 0 || ::write(m_write, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return {};
        QJsonObject result;
        const bool answered = QTest::qWaitFor([&] {
            char chunk[65536];
            ssize_t got;
            while ((got = ::read(m_read, chunk, sizeof chunk)) > 0)
                m_buffer.append(chunk, got);
            qsizetype end;
            while ((end = m_buffer.indexOf('\0')) >= 0) {
                const QJsonObject reply = QJsonDocument::fromJson(m_buffer.left(end)).object();
                m_buffer.remove(0, end + 1);
                if (reply.value("id").toInt() == m_id) {
                    result = reply.value("result").toObject();
                    return true;
                }
            }
            return false;
        }, 30000);
        return answered ? result : QJsonObject();
    }

    // Attaches to the page the browser opened; false when there is none.
    bool attach()
    {
        for (const QJsonValue target : call("Target.getTargets").value("targetInfos").toArray()) {
            if (target["type"].toString() == "page") {
                m_session = call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}})
                                .value("sessionId")
                                .toString();
                return !m_session.isEmpty();
            }
        }
        return false;
    }

    QVariant evaluate(const QString &expression)
    {
        return call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, m_session)
            .value("result")
            .toObject()
            .value("value")
            .toVariant();
    }

private:
    QProcess m_process;
    int m_write = -1;
    int m_read = -1;
    int m_id = 0;
    QByteArray m_buffer;
    QString m_session;
};

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 140;
}

// The heading's characters, each an equal cell of the ink's bounding box
// in the top band: drawn glyphs differ from one another, the boxes of a
// missing font are all alike.
double smallestCellDifference(const QImage &shot, int characters)
{
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (isInk(shot.pixel(x, y))) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    if (right < left)
        return 0;
    const double cell = double(right - left + 1) / characters;
    double smallest = 1;
    for (int a = 0; a < characters; ++a) {
        for (int b = a + 1; b < characters; ++b) {
            int differing = 0, all = 0;
            for (int y = top; y <= bottom; ++y) {
                for (int dx = 0; dx < int(cell); ++dx) {
                    const bool inkA = isInk(shot.pixel(left + int(a * cell) + dx, y));
                    const bool inkB = isInk(shot.pixel(left + int(b * cell) + dx, y));
                    differing += inkA != inkB;
                    all += inkA || inkB;
                }
            }
            smallest = qMin(smallest, all ? double(differing) / all : 0.0);
        }
    }
    return smallest;
}

// Ink in the last pixels of the width: the body keeps 12 px free on the
// right, so only something wider than the screen reaches them.
int inkAtRightEdge(const QImage &shot)
{
    int found = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = shot.width() - 6; x < shot.width(); ++x)
            found += shot.pixel(x, y) != shot.pixel(shot.width() - 1, 0);
    }
    return found;
}

} // namespace

TEST(PhoneBrowser, DrawsChineseWithinAPhoneScreen)
{
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    ServedLibrary served;
    QTemporaryDir folder;

    const QImage start = screenshot(served.page("/"), folder.path(), QStringLiteral("start"));
    ASSERT_FALSE(start.isNull());
    EXPECT_EQ(start.width(), ScreenWidth);
    EXPECT_GT(smallestCellDifference(start, 5), 0.2) << "手机看菜谱 drawn as boxes";
    EXPECT_EQ(inkAtRightEdge(start), 0);

    const QImage recipe = screenshot(served.page("/recipe/" + QString::number(served.longLines) + "?x=2"), folder.path(), QStringLiteral("recipe-x2"));
    ASSERT_FALSE(recipe.isNull());
    EXPECT_GT(smallestCellDifference(recipe, 4), 0.2) << "番茄炒蛋 drawn as boxes";
    EXPECT_EQ(inkAtRightEdge(recipe), 0);
}

TEST(PhoneBrowser, RunsThePagesOwnScriptOnly)
{
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    ServedLibrary served;
    QTemporaryDir folder;
    // The cooking view: one step shown, its timer button made visible;
    // both only happen when the policy lets the page's script run.
    const QString steps = dumpedPage(served.page("/recipe/" + QString::number(served.kungPao) + "/steps"), folder.path());
    EXPECT_TRUE(steps.contains(QStringLiteral("<section class=\"step\" id=\"s1\">"))) << steps.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("<section class=\"step\" id=\"s2\" hidden=\"\">"))) << steps.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("<button type=\"button\" data-seconds=\"600\">")));
    // The recipe's own script never ran: its text is not even in the page.
    const QString recipe = dumpedPage(served.page("/recipe/" + QString::number(served.kungPao)), folder.path());
    EXPECT_TRUE(recipe.contains(zh("鸡胸肉 300克")));
    EXPECT_FALSE(recipe.contains(QStringLiteral("alert")));
}

// The shopping list ticked by the page's own script: a tap on the phone
// reaches the library (and so the desktop's list), and a tick made on the
// desktop shows on the phone within the script's 2 s look.
TEST(PhoneBrowser, TicksTheListFromThePageBothWays)
{
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    ServedLibrary served;
    TMainDataModule &store = *served.lib.store;
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    ASSERT_TRUE(store.addPlanDish(monday.addDays(6), PlanDish::Dinner, served.kungPao, 1));
    const QString planKey = store.planKey(shoppingListStart(monday, today), monday.addDays(6));
    QTemporaryDir folder;
    DrivenBrowser browser(folder.path(), served.page("/list?from=" + monday.toString(Qt::ISODate)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.attach(); }, 30000));
    const auto formOf = [](const char *item) {
        return QStringLiteral("[...document.querySelectorAll('[data-ticks] form')].find(f => f.elements.namedItem('item').value === '%1')")
            .arg(zh(item));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.evaluate(formOf("鸡胸肉") + " !== undefined").toBool(); }, 30000))
        << browser.evaluate("document.body.innerText").toString().toStdString();

    browser.evaluate(formOf("鸡胸肉") + ".querySelector('button').click()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.shoppingTicks(planKey).contains(zh("鸡胸肉")); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.evaluate(formOf("鸡胸肉") + ".classList.contains('done')").toBool(); }, 10000));

    ASSERT_TRUE(store.setShoppingTick(planKey, zh("花生米"), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.evaluate(formOf("花生米") + ".classList.contains('done')").toBool(); }, 10000));
    EXPECT_FALSE(browser.evaluate(formOf("干辣椒") + ".classList.contains('done')").toBool());
}
