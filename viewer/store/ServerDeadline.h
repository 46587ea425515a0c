#pragma once

// The deadline of the statements the window's own thread runs on a server
// library. A server that stops answering while the connection stays up
// (a stalled network, a machine gone to sleep) sends no error either, and
// neither the server's statement limit nor TCP keepalives fire while the
// window waits for its answer. A thread of this class watches each read:
// past CancelAfterMs it asks the server to cancel the statement, past
// CutAfterMs it cuts the connection, so that the read fails and the window
// says the connection is lost. Internal to the recipe store.

#include "ServerLink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class ServerDeadline
{
public:
    static constexpr int CancelAfterMs = 6000;
    static constexpr int CutAfterMs = 8000;

    explicit ServerDeadline(int cancelAfterMs = CancelAfterMs, int cutAfterMs = CutAfterMs);
    ~ServerDeadline();
    ServerDeadline(const ServerDeadline &) = delete;
    ServerDeadline &operator=(const ServerDeadline &) = delete;

    // The connection watched from now on (nothing for none); set before it
    // is closed, on the thread that owns it.
    void follow(pg_conn *connection) { m_link.follow(connection); }

    // The time of one read: from the outermost scope's start to its end.
    class Scope
    {
    public:
        explicit Scope(ServerDeadline *deadline)
            : m_deadline(deadline)
        {
            if (m_deadline)
                m_deadline->enter();
        }
        ~Scope()
        {
            if (m_deadline)
                m_deadline->leave();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ServerDeadline *m_deadline;
    };

    // Whether the read under way ran out of its time: what is left of it
    // fails at once instead of connecting anew.
    bool runOut() const { return m_runOut; }
    // How many reads ran out of their time so far.
    std::uint64_t runOuts() const { return m_runOuts; }

private:
    void enter();
    void leave();
    void watch();

    const int m_cancelAfterMs;
    const int m_cutAfterMs;
    ServerLink m_link;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_depth = 0;
    std::uint64_t m_read = 0; // counts the reads, so the watcher knows one from the next
    bool m_stopping = false;
    std::atomic<bool> m_runOut{false};
    std::atomic<std::uint64_t> m_runOuts{0};
    std::thread m_watcher;
};
