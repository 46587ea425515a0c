/*
 * Tests the cook mode: KitchenTimers driven by a FakeClock, a CookRecipe's cards and the
 * ingredient lines each step uses, and a CookWindow on a SessionFixture's session (keys, clicks,
 * timers, the remembered card, type size, servings, reading aloud, the generated tone). Timers
 * belong to the session's KitchenTimers rather than to a window, so they keep running after a
 * window closes and while another recipe is open. Time moves only when a test advances the fake
 * clock, and endings are seen only when check() runs afterwards. Card 0 is the preparation card,
 * the steps follow, and the tip card comes last.
 */
#include "CookWindow.h"
#include "FitText.h"
#include "KitchenTimers.h"
#include "SpeechVoice.h"
#include "TimerStrip.h"
#include "cookfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ends as the clock says, never as the poll counts.
TEST(KitchenTimers, ThreeAtOncePausedAndLengthened)
{
    FakeClock clock;
    KitchenTimers timers(clock);
    QStringList ended;
    QObject::connect(&timers, &KitchenTimers::finished, [&](const KitchenTimer &t) { ended << t.name; });

    // The start arguments are recipe, step number, action, length in seconds and a key; here rest
    // runs 600 s, fry 300 s and braise 120 s, all from t = 0.
    const int rest = timers.start(u8("宫保鸡丁"), 1, u8("腌"), 600, QStringLiteral("1:0"));
    const int fry = timers.start(u8("宫保鸡丁"), 2, u8("炸"), 300, QStringLiteral("2:0"));
    const int braise = timers.start(u8("宫保鸡丁"), 4, u8("焖"), 120, QStringLiteral("4:0"));
    // A second start with the same key "4:0" returns the running timer's id instead of adding a
    // fourth.
    EXPECT_EQ(timers.start(u8("宫保鸡丁"), 4, u8("焖"), 120, QStringLiteral("4:0")), braise) << "one per button";
    EXPECT_EQ(timers.activeCount(), 3);
    // The displayed name is built from the step number and the action.
    EXPECT_EQ(timers.find(braise)->name, u8("第4步 焖"));

    clock.advanceSeconds(60);
    // At t = 60 the fry timer has 300 − 60 = 240 s left, and pausing keeps that amount while the
    // clock goes on.
    timers.pause(fry); // 240 s left, frozen
    // At t = 60 braise has 60 s left, so one added minute makes 120 s, ending at t = 180.
    timers.addMinute(braise); // 60 + 60 s left
    // This reaches t = 179: braise has 1 s left, fry still shows its frozen 240 s, and nothing has
    // ended.
    clock.advanceSeconds(119);
    timers.check();
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(timers.remainingMs(fry), 240'000);
    EXPECT_EQ(timers.remainingMs(braise), 1'000);

    clock.advanceSeconds(1);
    timers.check();
    // The second check at t = 180 must not report braise again, because the timer is already
    // Finished.
    timers.check();
    EXPECT_EQ(ended, QStringList{u8("第4步 焖")}) << "once";
    EXPECT_EQ(timers.find(braise)->state, KitchenTimer::Finished);

    timers.resume(fry);
    // Fry restarts at t = 180 with 240 s, and the added minute makes 300 s, so it ends at t = 480.
    timers.addMinute(fry); // paused or running, a minute more: ends at 480 s
    clock.advanceSeconds(299);
    timers.check();
    EXPECT_EQ(ended.size(), 1);
    // At t = 479 rest, which was never paused, has 600 − 479 = 121 s left.
    EXPECT_EQ(timers.remainingMs(rest), 121'000);
    clock.advanceSeconds(1);
    timers.check();
    EXPECT_EQ(ended, (QStringList{u8("第4步 焖"), u8("第2步 炸")}));
    // t = 600: rest ends, which makes three endings and no active timers.
    clock.advanceSeconds(120);
    timers.check();
    EXPECT_EQ(ended.size(), 3);
    EXPECT_EQ(timers.activeCount(), 0);

    // Finished timers stay in the list until removed: three entries minus braise leaves two.
    timers.remove(braise);
    EXPECT_EQ(timers.timers().size(), 2);
}

TEST(CookRecipe, CardsAndTheIngredientsEachStepUses)
{
    const CookRecipe recipe = sampleRecipe();
    // Seven cards: card 0 for preparation, cards 1 to 5 for the steps, card 6 for the tip.
    EXPECT_EQ(recipe.cardCount(), 7); // preparation, five steps, the tip
    EXPECT_TRUE(recipe.isTipCard(6));
    EXPECT_EQ(recipe.cardStep(6)->text, u8("花生米最后放才脆。"));
    // The preparation card has no step behind it.
    EXPECT_EQ(recipe.cardStep(0), nullptr);

    const auto uses = [&](int card, double servings) {
        QStringList lines;
        for (int line : recipe.ingredientsOfCard(card))
            lines << recipe.ingredientText(line, servings);
        return lines;
    };
    // Quantities scale with the servings, while a line with no amount such as 盐 适量 stays as
    // written.
    EXPECT_EQ(uses(1, 2), (QStringList{u8("鸡胸肉 600克"), u8("盐 适量")}));
    // At half a serving, both items on one ingredient line are scaled and come out as 半勺.
    EXPECT_EQ(uses(4, 0.5), (QStringList{u8("生抽 半勺，醋 半勺")}));
    EXPECT_TRUE(uses(3, 1).contains(u8("干辣椒 10个")));
    // A range such as 3-5分钟 gives its upper bound, 300 s, as the card's first duration.
    EXPECT_EQ(recipe.cardDurations(2).value(0).seconds, 300);
    // Card 2 here is the tip card, and it offers no duration even though its text names a minute.
    EXPECT_TRUE(CookRecipe(u8("菜"), QString(), u8("1. 炒。\n提示：前后不过一分钟。")).cardDurations(2).isEmpty());
}

class CookWindowTest : public ::testing::Test
{
protected:
    SessionFixture fx;
    // Each window uses the fixture's session and a fixed size, and the test waits until it is
    // exposed so key and mouse events reach it.
    CookWindow *open(const CookRecipe &recipe = sampleRecipe(), double servings = 1)
    {
        auto *w = new CookWindow(fx.session.get(), recipe, servings, PageColours());
        w->resize(1280, 800);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    // Reads the counter label, which shows the card's place, for example 准备 · 共5步 on card 0.
    static QString counter(CookWindow *w)
    {
        return w->findChild<QLabel *>(QStringLiteral("CookCounter"))->text();
    }
};

TEST_F(CookWindowTest, KeysAndClicksMoveThroughTheCards)
{
    QPointer<CookWindow> w = open();
    EXPECT_EQ(w->card(), 0);
    EXPECT_EQ(counter(w), u8("准备 · 共5步"));
    // Each key with the card expected after it; Left on card 0 stays at 0 because movement stops
    // at the first card.
    const struct
    {
        Qt::Key key;
        int card;
    } presses[] = {
        {Qt::Key_Right, 1},    {Qt::Key_Space, 2},     {Qt::Key_PageDown, 3}, {Qt::Key_Left, 2},
        {Qt::Key_Backspace, 1}, {Qt::Key_PageUp, 0},    {Qt::Key_Left, 0},     {Qt::Key_PageDown, 1},
    };
    for (const auto &p : presses) {
        QTest::keyClick(w, p.key);
        EXPECT_EQ(w->card(), p.card) << QTest::toString(p.key);
    }
    EXPECT_EQ(counter(w), u8("第1步 / 共5步"));
    EXPECT_EQ(w->findChild<FitText *>(QStringLiteral("StepText"))->text(), u8("鸡胸肉切丁，加盐腌10分钟。"));

    // a click on the card: right third on, left third back, middle nothing
    auto *stack = w->findChild<FitText *>(QStringLiteral("StepText"))->parentWidget();
    // The centre of the card area, mapped into window coordinates, supplies the y for clicks near
    // the right edge, the middle and the left edge.
    const QPoint mid = stack->mapTo(w.data(), stack->rect().center());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 20, mid.y()));
    EXPECT_EQ(w->card(), 2);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, mid.y()));
    EXPECT_EQ(w->card(), 2);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, mid.y()));
    EXPECT_EQ(w->card(), 1);

    // the whole list one key away, and back
    QTest::keyClick(w, Qt::Key_L);
    // L toggles the full ingredient list on and off.
    EXPECT_TRUE(w->showsIngredients());
    QTest::keyClick(w, Qt::Key_L);
    EXPECT_FALSE(w->showsIngredients());

    // to the end: the tip card, and no further
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(w, Qt::Key_Right);
    // Ten presses from card 1 stop at card 6, the tip card, and the counter then shows 提示.
    EXPECT_EQ(w->card(), 6);
    EXPECT_EQ(counter(w), u8("提示"));

    QTest::keyClick(w, Qt::Key_Escape);
    // Escape closes the window, and the window is deleted afterwards, which the QPointer shows by
    // going null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
}

