/*
 * Tests the desktop assistant at three levels. AgentRequestQueue runs play, speak and move
 * requests one at a time. AgentCharacterFile parses, limits and strips drawings from a character
 * file, and AgentFrame shows those drawings as a window next to its owner. TAgentWin, the
 * controller, is tested through a FakeCharacter that logs each call. An AgentFixture swaps in
 * hooks for loading the character and for the start-up choice. A last test checks the character
 * file the build ships against the animation names the viewer asks for.
 */
#include "Agent.h"
#include "AgentCharacterFile.h"
#include "AgentFrame.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWindow>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A 10×10 red square used as the still drawing. The "wave" frame is the same drawing in blue, so
// the two always differ.
const QByteArray Still = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' fill='red'/></svg>";

// A small character: a still drawing, a second one, and one that is not SVG.
QByteArray characterBytes(const QByteArray &still = Still)
{
    // Three drawings: the still one, "wave", and "broken", which is not SVG at all. "greet" plays
    // wave then broken, each step with the value 20. Passing another still drawing lets tests make
    // the rest pose fail to decode.
    AgentCharacterFile c;
    c.name = QStringLiteral("Merlin");
    c.size = QSize(40, 50);
    c.rest = QStringLiteral("stand");
    c.frames.insert(QStringLiteral("stand"), still);
    c.frames.insert(QStringLiteral("wave"), QByteArray(Still).replace("red", "blue"));
    c.frames.insert(QStringLiteral("broken"), "not a drawing");
    c.animations.insert(QStringLiteral("greet"), {{QStringLiteral("wave"), 20}, {QStringLiteral("broken"), 20}});
    c.animationNames.insert(QStringLiteral("greet"), QStringLiteral("Greet"));
    return c.toBytes();
}

// Records what the controller asks, in order.
class FakeCharacter : public AgentCharacter
{
public:
    // Each call is logged as a string such as "Play greet", so a test compares whole scripts as
    // string lists.
    void Play(const QString &a) override { log << QStringLiteral("Play ") + a; }
    void Speak(const QString &t) override { log << QStringLiteral("Speak ") + t; }
    void Show() override { log << QStringLiteral("Show"); }
    void Hide() override { log << QStringLiteral("Hide"); }
    void MoveTo(int x, int y) override { log << QStringLiteral("MoveTo %1,%2").arg(x).arg(y); }
    // Fixed answers, so the controller always sees the same character size.
    int Width() const override { return 100; }
    int Height() const override { return 81; }
    // Keeps the menu caption and command list instead of logging them, so the tests read the
    // current menu entries directly.
    void SetCommands(const QString &c, const QList<AgentCommand> &cmds) override
    {
        caption = c;
        commands = cmds;
    }
    void ShowOptions() override { log << QStringLiteral("Options"); }

    QStringList log;
    QString caption;
    QList<AgentCommand> commands;
};

// Members are built in declaration order. dir and main therefore exist before agent is built from
// dir.path() and &main. Moving agent above them would hand it an unbuilt folder and parent.
struct AgentFixture
{
    QTemporaryDir dir;
    QWidget main;
    bool atStart = true;
    int loads = 0;
    FakeCharacter *fake = nullptr;
    TAgentWin agent{dir.path(), &main};

