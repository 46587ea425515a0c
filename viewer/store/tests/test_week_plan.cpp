// The week's plan and its shopping ticks, on the local file and on a
// server: what is planned stays in order, goes with its recipes, and is
// shared by every client of a server library.
#include "libraryfixture.h"

#include <QSignalSpy>

namespace {

// Every day offset in these tests counts from this Monday, and planOf prints dates as days after
// it.
const QDate Monday(2026, 12, 14);

// Sets only name and package. A refusal is recorded as a test failure, and NoLocator is returned
// so the test can go on.
RowLocator addRecipe(TempLibrary &lib, const QString &name, const QString &package = {})
{
    CookbookRow row;
    row.name = name;
    row.package = package;
    QString error;
    const auto locator = lib.store->appendRecipe(row, &error);
    EXPECT_TRUE(locator.has_value()) << error.toStdString();
    return locator.value_or(NoLocator);
}

// "day meal name ×factor" for each dish, in the plan's order.
QStringList planOf(const TMainDataModule &store, QDate from = Monday, QDate to = Monday.addDays(6))
{
    QStringList out;
    for (const PlanDish &dish : store.planDishes(from, to))
        out << QStringLiteral("%1 %2 %3 ×%4").arg(Monday.daysTo(dish.date)).arg(dish.meal).arg(dish.name).arg(dish.factor);
    return out;
}

qint64 add(TempLibrary &lib, int day, int meal, RowLocator recipe, double factor = 1)
{
    QString error;
    // Adds the dish without a note. A refusal fails the test and yields id 0.
    const auto id = lib.store->addPlanDish(Monday.addDays(day), meal, recipe, factor, {}, &error);
    EXPECT_TRUE(id.has_value()) << error.toStdString();
    return id.value_or(0);
}

} // namespace

KS_ON_BOTH_ENGINES(WeekPlanOnEngines);

TEST_P(WeekPlanOnEngines, DishesAreAddedMovedCopiedAndRemovedInOrder)
{
    TempLibrary lib(GetParam());
    lib.open();
    ASSERT_TRUE(lib.store->hasPlan());
    const RowLocator pork = addRecipe(lib, QStringLiteral("红烧肉"));
    const RowLocator fish = addRecipe(lib, QStringLiteral("清蒸鱼"));
    const RowLocator eggs = addRecipe(lib, QStringLiteral("番茄炒蛋"));

    const qint64 a = add(lib, 0, PlanDish::Dinner, pork, 2);
    const qint64 b = add(lib, 0, PlanDish::Dinner, fish, 0.5);
    add(lib, 0, PlanDish::Lunch, eggs);
    add(lib, 7, PlanDish::Lunch, eggs); // the next week
    // Lunch (1) sorts before dinner (2) whatever the order of adding, dishes of one meal keep the
    // order they were added in, and day 7 falls outside the default range.
    EXPECT_EQ(planOf(*lib.store), QStringList({"0 1 番茄炒蛋 ×1", "0 2 红烧肉 ×2", "0 2 清蒸鱼 ×0.5"}));

    // Before the other dish of its meal, then to another day's end.
    ASSERT_TRUE(lib.store->movePlanDish(b, Monday, PlanDish::Dinner, 0));
    EXPECT_EQ(planOf(*lib.store), QStringList({"0 1 番茄炒蛋 ×1", "0 2 清蒸鱼 ×0.5", "0 2 红烧肉 ×2"}));
    // Without a position, a goes to the end of Wednesday's breakfast, where it is alone. The copy
    // of b then follows it, and the factor change touches a only.
    ASSERT_TRUE(lib.store->movePlanDish(a, Monday.addDays(2), PlanDish::Breakfast));
    ASSERT_TRUE(lib.store->copyPlanDish(b, Monday.addDays(2), PlanDish::Breakfast).has_value());
    ASSERT_TRUE(lib.store->setPlanFactor(a, 3));
    EXPECT_EQ(planOf(*lib.store),
              QStringList({"0 1 番茄炒蛋 ×1", "0 2 清蒸鱼 ×0.5", "2 0 红烧肉 ×3", "2 0 清蒸鱼 ×0.5"}));
    // Positions within one meal are numbered from 0 with no gap.
    const QList<PlanDish> wednesday = lib.store->planDishes(Monday.addDays(2), Monday.addDays(2));
    ASSERT_EQ(wednesday.size(), 2);
    EXPECT_EQ(wednesday[0].position, 0);
    EXPECT_EQ(wednesday[1].position, 1);

    // Only the original b goes; its copy has its own id and stays.
    ASSERT_TRUE(lib.store->removePlanDish(b));
    EXPECT_EQ(planOf(*lib.store), QStringList({"0 1 番茄炒蛋 ×1", "2 0 红烧肉 ×3", "2 0 清蒸鱼 ×0.5"}));

    // It is kept in the library, not in the store that wrote it.
    const auto other = lib.newStore();
    ASSERT_TRUE(other->OpenMDBExecute());
    EXPECT_EQ(planOf(*other), planOf(*lib.store));
}

