// Reading aloud: the state machine of the three commands against a voice
// that only records what it was asked, and the text that is read.
#include "SpeechCookbook.h"
#include "SpeechVoice.h"
#include "recipefixture.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// A SpeechVoice that reports itself installed or not and records every request as one string in
// calls, so a test can compare the exact sequence of requests the state machine made.
class FakeVoice : public SpeechVoice
{
public:
    // installed fixes what available() answers for the whole life of the voice.
    explicit FakeVoice(bool installed)
        : m_installed(installed)
    {
    }
    bool available() const override { return m_installed; }
    // Logs the first line of the text: the recipe's name.
    void speak(const QString &text) override { calls << QStringLiteral("speak ") + text.section(u'\r', 0, 0); }
    // pause, resume and stop each log one word and make no sound.
    void pause() override { calls << QStringLiteral("pause"); }
    void resume() override { calls << QStringLiteral("resume"); }
    void stop() override { calls << QStringLiteral("stop"); }
    // Emits finished as a real voice would at the end of its text; run() calls it for step F.
    void finishText() { emit finished(); }

    QStringList calls;

private:
    bool m_installed;
};

// Wires one SpeechCookbook to a fake voice, three QActions and two recipes, so a string of steps
// can drive it as clicks would.
struct Reader
{
    CookbookRow first = sampleRow();
    // Starts as a copy of the first recipe; the constructor renames it, so calls tell "speak 宫保鸡丁"
    // from "speak 番茄炒蛋".
    CookbookRow second = sampleRow();
    // What currentRecipe answers on each call; step R points it at second.
    const CookbookRow *onPage = &first;
    bool shown = true;
    // Non-owning; it keeps pointing at the voice after ownership moves into speech.
    FakeVoice *voice = nullptr;
    std::unique_ptr<SpeechCookbook> speech;
    QAction play, stop, pause;

    Reader(bool installed, bool recipeShown)
        : shown(recipeShown)
    {
        second.name = u8("番茄炒蛋");
        auto v = std::make_unique<FakeVoice>(installed);
        // The raw pointer is taken before the move, because v is empty afterwards.
        voice = v.get();
        speech = std::make_unique<SpeechCookbook>(std::move(v));
        // Both callbacks capture this and read the fields anew on each call, so a Reader must stay
        // where it was built.
        speech->recipeShown = [this] { return shown; };
        speech->currentRecipe = [this] { return onPage; };
        speech->bindActions(&play, &stop, &pause);
        // The first two table rows depend on the state set here: with no voice, or with no recipe
        // shown, all three actions start disabled.
        speech->InitSpeechVoice();
    }

    // P play, Z pause, S stop (through the actions, as a click does),
    // F the voice reaches the end of its text, R another recipe is shown.
    void run(const char *steps)
    {
        // steps ends at its NUL; a letter outside the five falls through the switch and is
        // ignored.
        for (const char *s = steps; *s; ++s) {
            switch (*s) {
            // trigger does nothing on a disabled QAction, so a click the table disables has no
            // effect, as in "PPZZ".
            case 'P': play.trigger(); break;
            case 'Z': pause.trigger(); break;
            case 'S': stop.trigger(); break;
            case 'F': voice->finishText(); break;
            // Besides switching the page, this asks for the buttons to be recomputed; that is how
            // "R" alone turns "---" into "P--".
            case 'R': onPage = &second; shown = true; speech->updateActions(); break;
            }
        }
    }

    // Maps the two flags to a name; paused without active gives "invalid", which no expected row
    // or table key holds, so that pair always fails.
    QString state() const
    {
        if (!speech->SpeechActive)
            return speech->SpeechPaused ? QStringLiteral("invalid") : QStringLiteral("Idle");
        return speech->SpeechPaused ? QStringLiteral("Paused") : QStringLiteral("Reading");
    }
    QString enabled() const
    {
        // Three letters in Play, Pause, Stop order, '-' for a disabled one, plus a terminating 0;
        // while reading this gives "-ZS".
        const char flags[] = {play.isEnabled() ? 'P' : '-', pause.isEnabled() ? 'Z' : '-',
                              stop.isEnabled() ? 'S' : '-', 0};
        return QString::fromLatin1(flags);
    }
};

struct StateCase
{
    const char *what;
    bool installed;
    bool shown;
    const char *steps;
    const char *state;
    const char *enabled; // Play, Pause, Stop
    // The voice requests expected, in order.
    QStringList calls;
};

