/*
 * Shows the session's timers as a grid of chips, two to a row, under a line that is visible only
 * while the list is empty. Every changed signal rebuilds all chips from the timer list. Each tick
 * only rewrites the time labels, found through the chips' object names and timerId properties.
 * While any timer has finished, a 500 ms flasher toggles those chips' colours.
 */
#include "TimerStrip.h"

#include "CookSession.h"
#include "KitchenTimers.h"
#include "StepDurations.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TimerStrip::TimerStrip(CookSession *session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TimerStrip"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // The line spans both columns of row 0; the chips start at row 1.
    m_empty = new QLabel(QStringLiteral("没有正在进行的计时。步骤里写了时间时，点“⏱”按钮或按 T 开始计时。"), this);
    m_empty->setWordWrap(true);
    m_grid->addWidget(m_empty, 0, 0, 1, 2);
    KitchenTimers *timers = m_session->timers();
    connect(timers, &KitchenTimers::changed, this, &TimerStrip::rebuild);
    connect(timers, &KitchenTimers::ticked, this, &TimerStrip::refreshTimes);
    m_flasher.setInterval(500);
    connect(&m_flasher, &QTimer::timeout, this, &TimerStrip::flash);
    rebuild();
}

void TimerStrip::setRecipe(const QString &recipe)
{
    m_recipe = recipe;
    rebuild();
}

void TimerStrip::setTextPointSize(double pt)
{
    m_pt = pt;
    QFont f = font();
    f.setPointSizeF(pt);
    setFont(f);
    // Chips, button heights and the countdown font read m_pt when they are made, so only a rebuild
    // applies the new size.
    rebuild();
}

void TimerStrip::rebuild()
{
    // Each change rebuilds the few controls; the countdowns between
    // changes only set their texts.
    const QList<QFrame *> old = findChildren<QFrame *>(QStringLiteral("TimerChip"), Qt::FindDirectChildrenOnly);
    for (QFrame *chip : old) {
        // The chip may hold the button whose click brought us here.
        m_grid->removeWidget(chip);
        // Hiding and clearing the name take the chip out of view and out of the lookups by name at
        // once. deleteLater keeps it alive until the click that led here has returned.
        chip->hide();
        chip->setObjectName(QString());
        chip->deleteLater();
    }
    KitchenTimers *timers = m_session->timers();
    bool anyFinished = false;
    const QList<KitchenTimer> list = timers->timers();
    for (const KitchenTimer &t : list) {
        auto *chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("TimerChip"));
        chip->setProperty("timerId", t.id);
        chip->setFrameShape(QFrame::StyledPanel);
        chip->setAutoFillBackground(true);
        auto *box = new QHBoxLayout(chip);
        box->setContentsMargins(8, 4, 8, 4);
        // Timers of the window's own recipe show only the step's name; others are prefixed with
        // their recipe.
        const QString name = t.recipe == m_recipe ? t.name : t.recipe + u' ' + t.name;
        auto *label = new QLabel(name, chip);
        label->setObjectName(QStringLiteral("TimerName"));
        auto *left = new QLabel(chip);
        left->setObjectName(QStringLiteral("TimerLeft"));
        QFont big = font();
        big.setPointSizeF(m_pt * 1.3);
        big.setBold(true);
        left->setFont(big);
        box->addWidget(label);
        box->addWidget(left);
        const auto addButton = [&](const QString &text, const QString &object, auto handler) {
            auto *b = new QPushButton(text, chip);
            b->setObjectName(object);
            // A click on a timer button leaves the keyboard focus where it was.
            b->setFocusPolicy(Qt::NoFocus);
            // The button height follows the text size: at 14 pt a button is at least 36 px tall.
            b->setMinimumHeight(int(m_pt * 2.6));
            connect(b, &QPushButton::clicked, this, handler);
            box->addWidget(b);
        };
        const int id = t.id;
        if (t.state == KitchenTimer::Finished) {
            anyFinished = true;
            addButton(QStringLiteral("知道了"), QStringLiteral("TimerClose"), [timers, id] { timers->remove(id); });
        } else {
            if (t.state == KitchenTimer::Paused)
                addButton(QStringLiteral("继续"), QStringLiteral("TimerResume"), [timers, id] { timers->resume(id); });
            else
                addButton(QStringLiteral("暂停"), QStringLiteral("TimerPause"), [timers, id] { timers->pause(id); });
            addButton(QStringLiteral("+1分钟"), QStringLiteral("TimerMore"), [timers, id] { timers->addMinute(id); });
            addButton(QStringLiteral("停止"), QStringLiteral("TimerStop"), [timers, id] { timers->remove(id); });
        }
        // Two a row: three or four timers fit a small screen too.
        const int at = m_grid->count() - 1;
        // The count already holds the empty-list line and the chips placed before this one. The
        // first chip gets at 0, which is row 1, column 0; the third gets at 2, which is row 2,
        // column 0.
        m_grid->addWidget(chip, 1 + at / 2, at % 2);
    }
    m_empty->setVisible(list.isEmpty());
    if (anyFinished && !m_flasher.isActive())
        m_flasher.start();
    else if (!anyFinished)
        m_flasher.stop();
    // New chips have empty time labels until they are filled here.
    refreshTimes();
}

void TimerStrip::refreshTimes()
{
    KitchenTimers *timers = m_session->timers();
    for (QFrame *chip : findChildren<QFrame *>(QStringLiteral("TimerChip"), Qt::FindDirectChildrenOnly)) {
        const int id = chip->property("timerId").toInt();
        const KitchenTimer *t = timers->find(id);
        auto *left = chip->findChild<QLabel *>(QStringLiteral("TimerLeft"));
        if (!t || !left)
            continue;
        // The milliseconds left are rounded up to whole seconds: 200 ms gives 1 and 1000 ms gives
        // 1, so 0 shows only when no time is left.
        if (t->state == KitchenTimer::Finished)
            left->setText(QStringLiteral("时间到！"));
        else
            left->setText(CountdownText((timers->remainingMs(id) + 999) / 1000)
                          + (t->state == KitchenTimer::Paused ? QStringLiteral("（暂停）") : QString()));
    }
}

void TimerStrip::flash()
{
    m_flashOn = !m_flashOn;
    KitchenTimers *timers = m_session->timers();
    for (QFrame *chip : findChildren<QFrame *>(QStringLiteral("TimerChip"), Qt::FindDirectChildrenOnly)) {
        const KitchenTimer *t = timers->find(chip->property("timerId").toInt());
        // Chips of finished timers alternate each half second between red with white text and the
        // strip's own palette; every other chip is set back to the strip's palette on each call.
        const bool lit = t && t->state == KitchenTimer::Finished && m_flashOn;
        chip->setProperty("flashing", lit);
        QPalette p = palette();
        if (lit) {
            p.setColor(QPalette::Window, QColor(0xE0, 0x30, 0x20));
            p.setColor(QPalette::WindowText, Qt::white);
        }
        chip->setPalette(p);
    }
}