    // Replaces loading with a fresh FakeCharacter and a counter. fake always points at the last
    // one made. The start-up choice is kept in atStart.
    AgentFixture()
    {
        main.resize(400, 300);
        agent.agentAtStart = [this] { return atStart; };
        agent.setAgentAtStart = [this](bool on) { atStart = on; };
        agent.loadCharacter = [this](const QString &) {
            ++loads;
            fake = new FakeCharacter;
            return fake;
        };
    }
    // Puts the bytes where the controller looks for its character file. Without this file,
    // StartAssistant loads nothing.
    void writeCharacter(const QByteArray &bytes)
    {
        QFile f(dir.filePath(QStringLiteral("Merlin.acs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

// enqueue starts a request at once when the queue is idle and keeps the rest pending; each
// finished() starts the next. Trace: a starts with b and c pending; two finished() calls start b,
// then c; a third leaves the queue idle.
TEST(AgentRequestQueue, PerformsOneAtATimeInOrder)
{
    AgentRequestQueue queue;
    QStringList started;
    queue.perform = [&started](const AgentRequest &r) { started << r.text; };
    for (const char *name : {"a", "b", "c"})
        queue.enqueue({AgentRequest::Play, QString::fromLatin1(name), {}});
    EXPECT_EQ(started, QStringList{QStringLiteral("a")});
    EXPECT_EQ(queue.pending(), 2);
    queue.finished();
    queue.finished();
    EXPECT_EQ(started, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    queue.finished();
    EXPECT_FALSE(queue.busy());

    // Requests that end while they start still run in order, one by one.
    AgentRequestQueue instant;
    QStringList order;
    // This perform calls finished() from inside itself. enqueue("1") therefore runs 1, which
    // queues 3, which runs before enqueue("2") is even called. That gives the order 1, 3, 2 with
    // nothing left running.
    instant.perform = [&](const AgentRequest &r) {
        order << r.text;
        if (r.text == QLatin1String("1"))
            instant.enqueue({AgentRequest::Play, QStringLiteral("3"), {}});
        instant.finished();
    };
    instant.enqueue({AgentRequest::Play, QStringLiteral("1"), {}});
    instant.enqueue({AgentRequest::Play, QStringLiteral("2"), {}});
    EXPECT_EQ(order, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
    EXPECT_FALSE(instant.busy());
}

// A one-character text still gets at least 1500. Forty characters get more, and even 5000
// characters stay at or under 20000.
TEST(AgentFrame, BalloonTimeGrowsWithTheText)
{
    const int shortTime = SpeakDuration(QStringLiteral("嗨"));
    const int longer = SpeakDuration(QString(40, QChar(0x83DC)));
    EXPECT_GE(shortTime, 1500);
    EXPECT_GT(longer, shortTime);
    EXPECT_LE(SpeakDuration(QString(5000, QChar(0x83DC))), 20000);
}

TEST(AgentCharacterFile, RefusesWhatIsNotACharacter)
{
    AgentCharacterFile c;
    QString error;
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes(), &c, &error)) << error.toStdString();
    // Animation names match without regard to case, so "GREET" finds greet's two steps. "Wave"
    // names only a drawing, not an animation, and finds nothing.
    EXPECT_EQ(c.animation(QStringLiteral("GREET")).size(), 2);
    EXPECT_TRUE(c.animation(QStringLiteral("Wave")).isEmpty());

    QByteArray good = characterBytes();
    // These edits assume toBytes writes keys with the spacing shown. Otherwise a replace changes
    // nothing and that case equals the good file. The "20" edit turns every 20 in the file into
    // -5, including the step values.
    const QByteArray bad[] = {
        {},
        "{not json",
        QByteArray(good).replace("KitchenShelf character", "Other"),
        QByteArray(good).replace("\"rest\": \"stand\"", "\"rest\": \"sit\""),
        QByteArray(good).replace("\"width\": 40", "\"width\": 0"),
        QByteArray(good).replace("20", "-5"),
        QByteArray(good).replace("\"Greet\"", "\"Greet\": [], \"x\""),
    };
    for (const QByteArray &bytes : bad) {
        error.clear();
        EXPECT_FALSE(AgentCharacterFile::parse(bytes, &c, &error)) << bytes.left(80).toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(AgentCharacterFile, RefusesMoreDrawingsThanItMayHold)
{
    AgentCharacterFile c;
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes(), &c, nullptr));
    AgentCharacterFile many = c;
    // The loop adds MaxFrames drawings on top of the three already held, so the count is over the
    // limit by three.
    for (int i = 0; i < AgentCharacterFile::MaxFrames; ++i)
        many.frames.insert(QStringLiteral("f%1").arg(i), Still);
    QString error;
    EXPECT_FALSE(AgentCharacterFile::parse(many.toBytes(), &c, &error));
    EXPECT_FALSE(error.isEmpty());

    AgentCharacterFile large = c;
    // One drawing padded with MaxFrameBytes spaces is larger than the size limit allows.
    large.frames.insert(QStringLiteral("big"), Still + QByteArray(AgentCharacterFile::MaxFrameBytes, ' '));
    EXPECT_FALSE(AgentCharacterFile::parse(large.toBytes(), &c, &error));
}

TEST(AgentCharacterFile, DrawingsReachNothingOutsideTheFile)
{
    // For each drawing, kept must survive selfContained and dropped must vanish. An empty dropped
    // means nothing is checked for removal. References to local paths, relative files, web
    // addresses and external entities go; a data: image and a use of an id inside the drawing
    // stay.
    const struct
    {
        const char *svg;
        const char *kept;    // must still be there
        const char *dropped; // must be gone
    } cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
         "<image xlink:href='/etc/passwd' width='5' height='5'/><rect width='1' height='1'/></svg>",
         "<rect", "passwd"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><g><image href='pic.png'><title>t</title></image></g>"
         "<circle r='1'/></svg>",
         "<circle", "pic.png"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><image href='http://example.com/a.png'/></svg>", "<svg",
         "example.com"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><image href='data:image/png;base64,AAAA'/></svg>",
         "data:image/png", ""},
        {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
         "<rect id='r' width='1' height='1'/><use xlink:href='#r'/></svg>",
         "#r", ""},
        {"<!DOCTYPE svg [<!ENTITY e SYSTEM '/etc/passwd'>]><svg xmlns='http://www.w3.org/2000/svg'><rect/></svg>",
         "<rect", "passwd"},
    };
    for (const auto &c : cases) {
        const QByteArray out = AgentCharacterFile::selfContained(c.svg);
        EXPECT_TRUE(out.contains(c.kept)) << c.svg << " -> " << out.toStdString();
        if (*c.dropped) {
            EXPECT_FALSE(out.contains(c.dropped)) << c.svg << " -> " << out.toStdString();
        }
    }
    // A drawing that is not well-formed XML comes back empty.
    EXPECT_TRUE(AgentCharacterFile::selfContained("<svg><rect></svg>").isEmpty());
}

// A drawing that points at a FIFO would block the program for good if the
// drawing were loaded from it: nobody may open it for reading.
TEST(AgentFrame, DrawingPointingAtAFifoOpensNothing)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("frame.png")));
    // A named pipe sits where the drawing's image points. Opening it for reading would wait for a
    // writer that never comes.
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QByteArray still = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                             "width='10' height='10'><image xlink:href='" + fifo + "' width='10' height='10'/>"
                             "<rect width='10' height='10' fill='red'/></svg>";

