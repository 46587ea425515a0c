#include "LongWork.h"

#include "ServerLibrary.h"
#include "StoreEngine.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>

#include <memory>
#include <thread>

#include <sys/socket.h>

namespace LongWork {

Control::Control(Progress progress)
    : m_progress(std::move(progress))
{
}

bool Control::proceed(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    if (m_progress && !m_cancelled && !m_progress(done, total))
        cancel();
    return !m_cancelled;
}

bool Control::mayCommit()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_committing = !m_cancelled;
    return m_committing;
}

bool Control::cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_committing)
        return false;
    m_cancelled = true;
    return true;
}

namespace {

// How often the waiting thread looks up, and how long a cancelled
// statement may take to end before its connection is cut.
constexpr int PollMs = 40;
constexpr int CancelGraceMs = 2000;

// What the two threads share about the worker's connection while it is
// open.
class Link
{
public:
    void opened(PGconn *connection)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cancel = PQgetCancel(connection);
        m_socket = PQsocket(connection);
    }

    void closing()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cancel)
            PQfreeCancel(m_cancel);
        m_cancel = nullptr;
        m_socket = -1;
    }

    // Asks the server to cancel the statement in flight. The request
    // opens a connection of its own, which a stalled network may hold for
    // minutes: it goes from a thread nobody waits for.
    void askServerToCancel()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        PGcancel *cancel = std::exchange(m_cancel, nullptr);
        if (!cancel)
            return;
        std::thread([cancel] {
            char reason[256];
            PQcancel(cancel, reason, sizeof reason);
            PQfreeCancel(cancel);
        }).detach();
    }

    // The server did not end the statement: the connection is cut under
    // the worker, whose statement then fails at once. Without a commit
    // the server takes the transaction back.
    void cut()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }

private:
    std::mutex m_mutex;
    PGcancel *m_cancel = nullptr;
    int m_socket = -1;
};

} // namespace

Outcome onServer(const QString &server, const Work &work, const Progress &progress, QString *error)
{
    Control control;
    Link link;
    bool ok = false;
    QString reason;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const QString name = QStringLiteral("work-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            if (ServerLibrary::connect(database, server, &reason)) {
                if (pg_conn *connection = StoreEngine::serverConnection(database.driver()))
                    link.opened(connection);
                ok = control.proceed(0, 0) && work(database, control, &reason);
                link.closing();
            }
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    // Asked at once, then every few tens of milliseconds.
    if (progress && !progress(0, 0))
        return Outcome::Cancelled;
    worker->start();
    QElapsedTimer cancelling;
    while (!worker->wait(QDeadlineTimer(PollMs))) {
        // Asked on and on after a cancel too: it keeps the window alive.
        const bool goOn = !progress || progress(control.done(), control.total());
        if (!goOn && !cancelling.isValid() && control.cancel()) {
            cancelling.start();
            link.askServerToCancel();
        } else if (cancelling.isValid() && cancelling.hasExpired(CancelGraceMs)) {
            link.cut();
        }
    }
    if (ok) {
        // The last word: how far it got in the end.
        if (progress)
            progress(control.done(), control.total());
        return Outcome::Done;
    }
    if (control.cancelled())
        return Outcome::Cancelled;
    if (error)
        *error = reason;
    return Outcome::Failed;
}

} // namespace LongWork
