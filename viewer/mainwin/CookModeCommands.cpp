// "开始烹饪": the cooking window on the recipe of the page, and the kitchen
// timers in the status bar while they count.
#include "MainWin.h"

#include "CookRecipe.h"
#include "CookSession.h"
#include "CookWindow.h"
#include "DataAccess.h"
#include "DesktopNotice.h"
#include "MonotonicClock.h"
#include "ProgramDir.h"
#include "SpeechCookbook.h"
#include "TimerStatus.h"
#include "TimerTone.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

void TMainForm::buildCookMode()
{
    // Static, so a single clock lasts the whole run and outlives CookMode, which is handed it.
    static const SteadyClock clock;
    // The voice is null when there is no Speech object, so CookSession gets no voice in that case.
    CookMode = new CookSession(ProgramDir::cookbookIni(AppDir), clock, Speech ? Speech->voice() : nullptr,
                               std::make_unique<TimerTone>(), std::make_unique<DesktopNotice>(), this);
    // The page's reading and the cooking window's share one voice.
    CookMode->beforeSpeaking = [this] {
        // Page reading is stopped only when there is reading to stop, just before the cooking
        // window speaks.
        if (Speech && Speech->stopEnabled())
            Speech->SpeechStopExecute();
    };

    StartCooking = makeCommand(QStringLiteral("StartCooking"), QStringLiteral("开始烹饪"),
                               &TMainForm::StartCookingExecute,
                               QStringLiteral("全屏一步一步地显示这道菜的做法，带计时器"));
    StartCooking->setShortcut(Qt::Key_F11);
    StartCooking->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    StartCooking->setEnabled(false);
    m_toolBar->addAction(StartCooking);
    // Put first in the page's context menu, with a separator after it. For example, [A, B] becomes
    // [Start, A, B], and inserting before index 1 gives [Start, separator, A, B]. On an empty menu
    // value() returns null, so the action is appended.
    webpop->insertAction(webpop->actions().value(0), StartCooking);
    webpop->insertSeparator(webpop->actions().value(1));
    // Added to every top-level menu whose title is 显示.
    for (QAction *entry : menuBar()->actions()) {
        if (entry->menu() && entry->text() == QStringLiteral("显示")) {
            entry->menu()->addSeparator();
            entry->menu()->addAction(StartCooking);
        }
    }

    auto *timers = new TimerStatus(CookMode, this);
    statusBar()->addPermanentWidget(timers, 1);
    // The status bar stays hidden until a timer is counting or a message is shown.
    statusBar()->hide();
    connect(timers, &TimerStatus::activeChanged, this, [this](bool active) {
        // Hiding on inactive happens only when no message is up, so an alarm text stays visible
        // until it times out.
        if (active || statusBar()->currentMessage().isEmpty())
            statusBar()->setVisible(active);
    });
    // Without a desktop notification and without the cooking window, the
    // status bar says it.
    connect(CookMode, &CookSession::alarmMessage, this, [this](const QString &text) {
        if (m_cookWin)
            return;
        statusBar()->show();
        // The message clears itself after 60 seconds, and the handler below may then hide the bar.
        statusBar()->showMessage(text, 60'000);
    });
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message.isEmpty() && CookMode->timers()->activeCount() == 0)
            statusBar()->hide();
    });
}

void TMainForm::StartCookingExecute()
{
    const CookbookRow *row = shownRecipe();
    // Does nothing when no recipe is on the page.
    if (!row)
        return;
    // Only one cooking window at a time: an open one is closed before the new one is made.
    if (m_cookWin)
        m_cookWin->close();
    // Starts with the form's current servings and page colours, and any change of servings in the
    // window is sent back to the form.
    m_cookWin = new CookWindow(CookMode, CookRecipe::fromRow(*row), Servings, PageColoursOf(CurrentCssFile), this);
    connect(m_cookWin, &CookWindow::servingsChanged, this, &TMainForm::setServings);
    m_cookWin->showOn(screen());
}
