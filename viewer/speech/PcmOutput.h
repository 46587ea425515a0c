#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <memory>

class QAudioSink;
class QIODevice;

// Where a voice's sound goes: 16-bit mono PCM, written as it comes.
class PcmOutput
{
public:
    virtual ~PcmOutput() = default;

    // There is a device to play on.
    virtual bool present() const = 0;
    // Starts a new sound at `sampleRate`, dropping anything still queued.
    virtual void begin(int sampleRate) = 0;
    // Bytes the output takes now without waiting.
    virtual qint64 room() const = 0;
    virtual void write(const QByteArray &pcm) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops whatever has not been heard yet.
    virtual void end() = 0;
    // Everything written since begin() has been played.
    virtual bool heardAll() const = 0;
};

// The default audio output of Qt Multimedia.
class AudioDeviceOutput final : public PcmOutput
{
public:
    AudioDeviceOutput();
    ~AudioDeviceOutput() override;

    bool present() const override;
    void begin(int sampleRate) override;
    qint64 room() const override;
    void write(const QByteArray &pcm) override;
    void pause() override;
    void resume() override;
    void end() override;
    bool heardAll() const override;

private:
    // The device went away or failed: the rest is dropped as if heard, so
    // a reading still comes to its end.
    bool lost() const;

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr; // owned by m_sink
    int m_rate = 0;
    qint64 m_written = 0;
};

// Keeps the sound in memory: for tests, measurements and a machine
// without a sound card. By default it takes everything at once and counts
// it heard; with a pace it plays like a device, `pace` times as fast as
// real time, with half a second of buffer.
class MemoryPcmOutput final : public PcmOutput
{
public:
    explicit MemoryPcmOutput(double pace = 0);

    bool present() const override { return true; }
    void begin(int sampleRate) override;
    qint64 room() const override;
    void write(const QByteArray &pcm) override;
    void pause() override;
    void resume() override;
    void end() override { m_pcm.clear(); }
    bool heardAll() const override;

    const QByteArray &pcm() const { return m_pcm; }
    int sampleRate() const { return m_rate; }
    bool paused() const { return m_paused; }
    // Number of write() calls since begin().
    int writes() const { return m_writes; }

private:
    qint64 playedBytes() const;

    QByteArray m_pcm;
    qint64 m_written = 0;
    int m_rate = 0;
    int m_writes = 0;
    bool m_paused = false;
    const double m_pace;
    QElapsedTimer m_clock;
    qint64 m_playedMs = 0; // device time played before the last pause
};
