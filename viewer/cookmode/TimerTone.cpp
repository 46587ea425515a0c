/*
 * Builds the alarm as little-endian 16-bit samples. It plays them on an output made once on first
 * use, handing over as much as the output has room for every 20 ms until everything is written.
 */
#include "TimerTone.h"

#include "PcmOutput.h"

#include <QtMath>

#include <cmath>

QByteArray TimerTonePcm(int sampleRate)
{
    // 0.18 s beeps with 0.07 s between them, each a little higher; the
    // ends are faded over 10 ms so the speaker does not click.
    const double frequencies[] = {880, 988, 1175};
    // At 22050 Hz, a beep is 3969 samples, a gap 1543 and a fade 220, so the tone is (3969 + 1543)
    // × 3 × 2 = 33072 bytes.
    const int beep = sampleRate * 18 / 100;
    const int gap = sampleRate * 7 / 100;
    const int fade = sampleRate / 100;
    QByteArray pcm;
    pcm.reserve((beep + gap) * 3 * 2);
    for (const double f : frequencies) {
        for (int i = 0; i < beep; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(beep - i) / fade});
            // The peak is 0.6 of full scale; each sample is appended low byte first.
            const auto sample = qint16(std::lround(0.6 * 32767 * envelope * std::sin(2 * M_PI * f * i / sampleRate)));
            pcm.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
        }
        pcm.append(QByteArray(gap * 2, '\0'));
    }
    return pcm;
}

TimerTone::TimerTone(OutputMaker maker, QObject *parent)
    : QObject(parent)
    , m_maker(std::move(maker))
{
    m_feeder.setInterval(20);
    connect(&m_feeder, &QTimer::timeout, this, &TimerTone::feed);
}

TimerTone::~TimerTone() = default;

bool TimerTone::play()
{
    if (!m_output)
        m_output = m_maker ? m_maker() : std::make_unique<AudioDeviceOutput>();
    if (!m_output || !m_output->present())
        return false;
    m_output->begin(SampleRate);
    m_pending = TimerTonePcm(SampleRate);
    feed();
    return true;
}

void TimerTone::feed()
{
    const qint64 room = qMin<qint64>(m_output->room(), m_pending.size());
    if (room > 0) {
        // Rounding the count down to even keeps a sample's two bytes from being split across
        // writes.
        m_output->write(m_pending.left(room & ~qint64(1)));
        m_pending.remove(0, room & ~qint64(1));
    }
    if (m_pending.isEmpty())
        m_feeder.stop();
    else if (!m_feeder.isActive())
        m_feeder.start();
}
