#pragma once

#include "SpeechVoice.h"

#include <QTimer>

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
        std::vector<TextPart> parts; // made on the synthesis thread
        std::shared_ptr<PcmQueue> queue;
    };

    void feed();
    void synthesisLoop();

    std::unique_ptr<PcmOutput> m_output;
    bool m_available = false;
    int m_rate = 0;
    std::shared_ptr<PcmQueue> m_queue; // the reading under way, if any
    bool m_paused = false;
    QTimer m_feedTimer;

    std::mutex m_jobMutex;
    std::condition_variable m_jobPosted;
    std::optional<Job> m_job;
    bool m_quit = false;
    std::thread m_thread;
};