TEST_P(WeekPlanOnEngines, WhatCannotBePlannedIsRefusedWithASentence)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator pork = addRecipe(lib, QStringLiteral("红烧肉"));
    const struct
    {
        const char *name;
        QDate date;
        int meal;
        RowLocator recipe;
        double factor;
    } cases[] = {
        {"recipe gone", Monday, 0, pork + 100, 1},
        {"meal out of range", Monday, 4, pork, 1},
        {"negative meal", Monday, -1, pork, 1},
        {"no date", QDate(), 0, pork, 1},
        {"no factor", Monday, 0, pork, 0},
        {"absurd factor", Monday, 0, pork, 1000},
        {"not a number", Monday, 0, pork, std::nan("")},
    };
    // Each case breaks one rule: a recipe that does not exist, meal 4 or -1, no date, or a zero,
    // huge or NaN factor. Each must be refused with a non-empty sentence.
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(lib.store->addPlanDish(c.date, c.meal, c.recipe, c.factor, {}, &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    const qint64 id = add(lib, 0, 0, pork);
    QString error;
    EXPECT_FALSE(lib.store->setPlanFactor(id, -1, &error));
    // The error checked next comes from this move, the last call to write it.
    EXPECT_FALSE(lib.store->movePlanDish(id + 100, Monday, 1, 0, &error));
    EXPECT_EQ(error, QStringLiteral("这道菜已经不在一周菜单里了。"));
    EXPECT_EQ(planOf(*lib.store), QStringList({"0 0 红烧肉 ×1"}));
}

TEST_P(WeekPlanOnEngines, RemovedRecipesTakeTheirDishesAlongAndSaySoOnce)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator pork = addRecipe(lib, QStringLiteral("红烧肉"), QStringLiteral("a.cpk"));
    const RowLocator fish = addRecipe(lib, QStringLiteral("清蒸鱼"), QStringLiteral("a.cpk"));
    const RowLocator eggs = addRecipe(lib, QStringLiteral("番茄炒蛋"), QStringLiteral("b.cpk"));
    const RowLocator tofu = addRecipe(lib, QStringLiteral("麻婆豆腐"));
    // Only a.cpk gets a package record, so value(0) below is that package.
    lib.sql({"INSERT INTO packageinfo (title, filename) VALUES ('甲', 'a.cpk')"});
    add(lib, 0, 0, pork);
    add(lib, 1, 2, pork);
    add(lib, 2, 2, fish);
    add(lib, 2, 2, eggs);
    add(lib, 3, 1, tofu);

    QSignalSpy told(lib.store.get(), &TMainDataModule::planDishesRemoved);
    QString error;
    ASSERT_TRUE(lib.store->DeletePackageExecute(lib.store->packageInfos().value(0).locator, &error))
        << error.toStdString();
    // Deleting a.cpk removes pork and fish and their three dishes. The removal is announced in one
    // signal carrying 3, not once per dish.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].toInt(), 3);
    EXPECT_EQ(planOf(*lib.store), QStringList({"2 2 番茄炒蛋 ×1", "3 1 麻婆豆腐 ×1"}));
    // No row of the plan is left naming a recipe that is gone.
    EXPECT_EQ(lib.sql({"SELECT count(*) FROM DateMenu WHERE recipe NOT IN (SELECT id FROM Cookbook)"}).toInt(), 0);

    ASSERT_TRUE(lib.store->deleteRecipe(tofu));
    // Deleting tofu directly and then b.cpk by name brings exactly one more announcement, and the
    // plan ends empty.
    ASSERT_TRUE(lib.store->DeletePackageByName(QStringLiteral("b.cpk")));
    EXPECT_EQ(told.size(), 2);
    EXPECT_TRUE(planOf(*lib.store).isEmpty());
    EXPECT_EQ(lib.sql({"SELECT count(*) FROM DateMenu"}).toInt(), 0);
}

