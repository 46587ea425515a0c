// The voice layer without a sound card: text pieces, and espeak-ng's
// Mandarin voice synthesising into memory.
#include "EspeakVoice.h"
#include "MandarinSynth.h"
#include "PcmOutput.h"
#include "SpeechPieces.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One text to cut, with its limit and the pieces expected; `what` names the case in a failure
// message.
struct PiecesCase
{
    const char *what;
    QString text;
    int maxChars;
    QStringList expected;
};

QString repeated(const QString &s, int n)
{
    return s.repeated(n);
}

TEST(SpeechPieces, CutsAtSentencesAndLimitsAndSaysQuantitiesInWords)
{
    const QString emoji = QStringLiteral("\U0001F600");
    // In the CR LF case each \r stays with its piece until trimming, and the piece an empty line
    // leaves is dropped; the ASCII comma is only a soft break. 250 unmarked characters give 100,
    // 100 and 50. In the surrogate case the 100th unit is a high surrogate, so the cut falls after
    // 99.
    const PiecesCase cases[] = {
        {"lines with CR LF, empty lines left out",
         QStringLiteral("红烧肉\r\n\r\n材料,\r\n五花肉500克\r\n"), 100,
         {QStringLiteral("红烧肉"), QStringLiteral("材料,"), QStringLiteral("五花肉500克")}},
        {"sentence marks end a piece",
         QStringLiteral("切块。焯水！好了吗？"), 100,
         {QStringLiteral("切块。"), QStringLiteral("焯水！"), QStringLiteral("好了吗？")}},
        {"fractions and ranges",
         QStringLiteral("1/2小勺盐，5-6个鸡蛋，3~4片姜"), 100,
         {QStringLiteral("2分之1小勺盐，5到6个鸡蛋，3到4片姜")}},
        {"nothing to say", QStringLiteral("。。。\n") + emoji + QStringLiteral("\n \t\n"), 100, {}},
        {"control characters become spaces",
         QStringLiteral("加\x01盐\x7f"), 100, {QStringLiteral("加 盐")}},
        {"long run without marks cut at the limit", repeated(QStringLiteral("好"), 250), 100,
         {repeated(QStringLiteral("好"), 100), repeated(QStringLiteral("好"), 100), repeated(QStringLiteral("好"), 50)}},
        {"long run cut after a comma in its second half",
         repeated(QStringLiteral("甲"), 60) + QStringLiteral("，") + repeated(QStringLiteral("乙"), 60), 100,
         {repeated(QStringLiteral("甲"), 60) + QStringLiteral("，"), repeated(QStringLiteral("乙"), 60)}},
        {"a character of two units is never cut",
         repeated(QStringLiteral("好"), 99) + emoji + QStringLiteral("汤"), 100,
         {repeated(QStringLiteral("好"), 99), emoji + QStringLiteral("汤")}},
    };
    for (const PiecesCase &c : cases)
        EXPECT_EQ(SpeechPieces(c.text, c.maxChars), c.expected) << c.what;
}

TEST(SpeechPieceWalk, PartsCutAtLineEndsGiveTheWholeTextsPiecesAndAreMadeOnlyWhenReached)
{
    // The second and fourth parts start with a line end and the third holds nothing else, so the
    // part boundaries fall where cuts of the whole text would fall anyway.
    const QStringList parts = {QStringLiteral("红烧肉\r\n"), QStringLiteral("\r\n材料,\r\n五花肉 1/2斤\r\n"),
                               QStringLiteral("\r\n"), QStringLiteral("切块。焯水，炒糖色。\r\n")};
    std::vector<int> made(size_t(parts.size()), 0);
    std::vector<SpeechPieceWalk::Part> makers;
    for (qsizetype i = 0; i < parts.size(); ++i)
        makers.push_back([&parts, &made, i] {
            ++made[size_t(i)];
            return parts[i];
        });
    SpeechPieceWalk walk(makers);

    QStringList pieces;
    QString piece;
    ASSERT_TRUE(walk.nextInPart(&piece));
    pieces << piece;
    EXPECT_FALSE(walk.nextInPart(&piece)) << "the first part has one piece";
    EXPECT_EQ(made, (std::vector<int>{1, 0, 0, 0})) << "only the first part is made for the first piece";
    while (walk.next(&piece))
        pieces << piece;
    // The pieces taken through the parts must equal those of the joined text.
    EXPECT_EQ(pieces, SpeechPieces(parts.join(QString())));
    EXPECT_EQ(made, (std::vector<int>{1, 1, 1, 1}));
    // Once every part is used up, nextInPart() has nothing more to give either.
    EXPECT_FALSE(walk.nextInPart(&piece));
}

// Root mean square of 16-bit samples.
double loudness(const QByteArray &pcm)
{
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    // Empty PCM counts as silence.
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Its first line, 番茄炒蛋, is the first piece the voice says, which the buffer test below relies on.
const QString RecipeText = QStringLiteral(
    "番茄炒蛋\r\n\r\n材料,\r\n番茄2个，鸡蛋3个，盐1/2小勺。\r\n\r\n做法,\r\n"
    "鸡蛋打散，炒到凝固后盛出。番茄切块炒出汁，倒回鸡蛋，加盐翻匀。\r\n");

class RealVoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests need the engine with its Mandarin voice; ready() sets it up once per process.
        ASSERT_TRUE(MandarinSynth::ready()) << "espeak-ng with its Mandarin voice is part of the setup";
        // Plays ten times as fast as a loudspeaker, so a reading lasts a
        // second or two and a pause lands in its middle.
        auto out = std::make_unique<MemoryPcmOutput>(10.0);
        // The raw pointer is kept so the output can be inspected after ownership passes to the
        // voice.
        output = out.get();
        voice = std::make_unique<EspeakVoice>(std::move(out));
        ASSERT_TRUE(voice->available());
    }

    MemoryPcmOutput *output = nullptr;
    std::unique_ptr<EspeakVoice> voice;
};

