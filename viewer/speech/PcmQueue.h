#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>

// The sound of one reading on its way from the synthesis thread to the
// audio output. The producer waits while `limit` bytes lie unread, so a
// long text is never synthesised far ahead of what is heard. Dropping the
// queue wakes the producer and refuses everything after.
class PcmQueue
{
public:
    explicit PcmQueue(qint64 limit);

    // Producer side. False once the queue was dropped. `wasEmpty` tells
    // whether the reader had caught up, so it can be woken.
    bool push(QByteArray pcm, bool *wasEmpty = nullptr);
    void finish();
    // The producer would wait in push() now.
    bool full() const;

    // Reader side: up to `maxBytes` of what is there, without waiting.
    QByteArray take(qint64 maxBytes);
    // The producer finished and everything was taken.
    bool atEnd() const;

    void drop();
    bool dropped() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_roomFreed;
    std::deque<QByteArray> m_chunks;
    qint64 m_bytes = 0;
    qint64 m_headOffset = 0; // bytes already taken from m_chunks.front()
    const qint64 m_limit;
    bool m_finished = false;
    bool m_dropped = false;
};