TEST(SpeechCookbook, StateTable)
{
    // The entries FakeVoice logs when the first or the second recipe is read.
    const QString a = QStringLiteral("speak 宫保鸡丁");
    const QString b = QStringLiteral("speak 番茄炒蛋");
    // For example "PZRSP": P speaks a, Z pauses, R shows the second recipe, S stops, and P then
    // speaks b, giving {a, "pause", "stop", b}.
    const StateCase cases[] = {
        {"no Chinese voice: all disabled for good", false, true, "PZS", "Idle", "---", {}},
        {"no recipe shown yet: Play disabled", true, false, "P", "Idle", "---", {}},
        {"a recipe shown enables Play", true, false, "R", "Idle", "P--", {}},
        {"Play reads the recipe on the page", true, true, "P", "Reading", "-ZS", {a}},
        {"clicks the table disables do nothing", true, true, "PPZZ", "Paused", "P-S", {a, "pause"}},
        {"Pause then Play resumes rather than starting over", true, true, "PZP", "Reading", "-ZS",
         {a, "pause", "resume"}},
        {"paused, another recipe shown, Play goes on with the first", true, true, "PZRP", "Reading", "-ZS",
         {a, "pause", "resume"}},
        {"showing another recipe leaves a reading alone", true, true, "PR", "Reading", "-ZS", {a}},
        {"the end of the text is Idle again", true, true, "PF", "Idle", "P--", {a}},
        {"after the end Play reads anew", true, true, "PFRP", "Reading", "-ZS", {a, b}},
        {"Stop drops the reading", true, true, "PS", "Idle", "P--", {a, "stop"}},
        {"Stop while paused, then Play starts the page's recipe from its beginning", true, true, "PZRSP",
         "Reading", "-ZS", {a, "pause", "stop", b}},
        {"an end reported while paused changes nothing", true, true, "PZF", "Paused", "P-S", {a, "pause"}},
        {"an end reported when idle changes nothing", true, true, "FPSF", "Idle", "P--", {a, "stop"}},
    };
    // Each case gets a fresh Reader, so no state leaks from one row to the next.
    for (const StateCase &c : cases) {
        Reader r(c.installed, c.shown);
        r.run(c.steps);
        EXPECT_EQ(r.state(), QString::fromLatin1(c.state)) << c.what;
        EXPECT_EQ(r.enabled(), QString::fromLatin1(c.enabled)) << c.what;
        EXPECT_EQ(r.voice->calls, c.calls) << c.what;
    }
}

TEST(SpeechCookbook, AnyOrderOfClicksKeepsTheButtonsToTheTable)
{
    // Every sequence of five events: the buttons always match the state.
    const char events[] = "PZSFR";
    const QHash<QString, QString> table = {
        {QStringLiteral("Idle"), QStringLiteral("P--")},
        {QStringLiteral("Reading"), QStringLiteral("-ZS")},
        {QStringLiteral("Paused"), QStringLiteral("P-S")},
    };
    // All 5^5 = 3125 sequences: n is written in base 5, lowest digit first, each digit picking an
    // event; n = 7 gives digits 2, 1, 0, 0, 0, so "SZPPP".
    for (int n = 0; n < 5 * 5 * 5 * 5 * 5; ++n) {
        // Zero-filled, so the sixth byte ends the string.
        char steps[6] = {};
        for (int i = 0, k = n; i < 5; ++i, k /= 5)
            steps[i] = events[k % 5];
        Reader r(true, true);
        r.run(steps);
        ASSERT_TRUE(table.contains(r.state())) << steps;
        ASSERT_EQ(r.enabled(), table.value(r.state())) << steps;
        // The voice is never asked to pause or resume outside a reading.
        bool active = false;
        for (const QString &call : std::as_const(r.voice->calls)) {
            if (call.startsWith(QStringLiteral("speak"))) {
                active = true;
                continue;
            }
            ASSERT_TRUE(active) << steps << " " << call.toStdString();
            if (call == QStringLiteral("stop"))
                active = false;
        }
    }
}

TEST(RecipeSpeechText, EveryLineEndsWithCrLfWhateverTheStoredTextsUse)
{
    // Ingredients stored with CR LF, the method with bare LFs.
    const CookbookRow row = sampleRow(u8("鸡肉切丁。\n爆炒出锅。\n"));
    // The name, a blank line, the "材料," heading and the ingredients, another blank line, then the
    // "做法," heading and the method, every line ended by CR LF.
    EXPECT_EQ(RecipeSpeechText(row).toStdString(),
              u8("宫保鸡丁\r\n\r\n材料,\r\n鸡胸肉 300克\r\n花生米 50克\r\n\r\n做法,\r\n鸡肉切丁。\r\n爆炒出锅。\r\n").toStdString());

    const CookbookRow empty = sampleRow(QString());
    // With no method the text still ends with its heading and an empty line.
    EXPECT_TRUE(RecipeSpeechText(empty).endsWith(u8("\r\n做法,\r\n\r\n")));
}

TEST(RecipeSpeechText, ReadsTheServingsThePageShows)
{
    const CookbookRow row = sampleRow(u8("鸡肉切丁。"));
    // A factor of 1.5 adds the line "按1.5倍份量" after the name and scales each quantity: 300克
    // becomes 450克 and 50克 becomes 75克.
    EXPECT_EQ(RecipeSpeechText(row, 1.5).toStdString(),
              u8("宫保鸡丁\r\n按1.5倍份量\r\n\r\n材料,\r\n鸡胸肉 450克\r\n花生米 75克\r\n\r\n做法,\r\n鸡肉切丁。\r\n")
                  .toStdString());
}

} // namespace
