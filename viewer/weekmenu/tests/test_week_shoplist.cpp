// The week's shopping list window and its text: the days it covers, the
// text it copies and saves, its settings.
#include "ShoppingSheet.h"
#include "WeekMenuWin.h"
#include "WeekShoplistWin.h"
#include "gbktext.h"
#include "libraryfixture.h"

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
