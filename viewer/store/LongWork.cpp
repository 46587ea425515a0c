#include "LongWork.h"

#include "ServerLibrary.h"
#include "ServerLink.h"
#include "StoreEngine.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <memory>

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

} // namespace

Outcome onServer(const QString &server, const Work &work, const Progress &progress, QString *error)
{
    Control control;
    ServerLink link;
    bool ok = false;
    QString reason;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const QString name = QStringLiteral("work-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            if (ServerLibrary::connect(database, server, &reason)) {
                if (pg_conn *connection = StoreEngine::serverConnection(database.driver()))
                    link.follow(connection);
                ok = control.proceed(0, 0) && work(database, control, &reason);
                link.forget();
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