    // Should a reader block on the FIFO after all, this releases it and
    // the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::atomic<bool> someoneRead{false};
    // The watchdog waits up to 100 × 50 ms. It then opens the pipe for writing without blocking,
    // which only succeeds if a reader holds it open. Success both records that and releases a
    // reader stuck on it.
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done)
            return;
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            someoneRead = true;
            ::close(fd);
        }
    });

    AgentCharacterFile file;
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes(still), &file, nullptr));
    {
        // The frame lives only in this block, so it is destroyed before the pipe is checked below.
        AgentFrame frame(file);
        EXPECT_TRUE(frame.isUsable());
        frame.Show();
        frame.Play(QStringLiteral("greet"));
        // Playing "greet" makes the frame draw each step; the wait ends once the queue is idle.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.queue().busy(); }, 4000));
    }
    // Nobody holds the FIFO open for reading now.
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(fd, 0);
    if (fd >= 0)
        ::close(fd);
    // Stops the watchdog early so join does not wait out its full loop.
    done = true;
    watchdog.join();
    EXPECT_FALSE(someoneRead);
}

// The character and its balloon stay with the main window instead of
// above every window, so dialogs and the tips window come above them.
TEST(AgentFrame, StaysWithItsOwnerNotAboveEveryWindow)
{
    QWidget main;
    main.show();
    AgentCharacterFile file;
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes(), &file, nullptr));
    AgentFrame frame(file);
    frame.setOwnerWindow(&main);
    frame.Show();
    frame.Speak(QStringLiteral("你好"));
    // The balloon is its own top-level widget, found by its object name once the speech request
    // has started.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.queue().pending() == 0; }, 4000));
    QWidget *balloon = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("AgentBalloon"))
            balloon = w;
    ASSERT_TRUE(balloon);
    // The character and its balloon must both lack the stays-on-top flag and have the main window
    // as their transient parent.
    for (QWidget *w : {static_cast<QWidget *>(&frame), balloon}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
    }
}

namespace {

// Counts the times a window was put back on top of the others.
struct RaiseCounter : QObject
{
    int raised = 0;
    // Returns false so the event still reaches the watched window; the filter only counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raised;
        return false;
    }
};

} // namespace

