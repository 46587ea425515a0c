#pragma once

// Work on the library that may take long, such as importing or removing a
// package: it tells its caller how far it got and stops when the caller
// cancels, leaving nothing of itself behind (it is one transaction that
// commits only at its end).
//
// On a server library the work runs in a thread of its own on a
// connection of its own. The caller's thread keeps its window alive
// however slow or stalled the network, and a cancel stops a statement in
// flight too: the server is asked to cancel it, and a server that does
// not answer loses the connection, which takes the transaction back just
// as well. Internal to the recipe store.

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace LongWork {

// How far the work got (`total` 0 while it cannot tell); answers whether
// to go on.
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class Outcome { Done, Failed, Cancelled };

// What the work sees of its caller.
class Control
{
public:
    // For work on the caller's own thread: `progress` is asked at once.
    explicit Control(Progress progress = {});

    // Records how far the work got; false once it is cancelled. The work
    // asks it between its steps and stops when told to.
    bool proceed(qint64 done, qint64 total);
    // Asked right before the work commits: false when it is cancelled.
    // From a true answer on the work is past cancelling.
    bool mayCommit();
    bool cancelled() const { return m_cancelled; }

    // For the caller of work on another thread.
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // Marks the work cancelled; false when it is already committing.
    bool cancel();

private:
    Progress m_progress;
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    bool m_committing = false;
};

// The work: runs on `database` and commits its own transaction once
// mayCommit() allows it; false with the reason in `error` when it failed.
using Work = std::function<bool(QSqlDatabase &database, Control &control, QString *error)>;

// Runs `work` on a new connection to the server library `server`, in a
// thread of its own, and waits for it. This thread calls `progress` at
// once and then every few tens of milliseconds (which keeps its window
// alive), and cancels the work when it answers false; done, the work
// reports once more how far it got. `error` gets the reason of a
// failure, in Chinese.
Outcome onServer(const QString &server, const Work &work, const Progress &progress, QString *error);

} // namespace LongWork