TEST_P(WeekPlanOnEngines, AnOlderLibraryGetsThePlanColumnsAndKeepsItsRows)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator pork = addRecipe(lib, QStringLiteral("红烧肉"));
    // The table as shipped before: a row of it names no recipe.
    if (lib.onServer()) {
        lib.sql({"DROP TABLE datemenu", "DROP TABLE shoppingticks",
                 "CREATE TABLE datemenu (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, menudate TEXT, "
                 "dishes TEXT)",
                 "INSERT INTO datemenu (menudate, dishes) VALUES ('2026-12-14', '红烧肉|')",
                 "UPDATE libraryversion SET version = 7"});
    } else {
        lib.sql({"DROP TABLE DateMenu", "DROP TABLE shoppingticks",
                 "CREATE TABLE DateMenu (id INTEGER PRIMARY KEY AUTOINCREMENT, menudate TEXT, dishes TEXT) STRICT",
                 "INSERT INTO DateMenu (menudate, dishes) VALUES ('2026-12-14', '红烧肉|')",
                 "PRAGMA user_version = 7"});
    }
    const auto reopened = lib.newStore();
    QString error;
    ASSERT_TRUE(reopened->OpenMDBExecute(&error)) << error.toStdString();
    EXPECT_EQ(reopened->schemaVersion(), TMainDataModule::SchemaVersion);
    ASSERT_TRUE(reopened->hasPlan());
    // The old row names no recipe, so no dish is shown for it. The raw count of 2 after one
    // addition shows the row was kept.
    EXPECT_TRUE(planOf(*reopened).isEmpty());
    ASSERT_TRUE(reopened->addPlanDish(Monday, PlanDish::Lunch, pork, 1.5, {}, &error)) << error.toStdString();
    EXPECT_EQ(planOf(*reopened), QStringList({"0 1 红烧肉 ×1.5"}));
    EXPECT_EQ(lib.sql({"SELECT count(*) FROM DateMenu"}).toInt(), 2);
    const QString key = reopened->planKey(Monday, Monday.addDays(6));
    // shoppingticks was dropped above, so ticking works only if the upgrade created it again.
    EXPECT_TRUE(reopened->setShoppingTick(key, QStringLiteral("五花肉"), true));
    EXPECT_EQ(reopened->shoppingTicks(key), QSet<QString>({QStringLiteral("五花肉")}));
}