// Without a window manager the window shown last is on top: a balloon
// shown while a message box is open must not cover its buttons, so the
// program's open dialogs go back above the character each time it shows.
TEST(AgentFrame, ComesUpBelowTheProgramsOpenDialogs)
{
    QWidget main;
    main.show();
    AgentCharacterFile file;
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes(), &file, nullptr));
    AgentFrame frame(file);
    frame.setOwnerWindow(&main);
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("确定吗？"), QMessageBox::Ok, &main);
    // open() shows the message box; the second dialog is built but never shown.
    box.open();
    QDialog closed(&main);
    RaiseCounter boxRaised, closedRaised;
    box.installEventFilter(&boxRaised);
    closed.installEventFilter(&closedRaised);

    frame.Show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.queue().pending() == 0 && !frame.queue().busy(); }, 4000));
    // Showing the character raises the open message box once; speaking then raises it a second
    // time.
    EXPECT_EQ(boxRaised.raised, 1);
    frame.Speak(QStringLiteral("你好"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxRaised.raised == 2; }, 4000));
    EXPECT_EQ(closedRaised.raised, 0); // a dialog not on screen stays as it is
}

TEST(AgentFrame, PlaysAnimationsAndFallsBackToTheStillDrawing)
{
    AgentCharacterFile file;
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes(), &file, nullptr));
    // With 200 as the second argument, the 40×50 character reports 80×100.
    AgentFrame frame(file, 200);
    ASSERT_TRUE(frame.isUsable());
    EXPECT_EQ(QSize(frame.Width(), frame.Height()), QSize(80, 100));

    frame.Show();
    // Four requests go in one after another: a greeting with an undecodable step, an unknown name,
    // speech and a move. The first runs at once and at least three wait.
    frame.Play(QStringLiteral("greet"));       // one drawing does not decode
    frame.Play(QStringLiteral("NoSuchThing")); // the still drawing instead
    frame.Speak(QStringLiteral("你好"));
    frame.MoveTo(30, 40);
    EXPECT_TRUE(frame.queue().busy());
    EXPECT_GE(frame.queue().pending(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.queue().busy(); }, 8000));
    // The move runs last, so the window ends where MoveTo asked.
    EXPECT_EQ(frame.pos(), QPoint(30, 40));
    EXPECT_TRUE(frame.isVisible());

    AgentCharacterFile noStill;
    // Parse accepts a still drawing of "<svg", but a frame whose rest drawing cannot decode is not
    // usable.
    ASSERT_TRUE(AgentCharacterFile::parse(characterBytes("<svg"), &noStill, nullptr));
    EXPECT_FALSE(AgentFrame(noStill).isUsable());
}

TEST(Agent, CornerAndCentreArithmetic)
{
    struct Case { QPoint origin; QSize size; QSize own; int dx, dy; QPoint corner, centre; };
    // Both targets halve sizes with integer division. The corner is origin + size − own/2 − d; the
    // centre is origin + size/2 − own/2 − d. Second case for x: 50 + 1001 − 50 − 10 = 991 and 50 +
    // 500 − 50 − 10 = 490. The third case shows a negative origin carried through: −30 + 7 − 1 =
    // −24.
    const Case cases[] = {
        {{0, 0}, {1000, 700}, {128, 128}, 0, 0, {936, 636}, {436, 286}},
        {{50, 20}, {1001, 701}, {101, 81}, 10, 60, {991, 621}, {490, 270}},
        {{-30, 0}, {7, 5}, {3, 3}, 0, 0, {-24, 4}, {-28, 1}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AgentCornerTarget(c.origin, c.size, c.own, c.dx, c.dy), c.corner);
        EXPECT_EQ(AgentCentreTarget(c.origin, c.size, c.own, c.dx, c.dy), c.centre);
    }
}

TEST(Agent, WithoutACharacterFileNothingHappens)
{
    // With no character file in the folder, StartAssistant never calls the load hook.
    AgentFixture f;
    f.agent.StartAssistant();
    EXPECT_FALSE(f.agent.available());
    EXPECT_EQ(f.loads, 0);
    EXPECT_EQ(f.agent.character(), nullptr);
}