TEST_F(RealVoice, ReadsAChineseRecipeIntoAudibleSound)
{
    QSignalSpy finished(voice.get(), &SpeechVoice::finished);
    voice->speak(RecipeText);
    ASSERT_TRUE(finished.wait(60000));
    // Half the PCM byte count is the sample count, so more than rate × 3 samples means over three
    // seconds of sound.
    const int rate = output->sampleRate();
    ASSERT_GT(rate, 8000);
    // A few seconds of speech, not silence.
    EXPECT_GT(output->pcm().size() / 2, qsizetype(rate) * 3);
    EXPECT_GT(loudness(output->pcm()), 300.0);
}

TEST_F(RealVoice, TheFirstBufferIsFollowedByTheRestOfItsPieceWithNothingTwiceOrLeftOut)
{
    // The first buffer is made in this thread and the synthesis thread
    // says the piece again, dropping what was handed over: the sound must
    // run on as one synthesis of the piece does. espeak-ng gives the same
    // samples for the same text over its first two buffers.
    QByteArray direct;
    ASSERT_TRUE(MandarinSynth::synthesize(QStringLiteral("番茄炒蛋"), [&direct](const qint16 *samples, int count) {
        direct.append(reinterpret_cast<const char *>(samples), qsizetype(count) * 2);
        return true;
    }));
    // One espeak-ng buffer in bytes: at 22050 Hz, 22050 × 60 / 1000 = 1323 samples, or 2646 bytes.
    // The direct synthesis must run past two buffers so the comparison can cross from the first
    // into the second.
    const qsizetype buffer = qsizetype(MandarinSynth::sampleRate()) * MandarinSynth::BufferMs / 1000 * 2;
    ASSERT_GT(direct.size(), 2 * buffer);

    QSignalSpy finished(voice.get(), &SpeechVoice::finished);
    voice->speak(RecipeText);
    EXPECT_GT(output->writes(), 0) << "the first sound is handed over before speak() returns";
    ASSERT_TRUE(finished.wait(60000));
    // One and a half buffers, 3969 bytes at 22050 Hz, so the compared span reaches into the second
    // buffer.
    const qsizetype compared = buffer * 3 / 2;
    ASSERT_GT(output->pcm().size(), compared);
    EXPECT_EQ(output->pcm().left(compared), direct.left(compared));
}

TEST_F(RealVoice, PauseHaltsTheSoundAndResumeGoesOnToTheEnd)
{
    QSignalSpy finished(voice.get(), &SpeechVoice::finished);
    voice->speak(RecipeText);
    // Pausing only after the first write makes the pause land inside the reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->writes() > 0; }, 20000));
    voice->pause();
    EXPECT_TRUE(output->paused());
    const int writesWhenPaused = output->writes();
    // No write during 300 ms shows that nothing is fed to the output while paused, and finished()
    // must not come meanwhile.
    QTest::qWait(300);
    EXPECT_EQ(output->writes(), writesWhenPaused);
    EXPECT_EQ(finished.count(), 0);
    voice->resume();
    EXPECT_FALSE(output->paused());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_GT(output->writes(), writesWhenPaused);
}

TEST_F(RealVoice, StopDropsALongOddTextAtOnceAndTheNextReadingRuns)
{
    // 100 KB of what recipes hold besides Chinese: Latin letters, units,
    // emoji, symbols and characters no voice says.
    const QString odd = QStringLiteral("Wok 300g 1/2小勺 5-6个 \U0001F336\U0001F525 ®©™ \uE000\uFFFD ｱｲ ∑∫ ");
    QString longText;
    // Appends the odd text and a Chinese phrase until the text holds 102400 UTF-16 units.
    while (longText.size() < 100 * 1024)
        longText += odd + QStringLiteral("搅拌均匀");
    QSignalSpy finished(voice.get(), &SpeechVoice::finished);
    voice->speak(longText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->writes() > 0; }, 20000));
    voice->stop();
    // Empty PCM right after stop() shows the collected sound was dropped at once.
    EXPECT_TRUE(output->pcm().isEmpty());
    QTest::qWait(300);
    EXPECT_TRUE(output->pcm().isEmpty()) << "sound arrived after the stop";
    EXPECT_EQ(finished.count(), 0);

    // A new reading after a stop must still run and finish exactly once.
    voice->speak(QStringLiteral("好了。"));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_GT(loudness(output->pcm()), 300.0);
}

TEST_F(RealVoice, APausedReadingDoesNotHoldUpAnotherVoice)
{
    // Paused long enough for the synthesis to run into the queue's limit.
    voice->speak(RecipeText.repeated(20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->writes() > 0; }, 20000));
    voice->pause();
    QTest::qWait(1500);

    // Without a pace this output takes everything at once and counts it heard, so only the
    // synthesis can delay the second reading.
    auto otherOut = std::make_unique<MemoryPcmOutput>();
    MemoryPcmOutput *other = otherOut.get();
    EspeakVoice second(std::move(otherOut));
    QSignalSpy finished(&second, &SpeechVoice::finished);
    second.speak(QStringLiteral("水开了。"));
    // The second voice shares the one espeak-ng engine, so it finishes only if the paused reading
    // does not keep the engine while it waits.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_GT(loudness(other->pcm()), 300.0);
}

} // namespace
