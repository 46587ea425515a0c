#pragma once

#include <QElapsedTimer>

// A clock that only moves forward, in milliseconds from an arbitrary
// start: kitchen timers read the time from it instead of counting timer
// ticks, which arrive late or not at all while the program is busy or the
// machine sleeps. Tests hand in a clock they move themselves.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 nowMs() const = 0;
};

// The system's monotonic clock.
class SteadyClock final : public MonotonicClock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
