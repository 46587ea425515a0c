#pragma once

#include "SpeechPieces.h"
#include "SpeechVoice.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class PcmOutput;
class PcmQueue;

// espeak-ng's Mandarin voice: a thread of its own synthesises the text
// piece by piece into PCM, which this object, in its own thread, hands to
// the output as the output takes it. Pause and resume act on the output,
// so they take effect at once and the sound goes on where it halted.
//
// The first buffer is made in the caller's thread when the engine is free:
// espeak-ng gives it sooner than a thread wakes up, so the sound starts as
// soon as the engine can start it. The synthesis thread then says that
// first piece again from its beginning, dropping the samples already
// handed over, and goes on.
class EspeakVoice final : public SpeechVoice
{
    Q_OBJECT

public:
    explicit EspeakVoice(std::unique_ptr<PcmOutput> output, QObject *parent = nullptr);
    ~EspeakVoice() override;

    bool available() const override { return m_available; }
    void speak(const QString &text) override;
    void speakBuilt(const std::vector<TextPart> &parts) override;
    void pause() override;
    void resume() override;
    void stop() override;

    // How far ahead of the output the synthesis may run.
    static constexpr int AheadSeconds = 10;

private:
    struct Job
    {
        SpeechPieceWalk pieces; // the parts, made as the reading reaches them
        std::shared_ptr<PcmQueue> queue;
        QString begun; // the piece begun in the caller's thread, if any,
        qsizetype begunSamples = 0; // and how many of its samples are queued
    };

    // How long the caller's thread waits for the engine before it leaves
    // the first buffer to the synthesis thread. A reading that was just
    // stopped lets go of the engine at its next buffer, well within this;
    // another voice in the middle of a piece keeps it far longer.
    static constexpr std::chrono::microseconds EngineWait{2000};

    void beginHere(Job &job);
    void wakeSynthesis();
    void feed();
    void synthesisLoop();

    std::unique_ptr<PcmOutput> m_output;
    bool m_available = false;
    int m_rate = 0;
    std::shared_ptr<PcmQueue> m_queue; // the reading under way, if any
    bool m_paused = false;
    bool m_wakePending = false; // wakeSynthesis() is on its way
    QTimer m_feedTimer;

    std::mutex m_jobMutex;
    std::condition_variable m_jobPosted;
    std::optional<Job> m_job;
    bool m_quit = false;
    std::thread m_thread;
};
