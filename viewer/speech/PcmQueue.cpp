/*
 * A bounded byte queue between a producer that blocks in push() and a reader that polls take().
 * One mutex guards all state, and the condition variable is signalled when take() frees room or
 * drop() ends the queue. A reading is over once finish() was called and atEnd() finds nothing
 * left.
 */
#include "PcmQueue.h"

// A limit below 1 is raised to 1, so an empty queue always lets push() through.
PcmQueue::PcmQueue(qint64 limit)
    : m_limit(qMax<qint64>(limit, 1))
{
}

bool PcmQueue::push(QByteArray pcm, bool *wasEmpty)
{
    std::unique_lock lock(m_mutex);
    // Only the fill before this push is checked: at limit 1000 with 900 bytes queued, 500 more
    // bring it to 1400.
    m_roomFreed.wait(lock, [this] { return m_dropped || m_bytes < m_limit; });
    if (m_dropped)
        return false;
    if (wasEmpty)
        *wasEmpty = m_bytes == 0;
    if (!pcm.isEmpty()) {
        m_bytes += pcm.size();
        m_chunks.push_back(std::move(pcm));
    }
    return true;
}

void PcmQueue::finish()
{
    const std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool PcmQueue::full() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytes >= m_limit;
}

QByteArray PcmQueue::take(qint64 maxBytes)
{
    QByteArray out;
    {
        const std::lock_guard lock(m_mutex);
        while (maxBytes > 0 && !m_chunks.empty()) {
            const QByteArray &head = m_chunks.front();
            const qint64 n = qMin(maxBytes, head.size() - m_headOffset);
            out.append(head.constData() + m_headOffset, n);
            m_headOffset += n;
            m_bytes -= n;
            maxBytes -= n;
            if (m_headOffset == head.size()) {
                m_chunks.pop_front();
                m_headOffset = 0;
            }
        }
    }
    if (!out.isEmpty())
        m_roomFreed.notify_one();
    return out;
}

bool PcmQueue::atEnd() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished && m_bytes == 0;
}

void PcmQueue::drop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_dropped = true;
        m_chunks.clear();
        m_bytes = 0;
        m_headOffset = 0;
    }
    m_roomFreed.notify_all();
}

bool PcmQueue::dropped() const
{
    const std::lock_guard lock(m_mutex);
    return m_dropped;
}