TEST_F(CookWindowTest, TimersOutliveTheWindowAndTheRecipe)
{
    QPointer<CookWindow> w = open();
    QTest::keyClick(w, Qt::Key_Right); // step 1: 腌10分钟
    QTest::keyClick(w, Qt::Key_T);
    // A second T on the same card finds the existing timer and adds none, so one timer is running.
    QTest::keyClick(w, Qt::Key_T); // the same timer, not a second one
    QTest::keyClick(w, Qt::Key_Right); // step 2: 炸3-5分钟, by its button
    auto *button = w->findChild<QPushButton *>(QStringLiteral("StepTimer"));
    ASSERT_NE(button, nullptr);
    // The step's button offers the upper bound of the range and says so in its label.
    EXPECT_EQ(button->text(), u8("⏱ 5分钟（按3-5分钟的上限）"));
    button->click();
    KitchenTimers *timers = fx.session->timers();
    // Two timers are running: step 1 started with T and step 2 started with the button.
    ASSERT_EQ(timers->activeCount(), 2);
    EXPECT_EQ(timers->timers().at(1).name, u8("第2步 炸"));
    auto *strip = w->findChild<TimerStrip *>();
    // The strip shows one chip per timer in the session.
    EXPECT_EQ(strip->findChildren<QWidget *>(QStringLiteral("TimerChip")).size(), 2);

    // leave, and cook another dish meanwhile
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
    QPointer<CookWindow> other = open(sampleRecipe(u8("鱼香肉丝")));
    QTest::keyClick(other, Qt::Key_Right);
    QTest::keyClick(other, Qt::Key_T);
    // The new timer joins the two left by the closed window, making three.
    EXPECT_EQ(timers->activeCount(), 3);
    const auto names = other->findChild<TimerStrip *>()->findChildren<QLabel *>(QStringLiteral("TimerName"));
    QStringList shown;
    for (QLabel *l : names)
        shown << l->text();
    // A timer from another recipe is labelled with its recipe name, while the open recipe's own
    // timer shows only its step.
    EXPECT_TRUE(shown.contains(u8("宫保鸡丁 第1步 腌"))) << qPrintable(shown.join(u'|'));
    EXPECT_TRUE(shown.contains(u8("第1步 腌")));

    QSignalSpy ended(fx.session.get(), &CookSession::timerEnded);
    QSignalSpy alarms(fx.session.get(), &CookSession::alarmMessage);
    // At five minutes only the 300 s fry timer has ended, while both step-1 timers are still
    // running.
    fx.clock.advanceSeconds(5 * 60);
    timers->check();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<KitchenTimer>().recipe, u8("宫保鸡丁"));
    // no desktop here: the window says it, and the tone was played whole
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_EQ(alarms.at(0).at(0).toString(), u8("宫保鸡丁：第2步 炸的时间到了"));
    EXPECT_EQ(other->noticeText(), alarms.at(0).at(0).toString());
    ASSERT_NE(fx.toneOutput, nullptr);
    const qsizetype toneBytes = TimerTonePcm(TimerTone::SampleRate).size();
    // The tone output receives the whole PCM buffer from TimerTonePcm at the tone's sample rate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.toneOutput->pcm().size() == toneBytes; }));

    fx.clock.advanceSeconds(5 * 60);
    // By the ten-minute mark the two remaining timers have also ended, making three in all.
    timers->check();
    EXPECT_EQ(ended.size(), 3);
    other->close();
}

