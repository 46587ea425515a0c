#include "EspeakVoice.h"

#include "MandarinSynth.h"
#include "PcmOutput.h"
#include "PcmQueue.h"
#include "SpeechPieces.h"

#include <utility>

namespace {

// How often the output is topped up while it plays.
constexpr int FeedIntervalMs = 20;

} // namespace

EspeakVoice::EspeakVoice(std::unique_ptr<PcmOutput> output, QObject *parent)
    : SpeechVoice(parent)
    , m_output(std::move(output))
{
    m_available = m_output && m_output->present() && MandarinSynth::ready();
    if (!m_available)
        return;
    m_rate = MandarinSynth::sampleRate();
    m_feedTimer.setInterval(FeedIntervalMs);
    connect(&m_feedTimer, &QTimer::timeout, this, &EspeakVoice::feed);
    m_thread = std::thread([this] { synthesisLoop(); });
}

EspeakVoice::~EspeakVoice()
{
    if (!m_thread.joinable())
        return;
    stop();
    {
        const std::lock_guard lock(m_jobMutex);
        m_quit = true;
    }
    m_jobPosted.notify_one();
    m_thread.join();
}

void EspeakVoice::speak(const QString &text)
{
    speakBuilt({[text] { return text; }});
}

void EspeakVoice::speakBuilt(const std::vector<TextPart> &parts)
{
    if (!m_available)
        return;
    stop();
    m_queue = std::make_shared<PcmQueue>(qint64(m_rate) * 2 * AheadSeconds);
    m_output->begin(m_rate);
    {
        const std::lock_guard lock(m_jobMutex);
        // A job not started yet was stopped above; this one replaces it.
        m_job = Job{parts, m_queue};
    }
    m_jobPosted.notify_one();
    m_feedTimer.start();
}

void EspeakVoice::pause()
{
    if (!m_queue || m_paused)
        return;
    m_paused = true;
    m_feedTimer.stop();
    m_output->pause();
}

void EspeakVoice::resume()
{
    if (!m_queue || !m_paused)
        return;
    m_paused = false;
    m_output->resume();
    m_feedTimer.start();
    feed();
}

void EspeakVoice::stop()
{
    m_feedTimer.stop();
    m_paused = false;
    if (!m_queue)
        return;
    m_queue->drop();
    m_queue.reset();
    m_output->end();
}

void EspeakVoice::feed()
{
    if (!m_queue || m_paused)
        return;
    for (qint64 room = m_output->room(); room > 0; room = m_output->room()) {
        const QByteArray pcm = m_queue->take(room);
        if (pcm.isEmpty())
            break;
        m_output->write(pcm);
    }
    if (m_queue->atEnd() && m_output->heardAll()) {
        m_queue.reset();
        m_feedTimer.stop();
        emit finished();
    }
}

void EspeakVoice::synthesisLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobMutex);
            m_jobPosted.wait(lock, [this] { return m_quit || m_job; });
            if (m_quit)
                return;
            job = std::move(*m_job);
            m_job.reset();
        }
        PcmQueue &queue = *job.queue;
        // Wakes the reader when sound arrives that it has not been told of;
        // later buffers are picked up by its timer.
        const auto wake = [this] { QMetaObject::invokeMethod(this, &EspeakVoice::feed, Qt::QueuedConnection); };
        const auto push = [&queue, &wake](QByteArray pcm) {
            bool wasEmpty = false;
            if (!queue.push(std::move(pcm), &wasEmpty))
                return false;
            if (wasEmpty)
                wake();
            return true;
        };
        // Never wait for the reader inside espeak-ng: that would hold the
        // engine, which other voices share, for as long as a pause lasts.
        // Sound beyond the queue's limit waits here until the piece is done.
        QByteArray held;
        const auto take = [&queue, &push, &held](const qint16 *samples, int count) {
            const QByteArrayView pcm(reinterpret_cast<const char *>(samples), qsizetype(count) * 2);
            if (held.isEmpty() && !queue.full())
                return push(pcm.toByteArray());
            held.append(pcm);
            return !queue.dropped();
        };
        bool going = true;
        for (size_t part = 0; going && part < job.parts.size() && !queue.dropped(); ++part) {
            SpeechPieceCutter pieces(job.parts[part]());
            for (QString piece; going && !queue.dropped() && pieces.next(&piece);) {
                const bool spoken = MandarinSynth::synthesize(piece, take);
                going = (held.isEmpty() || push(std::exchange(held, QByteArray()))) && spoken;
            }
        }
        queue.finish();
        wake();
    }
}
