/*
 * Times each read on a watcher thread: enter and leave mark the outermost scope under a shared
 * mutex, and the watcher, woken through the condition variable, asks the server to cancel past one
 * limit and cuts the link past the other.
 */
#include "ServerDeadline.h"

#include <chrono>

ServerDeadline::ServerDeadline(int cancelAfterMs, int cutAfterMs)
    : m_cancelAfterMs(cancelAfterMs)
    , m_cutAfterMs(cutAfterMs)
    , m_watcher([this] { watch(); })
{
}

ServerDeadline::~ServerDeadline()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_watcher.join();
}

void ServerDeadline::enter()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only the outermost scope starts a read; the new count lets the watcher tell it from the
        // last.
        if (m_depth++ > 0)
            return;
        ++m_read;
        m_runOut = false;
    }
    m_changed.notify_all();
}

void ServerDeadline::leave()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_depth > 0)
            return;
        m_runOut = false;
    }
    m_changed.notify_all();
}

void ServerDeadline::watch()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        m_changed.wait(lock, [this] { return m_stopping || m_depth > 0; });
        if (m_stopping)
            break;
        const std::uint64_t read = m_read;
        const Clock::time_point start = Clock::now();
        const auto sameRead = [this, read] { return m_stopping || m_depth == 0 || m_read != read; };
        // Both limits count from one start: with the defaults, cancel at 6000 ms and cut at 8000
        // ms. A true result means the read ended or another began.
        if (m_changed.wait_until(lock, start + std::chrono::milliseconds(m_cancelAfterMs), sameRead))
            continue;
        m_runOut = true;
        ++m_runOuts;
        m_link.askServerToCancel();
        if (m_changed.wait_until(lock, start + std::chrono::milliseconds(m_cutAfterMs), sameRead))
            continue;
        m_link.cut();
        // Nothing more to do for this read: wait for its end.
        m_changed.wait(lock, sameRead);
    }
}
