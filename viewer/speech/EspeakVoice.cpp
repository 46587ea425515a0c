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
    Job job{SpeechPieceWalk(parts), m_queue, {}, 0};
    beginHere(job);
    feed();
    {
        const std::lock_guard lock(m_jobMutex);
        m_job = std::move(job);
    }
    // The synthesis thread is told once the event that started the
    // reading has been handled: until then it would only compete with
    // this thread for the engine and the processor, and a reading stopped
    // or replaced within the same event never wakes it.
    if (!m_wakePending) {
        m_wakePending = true;
        QMetaObject::invokeMethod(this, &EspeakVoice::wakeSynthesis, Qt::QueuedConnection);
    }
    m_feedTimer.start();
}

void EspeakVoice::wakeSynthesis()
{
    m_wakePending = false;
    bool posted = false;
    {
        const std::lock_guard lock(m_jobMutex);
        posted = m_job.has_value();
    }
    if (posted)
        m_jobPosted.notify_one();
}

void EspeakVoice::beginHere(Job &job)
{
    // Only the first part is made here, so that the caller never pays for
    // the length of the text.
    if (!job.pieces.nextInPart(&job.begun))
        return;
    QByteArray first;
    const auto takeFirst = [&first](const qint16 *samples, int count) {
        first = QByteArray(reinterpret_cast<const char *>(samples), qsizetype(count) * 2);
        return false;
    };
    const std::optional<bool> spoken = MandarinSynth::synthesizeUnlessBusy(job.begun, takeFirst, EngineWait);
    if (!spoken || !*spoken || first.isEmpty())
        return; // the synthesis thread says all of it
    job.begunSamples = first.size() / 2;
    job.queue->push(std::move(first));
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
    {
        // A reading the synthesis thread has not taken yet goes here.
        const std::lock_guard lock(m_jobMutex);
        m_job.reset();
    }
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
        // The piece begun in the caller's thread is said again from its
        // start: espeak-ng cannot go on with a synthesis it stopped, and
        // makes the same samples for the same text at its beginning.
        qsizetype skip = job.begunSamples;
        const auto takeRest = [&skip, &queue, &take](const qint16 *samples, int count) {
            const int skipped = int(qMin<qsizetype>(skip, count));
            skip -= skipped;
            return skipped == count ? !queue.dropped() : take(samples + skipped, count - skipped);
        };
        bool going = true;
        QString piece = job.begun;
        bool havePiece = !piece.isEmpty();
        while (going && !queue.dropped() && (havePiece || job.pieces.next(&piece))) {
            havePiece = false;
            const bool spoken = MandarinSynth::synthesize(piece, takeRest);
            going = (held.isEmpty() || push(std::exchange(held, QByteArray()))) && spoken;
            skip = 0;
        }
        queue.finish();
        // A dropped reading has no one left to tell.
        if (!queue.dropped())
            wake();
    }
}