TEST_F(CookWindowTest, ReturnsToTheCardItWasLeftAt)
{
    QPointer<CookWindow> w = open();
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Right);
    w->close();
    QPointer<CookWindow> other = open(sampleRecipe(u8("鱼香肉丝")));
    EXPECT_EQ(other->card(), 0);
    QTest::keyClick(other, Qt::Key_Right);
    other->close();
    w = open();
    // Each recipe's card is kept in the session for the whole run, so opening another recipe does
    // not reset it.
    EXPECT_EQ(w->card(), 3) << "kept for the run";
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));

    // The restart loads the session again from its stored state.
    fx.restart();
    EXPECT_EQ(fx.session->cardOf(u8("宫保鸡丁")), 3) << "the last recipe kept across restarts";
    // 鱼香肉丝 was left at card 1 but comes back as 0, because only the recipe opened last keeps its
    // card across a restart.
    EXPECT_EQ(fx.session->cardOf(u8("鱼香肉丝")), 0);
}

TEST_F(CookWindowTest, LargeTypeThatFitsAndServingsInside)
{
    QPointer<CookWindow> w = open();
    w->resize(1920, 1080);
    QTest::keyClick(w, Qt::Key_Right);
    auto *step = w->findChild<FitText *>(QStringLiteral("StepText"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->height() > 200; }));
    // In a 1920×1080 window the step text reaches at least 32 points and still fits.
    EXPECT_GE(w->stepPointSize(), 32);
    EXPECT_TRUE(step->fits());

    QSignalSpy changed(w.data(), &CookWindow::servingsChanged);
    w->setServings(2);
    // setServings emits servingsChanged once, and the ingredient label of the step is redrawn at
    // the new amount.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(w->findChild<QLabel *>(QStringLiteral("StepIngredients"))->text().contains(u8("鸡胸肉 600克")));

    // a very long step shrinks rather than being cut
    QString longText;
    // Forty repeats of the sentence give text far too long for 1280×800 at full size, so the test
    // waits until FitText has shrunk it enough to fit.
    for (int i = 0; i < 40; ++i)
        longText += u8("小火慢慢翻炒，让每一块都均匀裹上酱汁。");
    QPointer<CookWindow> longOne = open(CookRecipe(u8("长菜"), u8("盐 1克"), u8("1. ") + longText));
    longOne->resize(1280, 800);
    QTest::keyClick(longOne, Qt::Key_Right);
    auto *longStep = longOne->findChild<FitText *>(QStringLiteral("StepText"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return longStep->fits(); }));
    longOne->close();
    w->close();
}

