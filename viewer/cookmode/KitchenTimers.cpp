/*
 * Keeps the run's kitchen timers and their state changes by id. Each running timer stores its end
 * on the injected clock, so the time left is computed and never counted. A 250 ms poll runs only
 * while a timer is running and calls check. Check marks overdue timers finished and emits changed,
 * then one finished signal for each. Calls with an unknown id or a wrong state do nothing.
 */
#include "KitchenTimers.h"

#include "MonotonicClock.h"

namespace {
// A minute more may be asked for many times; a timer longer than two days
// is a slip of the finger.
constexpr qint64 MaxLengthMs = 48LL * 3600 * 1000;
} // namespace

KitchenTimers::KitchenTimers(const MonotonicClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    // Four looks a second keep the countdown's seconds even; how much time
    // is left never depends on them.
    m_poll.setInterval(250);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        check();
        if (activeCount() > 0)
            emit ticked();
    });
}

QString KitchenTimers::nameFor(int step, const QString &verb)
{
    const QString name = QStringLiteral("第%1步").arg(step);
    return verb.isEmpty() ? name : name + u' ' + verb;
}

int KitchenTimers::start(const QString &recipe, int step, const QString &verb, qint64 seconds, const QString &key)
{
    // Only an unfinished timer blocks a second start with the same recipe and key; once it has
    // finished, the same key starts a new timer with a new id.
    for (const KitchenTimer &t : std::as_const(m_timers)) {
        if (t.state != KitchenTimer::Finished && t.recipe == recipe && t.key == key)
            return t.id;
    }
    KitchenTimer timer;
    timer.id = m_nextId++;
    timer.recipe = recipe;
    timer.step = step;
    timer.name = nameFor(step, verb);
    timer.key = key;
    // The length is kept between one second and two days: 0 seconds gives 1000 ms, and 200000
    // seconds gives 172800000 ms.
    timer.lengthMs = qBound<qint64>(1000, seconds * 1000, MaxLengthMs);
    timer.endsAtMs = m_clock.nowMs() + timer.lengthMs;
    m_timers.append(timer);
    updatePoll();
    emit changed();
    return timer.id;
}

KitchenTimer *KitchenTimers::findMutable(int id)
{
    for (KitchenTimer &t : m_timers) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

const KitchenTimer *KitchenTimers::find(int id) const
{
    for (const KitchenTimer &t : m_timers) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

void KitchenTimers::pause(int id)
{
    // Checking first makes a timer whose time is already up end as finished, instead of being
    // paused with a negative rest.
    check();
    KitchenTimer *t = findMutable(id);
    if (!t || t->state != KitchenTimer::Running)
        return;
    t->leftMs = t->endsAtMs - m_clock.nowMs();
    t->state = KitchenTimer::Paused;
    updatePoll();
    emit changed();
}

void KitchenTimers::resume(int id)
{
    KitchenTimer *t = findMutable(id);
    if (!t || t->state != KitchenTimer::Paused)
        return;
    // The rest saved at pause is counted from now, so time spent paused does not count.
    t->endsAtMs = m_clock.nowMs() + t->leftMs;
    t->state = KitchenTimer::Running;
    updatePoll();
    emit changed();
}

void KitchenTimers::addMinute(int id)
{
    check();
    KitchenTimer *t = findMutable(id);
    if (!t || t->state == KitchenTimer::Finished)
        return;
    const qint64 left = remainingMs(id);
    // The addition is capped at two days left: with 47 h 59 min 30 s left, only 30 s is added, and
    // at the cap nothing is added.
    const qint64 more = qMin<qint64>(60'000, MaxLengthMs - left);
    if (more <= 0)
        return;
    t->lengthMs += more;
    if (t->state == KitchenTimer::Running)
        t->endsAtMs += more;
    else
        t->leftMs += more;
    emit changed();
}

void KitchenTimers::remove(int id)
{
    for (qsizetype i = 0; i < m_timers.size(); ++i) {
        if (m_timers.at(i).id == id) {
            m_timers.removeAt(i);
            updatePoll();
            emit changed();
            return;
        }
    }
}

qint64 KitchenTimers::remainingMs(int id) const
{
    const KitchenTimer *t = find(id);
    if (!t || t->state == KitchenTimer::Finished)
        return 0;
    if (t->state == KitchenTimer::Paused)
        return t->leftMs;
    // A running timer past its end that has not yet been checked reads 0, not a negative time.
    return qMax<qint64>(0, t->endsAtMs - m_clock.nowMs());
}

int KitchenTimers::activeCount() const
{
    int n = 0;
    for (const KitchenTimer &t : m_timers)
        n += t.state != KitchenTimer::Finished;
    return n;
}

void KitchenTimers::check()
{
    const qint64 now = m_clock.nowMs();
    QList<KitchenTimer> ended;
    for (KitchenTimer &t : m_timers) {
        if (t.state == KitchenTimer::Running && t.endsAtMs <= now) {
            t.state = KitchenTimer::Finished;
            ended.append(t);
        }
    }
    if (ended.isEmpty())
        return;
    updatePoll();
    emit changed();
    // The finished signals go out from a separate list, so a listener that removes a timer during
    // one does not disturb this loop.
    for (const KitchenTimer &t : std::as_const(ended))
        emit finished(t);
}

void KitchenTimers::updatePoll()
{
    bool running = false;
    for (const KitchenTimer &t : std::as_const(m_timers))
        running = running || t.state == KitchenTimer::Running;
    // Paused and finished timers need no poll. A poll already running is left alone, so its rhythm
    // is not reset.
    if (running && !m_poll.isActive())
        m_poll.start();
    else if (!running)
        m_poll.stop();
}
