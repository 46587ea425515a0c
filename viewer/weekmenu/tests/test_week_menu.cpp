// The week's window offscreen: what it shows of the plan, drops into its
// cells, today's dishes handed to today's table, the people's factor and
// the printed week.
#include "DayMealDialog.h"
#include "PlanCell.h"
#include "WeekMenuWin.h"
#include "WeekPeople.h"
#include "WeekSheet.h"
#include "libraryfixture.h"
#include "writefailure.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// A Wednesday, so that the shown week has days before and after today.
const QDate Today(2026, 12, 16);
// The Monday of Today's week; Today is two days after it.
const QDate Monday(2026, 12, 14);

// The display texts of a cell's items, top to bottom; the tests show a factor of 2 as "×2" and a
// factor of 1 as the bare name.
QStringList texts(const PlanCell *cell)
{
    QStringList out;
    for (int i = 0; i < cell->count(); ++i)
        out << cell->item(i)->text();
    return out;
}

// Drops onto a cell as a drag would end there.
void drop(PlanCell *cell, QMimeData *data, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int row = -1)
{
    // By default the drop lands near the bottom of the viewport, below any item, so the dish is
    // appended; with `row` it lands on that item's centre.
    QPoint at(5, cell->viewport()->height() - 2);
    if (row >= 0 && row < cell->count())
        at = cell->visualItemRect(cell->item(row)).center();
    // The application hands a drop only to the widget that took the
    // drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(cell->viewport(), &enter);
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(cell->viewport(), &event);
    // The events do not take the mime data, so the test frees it after the drop.
    delete data;
}

QMimeData *dishData(const PlanCell *cell, int row)
{
    auto *data = new QMimeData;
    // The payload is only the dish id as decimal text under PlanCell's mime type.
    data->setData(PlanCell::mimeType(), QByteArray::number(cell->item(row)->data(PlanCell::DishIdRole).toLongLong()));
    return data;
}

// A temporary library with two recipes, and a window whose today() is pinned to Today and which
// shows that week.
struct WeekMenuTest : testing::Test
{
    TempLibrary lib;
    RowLocator pork = NoLocator;
    RowLocator fish = NoLocator;
    std::unique_ptr<WeekMenuWin> win;

    void SetUp() override
    {
        lib.open();
        pork = lib.add(QStringLiteral("红烧肉"));
        fish = lib.add(QStringLiteral("清蒸鱼"));
        win = std::make_unique<WeekMenuWin>(lib.store.get());
        win->today = [] { return Today; };
        win->showWeek(Today);
    }
};

} // namespace

TEST_F(WeekMenuTest, DishesAreShownWithTheirFactorInTheirDayAndMeal)
{
    ASSERT_TRUE(lib.store->addPlanDish(Monday, PlanDish::Dinner, pork, 2));
    ASSERT_TRUE(lib.store->addPlanDish(Monday.addDays(6), PlanDish::Breakfast, fish, 1));
    // Seven days after Monday, so it falls in the next week and must not show in this one.
    ASSERT_TRUE(lib.store->addPlanDish(Monday.addDays(7), PlanDish::Breakfast, fish, 1)); // next week
    win->reload();
    EXPECT_EQ(win->monday(), Monday);
    EXPECT_EQ(texts(win->cell(0, PlanDish::Dinner)), QStringList({"红烧肉 ×2"}));
    EXPECT_EQ(texts(win->cell(6, PlanDish::Breakfast)), QStringList({"清蒸鱼"}));

    // NextWeek moves the shown Monday on by seven days, and ThisWeek goes back to the week of
    // today().
    win->NextWeek->trigger();
    EXPECT_EQ(win->monday(), Monday.addDays(7));
    EXPECT_EQ(texts(win->cell(0, PlanDish::Breakfast)), QStringList({"清蒸鱼"}));
    EXPECT_TRUE(texts(win->cell(0, PlanDish::Dinner)).isEmpty());
    win->ThisWeek->trigger();
    EXPECT_EQ(win->monday(), Monday);
}