TEST_P(WeekPlanOnEngines, TicksBelongToOnePlanAndAreBounded)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator pork = addRecipe(lib, QStringLiteral("红烧肉"));
    const qint64 id = add(lib, 0, 2, pork);
    // The same range gives the same key each time it is asked; another range gives another key.
    const QString key = lib.store->planKey(Monday, Monday.addDays(6));
    EXPECT_EQ(key, lib.store->planKey(Monday, Monday.addDays(6)));
    EXPECT_NE(key, lib.store->planKey(Monday.addDays(1), Monday.addDays(6)));

    ASSERT_TRUE(lib.store->setShoppingTick(key, QStringLiteral("五花肉"), true));
    ASSERT_TRUE(lib.store->setShoppingTick(key, QStringLiteral("冰糖"), true));
    // Ticking an item twice stores it once, and ticking false removes it, as 生姜 shows.
    ASSERT_TRUE(lib.store->setShoppingTick(key, QStringLiteral("冰糖"), true)); // twice is once
    ASSERT_TRUE(lib.store->setShoppingTick(key, QStringLiteral("生姜"), true));
    ASSERT_TRUE(lib.store->setShoppingTick(key, QStringLiteral("生姜"), false));
    // Text from a phone stays text.
    const QString quote = QStringLiteral("葱'); DROP TABLE shoppingticks; --");
    // The quotes and semicolons must come back unchanged as one item, with the table still in
    // place.
    ASSERT_TRUE(lib.store->setShoppingTick(key, quote, true));
    EXPECT_EQ(lib.store->shoppingTicks(key), QSet<QString>({QStringLiteral("五花肉"), QStringLiteral("冰糖"), quote}));

    QString error;
    // One character over MaxTickItemLength is refused with a sentence, and a 65-character key or
    // an empty item is refused too.
    EXPECT_FALSE(lib.store->setShoppingTick(key, QString(TMainDataModule::MaxTickItemLength + 1, QLatin1Char('x')),
                                            true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(lib.store->setShoppingTick(QString(65, QLatin1Char('k')), QStringLiteral("盐"), true));
    EXPECT_FALSE(lib.store->setShoppingTick(key, QString(), true));

    // Another factor is another plan: its list starts unticked.
    ASSERT_TRUE(lib.store->setPlanFactor(id, 2));
    const QString changed = lib.store->planKey(Monday, Monday.addDays(6));
    EXPECT_NE(changed, key);
    EXPECT_TRUE(lib.store->shoppingTicks(changed).isEmpty());

    // A list holds a bounded number of ticks.
    QStringList rows;
    // Raw inserts fill the new list to exactly MaxTicksPerList, so the store's next tick is the
    // first one over the bound.
    for (int i = 0; i < TMainDataModule::MaxTicksPerList; ++i)
        rows << QStringLiteral("('%1', 'item%2', '2099-01-01T00:00:00Z')").arg(changed).arg(i);
    lib.sql({QStringLiteral("INSERT INTO shoppingticks (plankey, item, tickedat) VALUES %1").arg(rows.join(','))});
    EXPECT_FALSE(lib.store->setShoppingTick(changed, QStringLiteral("one more"), true, &error));
    EXPECT_EQ(error, QStringLiteral("这张购物清单已经勾了太多项，没有再记下。"));
}

// Two viewers on one server library, one of them for a role that may only
// read.
TEST(WeekPlanOnServer, AnotherClientSeesThePlanChangeAndAReaderCannotChangeIt)
{
    TempLibrary lib(Engine::Server);
    lib.open();
    const RowLocator pork = addRecipe(lib, QStringLiteral("红烧肉"));
    const auto other = lib.newStore();
    ASSERT_TRUE(other->OpenMDBExecute());
    QSignalSpy heard(other.get(), &TMainDataModule::changedElsewhere);

    const qint64 id = add(lib, 1, PlanDish::Dinner, pork, 2);
    // The add on lib must reach other within two seconds as changedElsewhere, with the PlanChanged
    // bit in its first argument. Only then does other read the new dish.
    ASSERT_TRUE(heard.wait(2000));
    EXPECT_TRUE(heard.last()[0].toInt() & TMainDataModule::PlanChanged);
    EXPECT_EQ(planOf(*other), QStringList({"1 2 红烧肉 ×2"}));
    heard.clear();
    ASSERT_TRUE(other->movePlanDish(other->planDishes(Monday, Monday.addDays(6)).value(0).id, Monday, 0));
    // This spy starts after the move, and the test relies on the notice arriving while wait runs.
    QSignalSpy heardBack(lib.store.get(), &TMainDataModule::changedElsewhere);
    ASSERT_TRUE(heardBack.wait(2000));
    EXPECT_EQ(planOf(*lib.store), QStringList({"0 0 红烧肉 ×2"}));

    // reader may log in and read every table but change none.
    lib.server->exec({"DROP ROLE IF EXISTS reader", "CREATE ROLE reader LOGIN",
                      "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"});
    TMainDataModule reader(lib.appDir());
    reader.setServer(lib.server->connection(QStringLiteral("reader")));
    QString error;
    ASSERT_TRUE(reader.OpenMDBExecute(&error)) << error.toStdString();
    EXPECT_FALSE(reader.isWritable());
    EXPECT_EQ(planOf(reader), QStringList({"0 0 红烧肉 ×2"}));
    const QString readOnly = QStringLiteral("这个共享菜谱库只允许查看");
    // Every change is refused. Add and move give the read-only sentence, and the plan seen from
    // lib stays as it was.
    EXPECT_FALSE(reader.addPlanDish(Monday, 0, pork, 1, {}, &error).has_value());
    EXPECT_EQ(error, readOnly);
    EXPECT_FALSE(reader.movePlanDish(id, Monday.addDays(3), 0, 0, &error));
    EXPECT_EQ(error, readOnly);
    EXPECT_FALSE(reader.removePlanDish(id, &error));
    EXPECT_FALSE(reader.setShoppingTick(reader.planKey(Monday, Monday.addDays(6)), QStringLiteral("盐"), true, &error));
    EXPECT_EQ(planOf(*lib.store), QStringList({"0 0 红烧肉 ×2"}));
    // The grants are taken back so that the next run's DROP ROLE can remove reader, since a role
    // that still holds privileges cannot be dropped.
    lib.server->exec({"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM reader"});
}
