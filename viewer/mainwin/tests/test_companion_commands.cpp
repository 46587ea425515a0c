/*
 * Shows the main window through the viewer fixture and runs its companion commands. StartAssistant
 * is replaced by a lambda that counts calls, and plain local dialogs are handed in as TipForm and
 * AboutBox so the test can see whether they became visible and modal.
 */
#include "viewerfixture.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// The first show of the main window may start the assistant and open the
// tips window beside it; later shows do neither.
TEST(MainWindowFirstShow, StartsTheAssistantAndTheTipsAsSet)
{
    // The assistant starts only in rows 1 and 4, where AgentAvailable and AgentAtStart are both
    // true. The tips window follows TipAtStart alone: row 2 shows it with the assistant off.
    struct Case { bool available; bool agentAtStart; bool tipAtStart; int starts; bool tipsShown; };
    const Case cases[] = {
        {true, true, true, 1, true},
        {true, false, true, 0, true},
        {false, true, false, 0, false},
        {true, true, false, 1, false},
    };
    for (const Case &c : cases) {
        ViewerWindow w;
        QDialog tips;
        int starts = 0;
        w.form->AgentAvailable = c.available;
        w.form->AgentAtStart = c.agentAtStart;
        w.form->TipAtStart = c.tipAtStart;
        w.form->TipForm = &tips;
        w.form->StartAssistant = [&starts] { ++starts; };

        w.form->show();
        // qWait spins the event loop, so any work the show queued has run before the counts are
        // read.
        QTest::qWait(20);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(tips.isVisible(), c.tipsShown);
        // The tips window opened at start is not modal, unlike the one the ShowTips command opens
        // below.
        EXPECT_FALSE(tips.isModal());

        // A second show after hiding must neither start the assistant again nor reopen the tips.
        tips.hide();
        w.form->hide();
        w.form->show();
        QTest::qWait(20);
        EXPECT_EQ(starts, c.starts);
        EXPECT_FALSE(tips.isVisible());
    }
}

TEST(MainWindowFirstShow, MenuCommandsReachTheCompanions)
{
    ViewerWindow w;
    int starts = 0;
    w.form->StartAssistant = [&starts] { ++starts; };
    QAction *merlin = w.form->findChild<QAction *>(QStringLiteral("Showmerlin"));
    ASSERT_TRUE(merlin);
    EXPECT_TRUE(merlin->isEnabled());
    merlin->trigger();
    EXPECT_EQ(starts, 1);

    for (const char *name : {"ShowTips", "ShowAbout"}) {
        QDialog box;
        QAction *action = w.form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        (std::string(name) == "ShowTips" ? w.form->TipForm : w.form->AboutBox) = &box;
        bool wasModal = false;
        // The zero-delay timer runs once the command has opened the dialog. It records whether the
        // dialog was modal and visible, then accepts it so trigger can return.
        QTimer::singleShot(0, &box, [&] {
            wasModal = box.isModal() && box.isVisible();
            box.accept();
        });
        action->trigger();
        EXPECT_TRUE(wasModal) << name;
    }
}
