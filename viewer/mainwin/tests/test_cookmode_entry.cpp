// "开始烹饪" from the main window: the window on the page's recipe and
// servings, and the kitchen timers in the status bar until they end.
#include "CookSession.h"
#include "CookWindow.h"
#include "KitchenTimers.h"
#include "TimerStatus.h"
#include "viewerfixture.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CookModeEntry, OpensOnThePageAndKeepsTimersInTheStatusBar)
{
    // The recipe's second step holds a 40分钟 simmer, which the status bar later shows as 40:00.
    ViewerWindow w([](TempLibrary &library) {
        library.add(QStringLiteral("红烧肉"), QStringLiteral("湘菜"), QStringLiteral("咸鲜"),
                    QStringLiteral("五花肉 500克\n冰糖 30克"),
                    QStringLiteral("1. 五花肉切块焯水。\n2. 炒糖色，下肉翻炒，加水小火焖40分钟。\n3. 大火收汁。"));
    });
    TMainForm &f = *w.form;
    f.show();
    // StartCooking stays off until a recipe node is current in the index and OutputCommandsUpdate
    // recomputes the commands.
    EXPECT_FALSE(f.StartCooking->isEnabled());
    EXPECT_EQ(f.StartCooking->shortcut(), QKeySequence(Qt::Key_F11));
    f.BrwTreeView->setCurrentItem(w.indexNode(QStringLiteral("红烧肉")));
    f.OutputCommandsUpdate();
    ASSERT_TRUE(f.StartCooking->isEnabled());
    f.setServings(2);

    f.StartCooking->trigger();
    // QPointer turns null when the cook window is deleted, which the wait after close relies on.
    QPointer<CookWindow> cook = f.findChild<CookWindow *>();
    ASSERT_TRUE(cook);
    EXPECT_TRUE(cook->isFullScreen());
    EXPECT_EQ(cook->screen(), f.screen());
    EXPECT_EQ(cook->recipe().name(), QStringLiteral("红烧肉"));
    EXPECT_EQ(cook->servings(), 2);
    // After moving to step 2, a nonzero result from startFirstTimer is taken as a started timer.
    cook->goTo(2);
    ASSERT_NE(cook->startFirstTimer(), 0);

    auto *status = f.findChild<TimerStatus *>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(f.statusBar()->isVisible());
    EXPECT_TRUE(status->text().contains(QStringLiteral("红烧肉 第2步 焖 40:00"))) << qPrintable(status->text());

    // the servings chosen inside come back to the page
    cook->setServings(0.5);
    // Servings set inside the cook window are written back to the main form's Servings.
    EXPECT_EQ(f.Servings, 0.5);

    cook->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cook.isNull(); }));
    // The closed cook window leaves its timer running in CookMode's timers. The status bar goes
    // only after that timer is removed by its id.
    EXPECT_TRUE(f.statusBar()->isVisible()) << "still counting";
    const int id = f.CookMode->timers()->timers().value(0).id;
    f.CookMode->timers()->remove(id);
    EXPECT_FALSE(f.statusBar()->isVisible());
}

} // namespace