TEST_F(WeekMenuTest, DraggingADishMovesItAndCtrlCopiesIt)
{
    ASSERT_TRUE(lib.store->addPlanDish(Monday, PlanDish::Dinner, pork, 2));
    ASSERT_TRUE(lib.store->addPlanDish(Monday, PlanDish::Dinner, fish, 1));
    win->reload();

    // A plain drop moves the dish: its source cell loses it.
    drop(win->cell(3, PlanDish::Lunch), dishData(win->cell(0, PlanDish::Dinner), 0));
    EXPECT_EQ(texts(win->cell(0, PlanDish::Dinner)), QStringList({"清蒸鱼"}));
    EXPECT_EQ(texts(win->cell(3, PlanDish::Lunch)), QStringList({"红烧肉 ×2"}));

    // With Ctrl held, the source keeps the dish and the target gets a copy.
    drop(win->cell(4, PlanDish::Dinner), dishData(win->cell(3, PlanDish::Lunch), 0), Qt::ControlModifier);
    EXPECT_EQ(texts(win->cell(3, PlanDish::Lunch)), QStringList({"红烧肉 ×2"}));
    EXPECT_EQ(texts(win->cell(4, PlanDish::Dinner)), QStringList({"红烧肉 ×2"}));

    // Within a meal: dropped on the first dish, it goes before it.
    drop(win->cell(4, PlanDish::Dinner), dishData(win->cell(0, PlanDish::Dinner), 0));
    // Fish first lands at row 1 of Friday's dinner, then is dropped onto row 0, which puts it
    // before the pork.
    drop(win->cell(4, PlanDish::Dinner), dishData(win->cell(4, PlanDish::Dinner), 1), Qt::NoModifier, 0);
    EXPECT_EQ(texts(win->cell(4, PlanDish::Dinner)), QStringList({"清蒸鱼", "红烧肉 ×2"}));

    // The plan in the library says the same.
    const auto other = lib.newStore();
    ASSERT_TRUE(other->OpenMDBExecute());
    EXPECT_EQ(other->planDishes(Monday, Monday.addDays(6)).size(), 3);
}

TEST_F(WeekMenuTest, ARecipeDroppedFromAListTakesTheFactorOfThePeople)
{
    // The recipe comes from this callback and not from the mime data, so an empty QMimeData is
    // enough.
    win->draggedRecipe = [&](QObject *) { return std::optional(WeekMenuWin::Recipe{pork, QStringLiteral("红烧肉")}); };
    // Five people give a factor of 2, as in the table below.
    win->setPeople(5);
    drop(win->cell(1, PlanDish::Lunch), new QMimeData);
    EXPECT_EQ(texts(win->cell(1, PlanDish::Lunch)), QStringList({"红烧肉 ×2"}));

    win->setPeople(3);
    // The chosen day is in the next week, column 2; with 3 people the factor is 1, so the plain
    // name is shown.
    win->askDayAndMeal = [](const QString &) { return std::optional(std::pair{Monday.addDays(9), int(PlanDish::Snack)}); };
    win->addRecipeAsking({fish, QStringLiteral("清蒸鱼")});
    // The week of the chosen day is shown.
    EXPECT_EQ(win->monday(), Monday.addDays(7));
    EXPECT_EQ(texts(win->cell(2, PlanDish::Snack)), QStringList({"清蒸鱼"}));

    // Nothing is taken from a drag that carries no recipe.
    win->draggedRecipe = [](QObject *) { return std::optional<WeekMenuWin::Recipe>(); };
    drop(win->cell(0, PlanDish::Lunch), new QMimeData);
    EXPECT_TRUE(texts(win->cell(0, PlanDish::Lunch)).isEmpty());
}

TEST(WeekPeople, FactorsFollowThePeople)
{
    const struct
    {
        int people;
        double factor;
    } cases[] = {{1, 0.5}, {2, 1}, {3, 1}, {4, 1.5}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {10, 4}, {15, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(WeekPeople::factorFor(c.people), c.factor) << c.people;
    // A recipe that says how many it feeds.
    const struct
    {
        int people;
        Amounts::RecipeYield feeds;
        double factor;
    } stated[] = {{4, {4, 6}, 1}, {6, {4, 6}, 1}, {2, {4, 6}, 0.5}, {10, {4, 6}, 2},
                  {2, {1, 1}, 2}, {4, {1, 1}, 4}, {3, {6, 8}, 0.5}, {2, {2, 2}, 1}};
    for (const auto &c : stated)
        EXPECT_EQ(WeekPeople::factorFor(c.people, c.feeds), c.factor) << c.people << " for " << c.feeds.from;
    // The Sunday six days later maps back to Monday, and a Monday maps to itself.
    EXPECT_EQ(WeekPeople::mondayOf(QDate(2026, 12, 20)), Monday);
    EXPECT_EQ(WeekPeople::mondayOf(Monday), Monday);
}

TEST_F(WeekMenuTest, TodaysDishesGoToTodaysTable)
{
    QList<PlanDish> handed;
    // Only Today's dishes are handed over, lunch before dinner although dinner was added first;
    // the next day's lunch is left out.
    win->putOnTodayTable = [&](const QList<PlanDish> &dishes) { handed = dishes; };
    ASSERT_TRUE(lib.store->addPlanDish(Today, PlanDish::Dinner, pork, 1.5));
    ASSERT_TRUE(lib.store->addPlanDish(Today, PlanDish::Lunch, fish, 1));
    ASSERT_TRUE(lib.store->addPlanDish(Today.addDays(1), PlanDish::Lunch, fish, 1));
    win->reload();
    ASSERT_TRUE(win->TodayToTable->isEnabled());
    win->TodayToTable->trigger();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0].name, QStringLiteral("清蒸鱼"));
    EXPECT_EQ(handed[1].name, QStringLiteral("红烧肉"));
    EXPECT_EQ(handed[1].factor, 1.5);

    // Another week shown: today's dishes are not on it.
    win->NextWeek->trigger();
    // The action is disabled once the shown week no longer contains today.
    EXPECT_FALSE(win->TodayToTable->isEnabled());
}

