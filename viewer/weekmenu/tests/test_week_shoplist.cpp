// The week's shopping list window and its text: the days it covers, the
// text it copies and saves, its settings.
#include "ShoppingSheet.h"
#include "WeekMenuWin.h"
#include "WeekShoplistWin.h"
#include "gbktext.h"
#include "libraryfixture.h"
#include "writefailure.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>

namespace {

const QDate Monday(2026, 12, 14);

} // namespace

TEST(ShoppingSheet, SectionsEntriesAndTicksAsText)
{
    const QList<Amounts::ShoppingEntry> entries = {
        {QStringLiteral("蔬菜"), QStringLiteral("番茄"), QStringLiteral("500克"), {QStringLiteral("番茄炒蛋")}},
        {QStringLiteral("蔬菜"), QStringLiteral("葱"), QStringLiteral("适量"), {}},
        {QStringLiteral("肉禽蛋"), QStringLiteral("鸡蛋"), QStringLiteral("5个、200克"), {}},
        {QStringLiteral("家里应该有"), QStringLiteral("盐"), QString(), {}},
    };
    EXPECT_EQ(ShoppingSheet::lines(entries, {QStringLiteral("葱")}, Monday, Monday.addDays(6)),
              QStringList({"购物清单（12月14日—12月20日）", "", "【蔬菜】", "番茄 500克", "√ 葱 适量", "", "【肉禽蛋】",
                           "鸡蛋 5个、200克", "", "【家里应该有】", "盐"}));
    EXPECT_EQ(ShoppingSheet::lines({}, {}, Monday, Monday), QStringList({"购物清单（12月14日）"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(ShoppingSheet::writeText(path, {QStringLiteral("√ 番茄"), QStringLiteral("葱")}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Gbk::encode(u"√ 番茄\r\n葱\r\n"));
    QString error;
    EXPECT_FALSE(ShoppingSheet::writeText(dir.filePath("missing/list.txt"), {QStringLiteral("葱")}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A disk that fills up midway: said, and the list saved before is kept.
    const auto save = [](const QString &where) {
        return ShoppingSheet::writeText(where, QStringList(40, QStringLiteral("鸡蛋 5个、200克")));
    };
    EXPECT_EQ(TryWriteOverSizeLimit(dir.filePath("old.txt"), "old list", 64, save), WriteTrial::FailedKeptOld);
    const WriteTrial full = TryWriteOnFullDisk("old.txt", "old list", save);
    if (full != WriteTrial::Skipped) {
        EXPECT_EQ(full, WriteTrial::FailedKeptOld);
    }
}

TEST(WeekShoplist, CoversTheShownWeekFromTodayOnAndKeepsItsSettings)
{
    TempLibrary lib;
    lib.open();
    WeekMenuWin win(lib.store.get());
    int changed = 0;
    win.setUpShoplist = [&](WeekShoplistWin *list) { list->settingsChanged = [&] { ++changed; }; };
    const struct
    {
        QDate today;
        QDate shown;
        QDate from;
    } cases[] = {
        {Monday.addDays(2), Monday, Monday.addDays(2)}, // Wednesday: from today
        {Monday, Monday, Monday},                       // Monday: the whole week
        {Monday.addDays(-3), Monday, Monday},           // a week to come: the whole of it
        {Monday.addDays(10), Monday, Monday},           // a week gone: the whole of it
    };
    for (const auto &c : cases) {
        win.today = [&] { return c.today; };
        win.showWeek(c.shown);
        win.MakeShoplist->trigger();
        EXPECT_EQ(win.shoplist()->from(), c.from) << c.today.toString().toStdString();
        EXPECT_EQ(win.shoplist()->to(), Monday.addDays(6));
    }
    WeekShoplistWin *list = win.shoplist();
    list->askStaples = [](const QStringList &current) {
        EXPECT_EQ(current, Amounts::MergedShoppingList::defaultStaples());
        return std::optional(QStringList{QStringLiteral("盐"), QStringLiteral("大米")});
    };
    list->editStaples();
    EXPECT_EQ(list->staples(), QStringList({"盐", "大米"}));
    list->setUnitSystem(Amounts::UnitSystem::Market);
    EXPECT_EQ(list->UnitBox->currentText(), QStringLiteral("市制"));
    EXPECT_EQ(changed, 2);
    // A plan for the range gives the list its own key, shared with the store.
    EXPECT_EQ(list->planKey(), lib.store->planKey(list->from(), list->to()));
}

// Two dishes over two days: the list adds them up by section, keeps the
// staples apart, and its ticks are shared through the library until the
// plan changes.
TEST(WeekShoplist, ListsThePlansIngredientsAndSharesItsTicks)
{
    TempLibrary lib;
    lib.open();
    const RowLocator pork = lib.add(QStringLiteral("红烧肉"), {}, {}, QStringLiteral("五花肉 500克\n冰糖 30克\n生抽 1勺"));
    const RowLocator eggs = lib.add(QStringLiteral("番茄炒蛋"), {}, {}, QStringLiteral("番茄 2个\n鸡蛋 3个\n盐 少许"));
    const auto porkDish = lib.store->addPlanDish(Monday, PlanDish::Dinner, pork, 2);
    ASSERT_TRUE(porkDish);
    ASSERT_TRUE(lib.store->addPlanDish(Monday.addDays(1), PlanDish::Lunch, eggs, 1));
    ASSERT_TRUE(lib.store->addPlanDish(Monday.addDays(2), PlanDish::Lunch, eggs, 1));

    WeekShoplistWin list(lib.store.get());
    list.setRange(Monday, Monday.addDays(6));
    const QStringList text = list.lines();
    ASSERT_GE(text.size(), 3) << text.join('\n').toStdString();
    EXPECT_EQ(text[0], QStringLiteral("购物清单（12月14日—12月20日）"));
    const auto lineOf = [&](const QString &name) {
        for (const QString &line : text) {
            if (line.startsWith(name + QLatin1Char(' ')) || line == name)
                return line;
        }
        return QString();
    };
    EXPECT_EQ(lineOf(QStringLiteral("鸡蛋")), QStringLiteral("鸡蛋 6个")) << text.join('\n').toStdString();
    EXPECT_EQ(lineOf(QStringLiteral("番茄")), QStringLiteral("番茄 4个")) << text.join('\n').toStdString();
    EXPECT_FALSE(lineOf(QStringLiteral("五花肉")).isEmpty()) << text.join('\n').toStdString();
    // The default staples (salt, soy) come last, under their own heading.
    const qsizetype home = text.indexOf(QStringLiteral("【家里应该有】"));
    ASSERT_GT(home, 0) << text.join('\n').toStdString();
    EXPECT_GT(text.indexOf(lineOf(QStringLiteral("盐"))), home);
    EXPECT_GT(text.indexOf(lineOf(QStringLiteral("生抽"))), home);

    // Days without the pork leave it out.
    list.setRange(Monday.addDays(1), Monday.addDays(6));
    EXPECT_FALSE(list.lines().join('\n').contains(QStringLiteral("五花肉")));
    EXPECT_TRUE(list.lines().contains(QStringLiteral("鸡蛋 6个")));
    list.setRange(Monday, Monday.addDays(6));

    // A tick is kept in the library: another window on the plan shows it.
    list.setTicked(QStringLiteral("鸡蛋"), true);
    EXPECT_TRUE(list.lines().contains(QStringLiteral("√ 鸡蛋 6个")));
    WeekShoplistWin other(lib.store.get());
    other.setRange(Monday, Monday.addDays(6));
    EXPECT_EQ(other.ticked(), QSet<QString>({QStringLiteral("鸡蛋")}));
    // A tick made through the store (a phone this viewer serves) shows in
    // every open list of the plan at once.
    ASSERT_TRUE(lib.store->setShoppingTick(list.planKey(), QStringLiteral("番茄"), true));
    EXPECT_EQ(list.ticked(), QSet<QString>({QStringLiteral("鸡蛋"), QStringLiteral("番茄")}));
    ASSERT_TRUE(lib.store->setShoppingTick(list.planKey(), QStringLiteral("鸡蛋"), false));
    EXPECT_EQ(other.ticked(), QSet<QString>({QStringLiteral("番茄")}));
    // The plan changes: its list starts unticked.
    ASSERT_TRUE(lib.store->setPlanFactor(*porkDish, 1));
    other.rebuild();
    EXPECT_TRUE(other.ticked().isEmpty());
}