TEST(Agent, StartingAgainWelcomesAgainWithoutLoading)
{
    AgentFixture f;
    f.writeCharacter(characterBytes());
    f.agent.StartAssistant();
    ASSERT_TRUE(f.agent.available());
    ASSERT_EQ(f.loads, 1);
    // The welcome script has eleven calls. It hides first, shows third, speaks the welcome with
    // the build's version eighth and plays RestPose last.
    const QStringList firstWelcome = f.fake->log;
    ASSERT_EQ(firstWelcome.size(), 11);
    EXPECT_EQ(firstWelcome.first(), QStringLiteral("Hide"));
    EXPECT_EQ(firstWelcome.at(2), QStringLiteral("Show"));
    EXPECT_EQ(firstWelcome.at(7), QStringLiteral("Speak 欢迎使用Vuvu美食菜谱" KS_VERSION "，这个版本可以让你看到更多美食喔。"));
    EXPECT_EQ(firstWelcome.last(), QStringLiteral("Play RestPose"));

    // A second start reuses the loaded character, so loads stays 1 and the same eleven calls are
    // logged again.
    f.agent.StartAssistant();
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.fake->log, firstWelcome + firstWelcome);
}

TEST(Agent, MenuOffersTheOtherStartChoiceAfterEachChange)
{
    AgentFixture f;
    f.writeCharacter(characterBytes());
    f.agent.StartAssistant();
    // Eight menu entries under the caption set by the controller. Entry 2 is a separator of 21
    // underscores, and entry 5 holds the start-up choice.
    ASSERT_EQ(f.fake->commands.size(), 8);
    EXPECT_EQ(f.fake->caption, QStringLiteral("Vuvu"));
    EXPECT_EQ(f.fake->commands.at(2).caption, QString(21, QLatin1Char('_')));
    EXPECT_EQ(f.fake->commands.at(5).caption, QStringLiteral("下次启动不要显示我"));

    // Running entry 5 by its own name flips the stored start choice. It also rewrites that entry's
    // name and caption so the menu then offers the opposite choice.
    f.fake->onCommand(f.fake->commands.at(5).name);
    EXPECT_FALSE(f.atStart);
    EXPECT_EQ(f.fake->commands.at(5).name, QStringLiteral("StartWithMerlin"));
    EXPECT_EQ(f.fake->commands.at(5).caption, QStringLiteral("下次启动显示我"));

    f.fake->onCommand(f.fake->commands.at(5).name);
    EXPECT_TRUE(f.atStart);
    EXPECT_EQ(f.fake->commands.at(5).caption, QStringLiteral("下次启动不要显示我"));
}

TEST(Agent, CommandsAndEventsRunTheirScripts)
{
    AgentFixture f;
    f.writeCharacter(characterBytes());
    // A fixed tip replaces the random pick, so the chat script's speech is known in advance.
    f.agent.pickTip = [] { return TSingleTip{QStringLiteral("T"), QStringLiteral("\u3000\u3000小窍门")}; };
    f.agent.StartAssistant();

    struct Case { std::function<void()> act; QStringList expected; };
    // Command names match case exactly: "intro" runs a script while "Intro" and "SPE1" run
    // nothing. "ACO" only opens the options.
    const Case cases[] = {
        {[&] { f.fake->onCommand(QStringLiteral("intro")); },
         {QStringLiteral("Play alert"), QStringLiteral("Speak 很久很久以前，有个很伟大的魔法师"), QStringLiteral("Play read"),
          QStringLiteral("Speak 他的名字就是梅林，呵呵，也就是我。"), QStringLiteral("Play restpose")}},
        {[&] { f.fake->onCommand(QStringLiteral("introvemu")); },
         {QStringLiteral("Play Announce"), QStringLiteral("Play restpose"), QStringLiteral("Speak Vuvu啊，大概是个想当魔法师的学徒吧")}},
        {[&] { f.fake->onCommand(QStringLiteral("ACO")); }, {QStringLiteral("Options")}},
        {[&] { f.fake->onCommand(QStringLiteral("SPE1")); }, {}},
        {[&] { f.fake->onCommand(QStringLiteral("Intro")); }, {}},
        {[&] { f.fake->onDblClick(); },
         {QStringLiteral("Play GestureUp"), QStringLiteral("Speak 不要在老人家身上指来指去的，想看菜单按右键。"), QStringLiteral("Play restpose")}},
        {[&] { f.fake->onDragComplete(); },
         {QStringLiteral("Play alert"), QStringLiteral("Speak 轻点，轻点，不要乱扔"), QStringLiteral("Play restpose")}},
        {[&] { f.fake->onRestart(); }, {QStringLiteral("Speak 嗨，我又回来啦！")}},
    };
    for (const Case &c : cases) {
        f.fake->log.clear();
        c.act();
        EXPECT_EQ(f.fake->log, c.expected) << c.expected.join(QLatin1Char('|')).toStdString();
    }

    // Chat: one of the random acts, then the tip, then rest.
    f.fake->log.clear();
    f.fake->onCommand(QStringLiteral("RandomChat"));
    ASSERT_GE(f.fake->log.size(), 3);
    EXPECT_EQ(f.fake->log.mid(f.fake->log.size() - 2),
              (QStringList{QStringLiteral("Speak \u3000\u3000小窍门"), QStringLiteral("Play Restpose")}));
    // What comes before the tip must be one of RandomActs with each "Play " prefix taken off. That
    // means a random act is made of plays only.
    QStringList act = f.fake->log.mid(0, f.fake->log.size() - 2);
    act.replaceInStrings(QStringLiteral("Play "), QString());
    EXPECT_TRUE(TAgentWin::RandomActs().contains(act)) << act.join(QLatin1Char(',')).toStdString();
}

