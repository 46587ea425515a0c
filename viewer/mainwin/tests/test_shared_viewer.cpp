// The main window on a library shared through a server: it catches up with
// what another machine changes, and a role that may only read finds the
// commands that change the library disabled.
#include "viewerfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Lets the window handle its events until `done` holds or two seconds pass.
template<typename Done>
bool within2s(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(SharedViewer, AnotherMachinesImportAndThemeReachTheWindowWithinTwoSeconds)
{
    ViewerWindow viewer([](TempLibrary &lib) { lib.add(QStringLiteral("红烧肉"), QStringLiteral("本帮菜")); },
                        Engine::Server);
    ASSERT_EQ(ViewerWindow::texts(viewer.form->BrwTreeView), QStringList{"本帮菜"});

    const auto otherMachine = viewer.lib.newStore();
    ASSERT_TRUE(otherMachine->OpenMDBExecute());
    CookbookRow row;
    row.name = QStringLiteral("麻婆豆腐");
    row.style = QStringLiteral("川菜");
    ASSERT_TRUE(otherMachine->appendRecipe(row));
    ASSERT_TRUE(otherMachine->appendTheme(QStringLiteral("周末"), QStringLiteral("麻婆豆腐|")));

    EXPECT_TRUE(within2s([&] { return ViewerWindow::texts(viewer.form->BrwTreeView).size() == 2; }))
        << ViewerWindow::texts(viewer.form->BrwTreeView).join(' ').toStdString();
    EXPECT_TRUE(within2s([&] { return viewer.theme(QStringLiteral("周末")) != nullptr; }));
}

TEST(SharedViewer, ARoleThatMayOnlyReadFindsTheChangingCommandsDisabled)
{
    ViewerWindow viewer([](TempLibrary &lib) { lib.add(QStringLiteral("红烧肉")); }, Engine::Server);
    viewer.form->OutputCommandsUpdate();
    EXPECT_TRUE(viewer.form->CreateThemeAction->isEnabled());

    viewer.lib.server->exec({"DROP ROLE IF EXISTS reader", "CREATE ROLE reader LOGIN",
                             "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"});
    viewer.store->setServer(viewer.lib.server->connection(QStringLiteral("reader")));
    ASSERT_TRUE(viewer.store->OpenMDBExecute());
    viewer.form->OutputCommandsUpdate();
    for (QAction *action : {viewer.form->CreateThemeAction, viewer.form->EditThemeTitle,
                            viewer.form->DeleteThemeAction, viewer.form->DelFromThemeAction})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    viewer.lib.server->exec({"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM reader"});
}
