#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class MonotonicClock;

struct KitchenTimer
{
    enum State { Running, Paused, Finished };

    int id = 0;
    QString recipe;     // the dish it belongs to
    int step = 0;       // the step's number as the cooking window counts it
    QString name;       // "第4步 焖"
    QString key;        // what started it, so the same button starts it once
    qint64 lengthMs = 0;
    State state = Running;
    qint64 endsAtMs = 0;  // on the clock, while running
    qint64 leftMs = 0;    // while paused
};

// The kitchen timers of the run: they belong to no window, so they go on
// counting when the cooking window is left or shows another recipe. The
// time left is always read from the monotonic clock; the poll only looks
// for timers that have ended. A finished timer stays in the list (the
// cooking window flashes it) until it is dismissed.
class KitchenTimers : public QObject
{
    Q_OBJECT

public:
    explicit KitchenTimers(const MonotonicClock &clock, QObject *parent = nullptr);

    // Starts a timer of `seconds`, unless one with the same recipe and key
    // is still running or paused; its id either way.
    int start(const QString &recipe, int step, const QString &verb, qint64 seconds, const QString &key);
    void pause(int id);
    void resume(int id);
    void addMinute(int id);
    // Stops a timer, or dismisses a finished one.
    void remove(int id);

    // "第4步 焖", "第4步"
    static QString nameFor(int step, const QString &verb);

    QList<KitchenTimer> timers() const { return m_timers; }
    const KitchenTimer *find(int id) const;
    qint64 remainingMs(int id) const;
    // Running or paused timers.
    int activeCount() const;

    // Ends every timer whose time is up; the poll calls it, tests too.
    void check();

signals:
    // Something of the list changed (added, paused, ended, removed).
    void changed();
    // Sent with each poll while a timer is counting, for the countdowns.
    void ticked();
    void finished(const KitchenTimer &timer);

private:
    KitchenTimer *findMutable(int id);
    void updatePoll();

    const MonotonicClock &m_clock;
    QList<KitchenTimer> m_timers;
    int m_nextId = 1;
    QTimer m_poll;
};