TEST_F(WeekMenuTest, ARemovedPackageTakesItsDishesAndTheWindowSaysHowMany)
{
    CookbookRow row;
    row.name = QStringLiteral("鱼香肉丝");
    row.package = QStringLiteral("a.cpk");
    // A recipe tied to package a.cpk, planned on two days; deleting the package removes both of
    // its dishes, and the notice counts them.
    const RowLocator packaged = lib.store->appendRecipe(row).value();
    ASSERT_TRUE(lib.store->addPlanDish(Monday, PlanDish::Dinner, packaged, 1));
    ASSERT_TRUE(lib.store->addPlanDish(Monday.addDays(1), PlanDish::Dinner, packaged, 1));
    ASSERT_TRUE(lib.store->addPlanDish(Monday, PlanDish::Dinner, pork, 1));
    win->reload();
    ASSERT_TRUE(lib.store->DeletePackageByName(QStringLiteral("a.cpk")));
    EXPECT_EQ(win->notice(), QStringLiteral("2道菜已随菜谱包删除"));
    EXPECT_EQ(texts(win->cell(0, PlanDish::Dinner)), QStringList({"红烧肉"}));
    EXPECT_TRUE(texts(win->cell(1, PlanDish::Dinner)).isEmpty());
}

TEST_F(WeekMenuTest, TheWeekIsSavedAsALandscapePdf)
{
    ASSERT_TRUE(lib.store->addPlanDish(Monday, PlanDish::Dinner, pork, 2));
    win->reload();
    const QString file = lib.appDir() + "week.pdf";
    // The proposed file name is built from the shown Monday's date.
    win->askPdfFile = [&](const QString &proposed) {
        EXPECT_EQ(proposed, QStringLiteral("一周菜单20261214.pdf"));
        return file;
    };
    QString shownError;
    win->showError = [&](const QString &message) { shownError = message; };
    win->SaveWeekPdf->trigger();
    EXPECT_TRUE(shownError.isEmpty()) << shownError.toStdString();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A4 landscape: 842 by 595 points.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 842.000000 595.000000]"));

    // A folder that cannot be written is said, and nothing is left.
    win->askPdfFile = [&](const QString &) { return lib.appDir() + "missing/folder/week.pdf"; };
    win->SaveWeekPdf->trigger();
    EXPECT_TRUE(shownError.contains(QStringLiteral("无法把一周菜单保存为PDF文件"))) << shownError.toStdString();

    // A disk that fills up while the file is written: said, and the PDF
    // saved before keeps every byte.
    win->askPdfFile = [&](const QString &) { return file; };
    shownError.clear();
    {
        // The limit holds only inside this block, so the reads below are not limited.
        const FileSizeLimit limit(256);
        win->SaveWeekPdf->trigger();
    }
    EXPECT_TRUE(shownError.contains(QStringLiteral("无法把一周菜单保存为PDF文件"))) << shownError.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    // No leftover files matching week.pdf.*, hidden ones included, stay next to the kept file.
    EXPECT_EQ(QDir(lib.appDir()).entryList({QStringLiteral("week.pdf.*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST(DayMealDialog, OffersTwoWeeksWithTodayAndDinnerChosen)
{
    // Fourteen days are offered starting at Monday, with Today and dinner preselected.
    DayMealDialog dialog(nullptr, QStringLiteral("<b>红烧肉</b>"), Monday, Today);
    EXPECT_EQ(dialog.DayBox->count(), 14);
    EXPECT_EQ(dialog.day(), Today);
    EXPECT_EQ(dialog.meal(), int(PlanDish::Dinner));
    EXPECT_EQ(WeekSheet::mealName(dialog.meal()), QStringLiteral("晚餐"));
}