// A voice that writes down what it is asked to do.
class RecordingVoice : public SpeechVoice
{
public:
    // Records every request in call order, with markers for pause, resume and stop.
    QStringList said;
    bool available() const override { return true; }
    void speak(const QString &text) override { said << text; }
    void pause() override { said << QStringLiteral("(pause)"); }
    void resume() override { said << QStringLiteral("(resume)"); }
    void stop() override { said << QStringLiteral("(stop)"); }
};

TEST(CookWindowVoice, ReadsEachCardWhenAskedAndStopsOnLeaving)
{
    QTemporaryDir dir;
    FakeClock clock;
    RecordingVoice voice;
    const QString ini = dir.filePath(QStringLiteral("cookbook.ini"));
    // The session stores its settings in the temporary ini file and gets this test's voice; no
    // tone output and no desktop notifier.
    auto session = std::make_unique<CookSession>(ini, clock, &voice, nullptr, nullptr);
    int stoppedOtherReading = 0;
    // Counts each time the session is about to speak.
    session->beforeSpeaking = [&] { ++stoppedOtherReading; };

    QPointer<CookWindow> w = new CookWindow(session.get(), sampleRecipe(), 1, PageColours());
    w->show();
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_TRUE(voice.said.isEmpty()) << "朗读 is off";
    // R reads the current card once, as its step number followed by its text, even though reading
    // aloud is off.
    QTest::keyClick(w, Qt::Key_R);
    EXPECT_EQ(voice.said, QStringList{u8("第1步，鸡胸肉切丁，加盐腌10分钟。")});

    voice.said.clear();
    // Turning reading aloud on reads the current card at once, and each card reached later is then
    // read too.
    w->findChild<QPushButton *>(QStringLiteral("CookReadAloud"))->click(); // reads the card at once
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(voice.said, (QStringList{u8("第1步，鸡胸肉切丁，加盐腌10分钟。"), u8("第2步，花生米小火炸3-5分钟，捞出。")}));
    // Three readings so far (R, the button and Right), and each one called beforeSpeaking first.
    EXPECT_EQ(stoppedOtherReading, 3);

    // the ended timer is said too, and leaving stops the voice
    voice.said.clear();
    QTest::keyClick(w, Qt::Key_T);
    clock.advanceSeconds(300);
    session->timers()->check();
    // Once the 300 s timer of step 2 ends, the voice announces it by step number.
    EXPECT_EQ(voice.said, QStringList{u8("第2步的时间到了")});
    w->close();
    EXPECT_EQ(voice.said.last(), QStringLiteral("(stop)"));

    // 朗读 is remembered
    session = std::make_unique<CookSession>(ini, clock, &voice, nullptr, nullptr);
    // A new session on the same ini file finds reading aloud still switched on.
    EXPECT_TRUE(session->readAloud());
}

TEST(TimerTone, ThreeBeepsMadeByTheProgram)
{
    const int rate = 22050;
    const QByteArray pcm = TimerTonePcm(rate);
    // The PCM is 16-bit mono samples, so the sample count is half the byte count; at 22050 Hz
    // about 16537 samples make 0.75 s.
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    EXPECT_NEAR(double(n) / rate, 0.75, 0.01);
    // loud beeps with silence between, starting and ending quietly
    int runs = 0;
    bool inBeep = false;
    qint16 peak = 0;
    for (qsizetype i = 0; i < n; ++i) {
        peak = std::max<qint16>(peak, qint16(std::abs(s[i])));
        const bool loud = std::abs(s[i]) > 1000;
        if (loud && !inBeep)
            ++runs;
        if (loud)
            inBeep = true;
        else if (i + 200 < n && std::all_of(s + i, s + i + 200, [](qint16 v) { return std::abs(v) < 1000; }))
            inBeep = false;
    }
    EXPECT_EQ(runs, 3);
    EXPECT_GT(peak, 15000);
    // The first sample is close to silence, so the tone starts quietly.
    EXPECT_LT(std::abs(s[0]), 100);
}

} // namespace