TEST(Agent, DamagedCharacterFileLeavesTheAssistantUnavailable)
{
    // An empty file, non-JSON bytes and a character whose rest drawing will not decode. Here the
    // real loader is used, not the fixture's hook.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("garbage"), characterBytes("<svg")}) {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("Merlin.acs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QWidget main;
        TAgentWin agent(dir.path(), &main);
        agent.StartAssistant();
        EXPECT_FALSE(agent.available());
        EXPECT_EQ(agent.character(), nullptr);
    }
}

TEST(Agent, ShippedCharacterMovesInEveryAnimationTheViewerUses)
{
    QFile f(QStringLiteral(KS_PROGRAM_DIR "/Merlin.acs"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the build packs Merlin.acs into the program folder";
    AgentCharacterFile c;
    QString error;
    ASSERT_TRUE(AgentCharacterFile::parse(f.readAll(), &c, &error)) << error.toStdString();

    // Several names differ only in case, such as RestPose, restpose and Restpose. Each must still
    // find an animation, because lookup ignores case.
    QStringList used{QStringLiteral("Greet"), QStringLiteral("RestPose"), QStringLiteral("Explain"),
                     QStringLiteral("Congratulate_2"), QStringLiteral("alert"), QStringLiteral("read"),
                     QStringLiteral("restpose"), QStringLiteral("Announce"), QStringLiteral("GestureUp"),
                     QStringLiteral("Restpose")};
    for (const QStringList &act : TAgentWin::RandomActs())
        used += act;
    // Every shipped drawing looks the same after the outside references
    // are taken out.
    const auto draw = [](const QByteArray &svg) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QSvgRenderer(svg).render(&p);
        return image;
    };
    for (auto it = c.frames.cbegin(); it != c.frames.cend(); ++it)
        EXPECT_EQ(draw(AgentCharacterFile::selfContained(it.value())), draw(it.value())) << it.key().toStdString();

    const QByteArray still = c.frames.value(c.rest);
    for (const QString &name : std::as_const(used)) {
        const QList<AgentCharacterFile::Step> steps = c.animation(name);
        ASSERT_FALSE(steps.isEmpty()) << name.toStdString();
        // Rest poses and names ending in Return are only checked for having steps. Every other
        // animation needs at least one step whose drawing differs from the still one.
        if (name.compare(QLatin1String("RestPose"), Qt::CaseInsensitive) == 0
            || name.endsWith(QLatin1String("Return")))
            continue; // these bring the character back to standing still
        bool moves = false;
        for (const AgentCharacterFile::Step &s : steps) {
            EXPECT_TRUE(c.frames.contains(s.frame)) << name.toStdString() << ": " << s.frame.toStdString();
            moves = moves || c.frames.value(s.frame) != still;
        }
        EXPECT_TRUE(moves) << name.toStdString() << " only stands still";
    }
}
