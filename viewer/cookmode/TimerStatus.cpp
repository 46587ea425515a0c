#include "TimerStatus.h"

#include "CookSession.h"
#include "KitchenTimers.h"
#include "StepDurations.h"

TimerStatus::TimerStatus(CookSession *session, QWidget *parent)
    : QLabel(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TimerStatus"));
    // Many timers make a long line: it is cut at the window's edge (the
    // tool tip has it all) rather than widening the main window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(session->timers(), &KitchenTimers::changed, this, &TimerStatus::refresh);
    connect(session->timers(), &KitchenTimers::ticked, this, &TimerStatus::refresh);
    refresh();
}

void TimerStatus::refresh()
{
    const KitchenTimers *timers = m_session->timers();
    QStringList parts;
    for (const KitchenTimer &t : timers->timers()) {
        if (t.state == KitchenTimer::Finished)
            continue;
        parts << QStringLiteral("%1 %2 %3%4")
                     .arg(t.recipe, t.name, CountdownText((timers->remainingMs(t.id) + 999) / 1000),
                          t.state == KitchenTimer::Paused ? QStringLiteral("（暂停）") : QString());
    }
    setText(parts.isEmpty() ? QString() : QStringLiteral("⏱ ") + parts.join(QStringLiteral("　")));
    setToolTip(parts.join(u'\n'));
    const bool active = !parts.isEmpty();
    if (active != m_active) {
        m_active = active;
        emit activeChanged(active);
    }
}
