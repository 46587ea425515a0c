/*
 * Two sinks for 16-bit mono PCM behind PcmOutput. AudioDeviceOutput pushes bytes into a QAudioSink
 * on the default output; once that sink reports an open, I/O or fatal error, it offers ample room
 * and counts everything heard, so a reading still ends. MemoryPcmOutput keeps the bytes and, given
 * a pace, times a simulated playback so that room() and heardAll() act like a device. begin()
 * resets the byte count that heardAll() compares with.
 */
#include "PcmOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

AudioDeviceOutput::AudioDeviceOutput() = default;
AudioDeviceOutput::~AudioDeviceOutput() = default;

bool AudioDeviceOutput::present() const
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void AudioDeviceOutput::begin(int sampleRate)
{
    // Discards whatever the previous sound left queued; the sink is rebuilt only when none exists
    // yet or the rate changes, otherwise the same sink is started again.
    end();
    if (!m_sink || m_rate != sampleRate) {
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        m_rate = sampleRate;
    }
    m_device = m_sink->start();
    m_written = 0;
}

bool AudioDeviceOutput::lost() const
{
    if (!m_device)
        return false;
    const QAudio::Error error = m_sink->error();
    return error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError;
}

qint64 AudioDeviceOutput::room() const
{
    // A lost device offers 1 MiB of room so the writer never waits on it, while write() throws the
    // bytes away.
    if (lost())
        return 1 << 20;
    return m_device ? m_sink->bytesFree() : 0;
}

void AudioDeviceOutput::write(const QByteArray &pcm)
{
    if (!m_device || lost())
        return;
    // Bytes the device refused are not counted, so heardAll() waits only for what the device
    // actually took.
    const qint64 n = m_device->write(pcm);
    if (n > 0)
        m_written += n;
}

void AudioDeviceOutput::pause()
{
    if (m_device)
        m_sink->suspend();
}

void AudioDeviceOutput::resume()
{
    if (m_device)
        m_sink->resume();
}

void AudioDeviceOutput::end()
{
    if (!m_device)
        return;
    m_sink->reset();
    m_sink->stop();
    m_device = nullptr;
}

bool AudioDeviceOutput::heardAll() const
{
    if (!m_device || m_written == 0 || lost())
        return true;
    // The sink falls idle once its buffer has run dry, but it is idle too
    // before it played anything; the played time settles both cases.
    const qint64 writtenUSecs = m_written / 2 * 1000000 / qMax(m_rate, 1);
    const qint64 played = m_sink->processedUSecs();
    // For example, 48000 bytes at 24000 Hz are 24000 samples, so 1000000 µs must have been
    // processed before the sound counts as heard.
    return played >= writtenUSecs || (m_sink->state() == QAudio::IdleState && played > 0);
}

MemoryPcmOutput::MemoryPcmOutput(double pace)
    : m_pace(pace)
{
}

void MemoryPcmOutput::begin(int sampleRate)
{
    m_pcm.clear();
    m_written = 0;
    m_rate = sampleRate;
    m_writes = 0;
    m_paused = false;
    m_playedMs = 0;
    m_clock.start();
}

qint64 MemoryPcmOutput::playedBytes() const
{
    const qint64 ms = m_playedMs + (m_paused || !m_clock.isValid() ? 0 : m_clock.elapsed());
    // At pace 10 and 22050 Hz, 100 ms of device time is 100 × 10 × 22050 × 2 / 1000 = 44100 bytes,
    // capped at what was written.
    return qMin(m_written, qint64(double(ms) * m_pace * m_rate * 2 / 1000));
}

qint64 MemoryPcmOutput::room() const
{
    if (m_pace <= 0)
        return 1 << 20;
    const qint64 buffer = qint64(m_pace * m_rate); // half a second of device time
    return qMax<qint64>(0, buffer - (m_written - playedBytes()));
}

void MemoryPcmOutput::write(const QByteArray &pcm)
{
    m_pcm += pcm;
    m_written += pcm.size();
    ++m_writes;
}

void MemoryPcmOutput::pause()
{
    if (m_paused)
        return;
    m_playedMs += m_clock.elapsed();
    m_paused = true;
}

void MemoryPcmOutput::resume()
{
    if (!m_paused)
        return;
    m_clock.restart();
    m_paused = false;
}

bool MemoryPcmOutput::heardAll() const
{
    return m_pace <= 0 || playedBytes() >= m_written;
}
