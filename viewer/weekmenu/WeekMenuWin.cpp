/*
 * Shows one week of the meal plan as a grid of PlanCell lists, with seven day columns and
 * PlanDish::MealCount meal rows, and turns toolbar clicks, drops and menu choices into calls on
 * the TMainDataModule store. Each change goes to the store first and the grid is then reloaded, so
 * the grid only mirrors stored data. reload fills m_shown with the dishes from the shown Monday to
 * Sunday, and drops, printing, PDF saving and the today's-table action then work from that list.
 * What only the main window knows arrives through the public std::function members.
 */
#include "WeekMenuWin.h"

#include "DataAccess.h"
#include "DayMealDialog.h"
#include "PlanCell.h"
#include "ServingScale.h"
#include "WeekPeople.h"
#include "WeekSheet.h"
#include "WeekShoplistWin.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "savefile.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

// The toolbar and grid are built before showWeek, because showWeek and the reload and
// updateEditing calls it makes write to m_range, the day headings, the cells, RemoveDish,
// PeopleBox and TodayToTable.
WeekMenuWin::WeekMenuWin(TMainDataModule *store, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_store(store)
{
    setObjectName(QStringLiteral("WeekMenuWin"));
    setWindowTitle(QStringLiteral("一周菜单"));
    askDayAndMeal = [this](const QString &dishName) { return DayMealDialog::ask(this, dishName, m_monday, today()); };
    buildToolBar();
    buildGrid();
    resize(980, 560);
    if (m_store) {
        connect(m_store, &TMainDataModule::changedElsewhere, this, [this](int changes) {
            // Another client's change reloads the grid only when it touches the plan or the
            // recipes; other change bits are ignored.
            if (changes & (TMainDataModule::PlanChanged | TMainDataModule::RecipesChanged))
                reload();
        });
        connect(m_store, &TMainDataModule::planDishesRemoved, this, [this](int count) {
            reload();
            showNotice(QStringLiteral("%1道菜已随菜谱包删除").arg(count));
        });
    }
    showWeek(today());
}

void WeekMenuWin::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("一周菜单"));
    bar->setObjectName(QStringLiteral("WeekMenuBar"));
    bar->setMovable(false);
    PreviousWeek = bar->addAction(QStringLiteral("‹"), this, [this] { showWeek(m_monday.addDays(-7)); });
    PreviousWeek->setToolTip(QStringLiteral("上一周"));
    ThisWeek = bar->addAction(QStringLiteral("本周"), this, [this] { showWeek(today()); });
    NextWeek = bar->addAction(QStringLiteral("›"), this, [this] { showWeek(m_monday.addDays(7)); });
    NextWeek->setToolTip(QStringLiteral("下一周"));
    m_range = new QLabel(bar);
    m_range->setObjectName(QStringLiteral("WeekRange"));
    m_range->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_range);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("人数 "), bar));
    PeopleBox = new QSpinBox(bar);
    PeopleBox->setObjectName(QStringLiteral("PeopleBox"));
    PeopleBox->setRange(1, WeekPeople::MostPeople);
    PeopleBox->setValue(WeekPeople::DefaultPeople);
    PeopleBox->setToolTip(QStringLiteral("新加入的菜按这个人数定份量（2到3人是×1）"));
    // The spin box only sets the count that newDishFactor reads for dishes added later; dishes
    // already planned keep their factors, and the new value is passed on as peopleChanged.
    connect(PeopleBox, &QSpinBox::valueChanged, this, &WeekMenuWin::peopleChanged);
    bar->addWidget(PeopleBox);
    bar->addSeparator();
    TodayToTable = bar->addAction(QStringLiteral("把今天的菜放到今日餐桌"), this, &WeekMenuWin::putTodayOnTable);
    PrintWeek = bar->addAction(QStringLiteral("打印"), this, &WeekMenuWin::printWeek);
    SaveWeekPdf = bar->addAction(QStringLiteral("保存为PDF"), this, &WeekMenuWin::saveWeekAsPdf);
    bar->addSeparator();
    MakeShoplist = bar->addAction(QStringLiteral("生成购物清单"), this, &WeekMenuWin::makeShoplist);
    MakeShoplist->setToolTip(QStringLiteral("把这几天要做的菜需要的食材加在一起，按菜场的区域排好"));

    // This action is added to the window rather than the toolbar, with a widget-with-children
    // context, so Delete works while focus is anywhere inside this window.
    RemoveDish = new QAction(QStringLiteral("从一周菜单删除"), this);
    RemoveDish->setShortcut(QKeySequence::Delete);
    RemoveDish->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(RemoveDish, &QAction::triggered, this, &WeekMenuWin::removeSelected);
    addAction(RemoveDish);
}

void WeekMenuWin::buildGrid()
{
    auto *grid = new QWidget(this);
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(4);
    // Row 0 holds the day headings and column 0 the meal names, so meal m sits on row m + 1 and
    // day d in column d + 1; the snack row stretches half as much as the others.
    for (int meal = 0; meal < PlanDish::MealCount; ++meal) {
        auto *label = new QLabel(WeekSheet::mealName(meal), grid);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, meal + 1, 0);
        layout->setRowStretch(meal + 1, meal == PlanDish::Snack ? 1 : 2);
    }
    for (int day = 0; day < 7; ++day) {
        m_dayHeads[day] = new QLabel(grid);
        m_dayHeads[day]->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_dayHeads[day], 0, day + 1);
        layout->setColumnStretch(day + 1, 1);
        for (int meal = 0; meal < PlanDish::MealCount; ++meal) {
            auto *c = new PlanCell(day, meal, grid);
            // A cell takes a recipe drag only when draggedRecipe is set and yields a recipe for
            // that source; the same question is asked again at the drop.
            c->acceptsRecipeFrom = [this](QObject *source) {
                return draggedRecipe && draggedRecipe(source).has_value();
            };
            c->editable = [this] { return !m_store || m_store->isWritable(); };
            c->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(c, &QWidget::customContextMenuRequested, this, [this, c](const QPoint &pos) { dishMenu(c, pos); });
            connect(c, &PlanCell::dishDropped, this, &WeekMenuWin::dishDropped);
            connect(c, &PlanCell::recipeDropped, this, &WeekMenuWin::recipeDropped);
            connect(c, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
                if (showRecipe)
                    showRecipe(item->data(PlanCell::RecipeRole).toLongLong());
            });
            // One selection in the whole grid, so that Delete knows its dish.
            connect(c, &QListWidget::itemPressed, this, [this, c] {
                for (auto &column : m_cells) {
                    for (PlanCell *other : column) {
                        if (other != c)
                            other->clearSelection();
                    }
                }
            });
            m_cells[day][meal] = c;
            layout->addWidget(c, meal + 1, day + 1);
        }
    }
    setCentralWidget(grid);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("WeekNotice"));
    statusBar()->addWidget(m_notice, 1);
}

void WeekMenuWin::showWeek(QDate anyDay)
{
    const QDate monday = WeekPeople::mondayOf(anyDay);
    if (!monday.isValid())
        return;
    m_monday = monday;
    const QDate sunday = m_monday.addDays(6);
    m_range->setText(QStringLiteral("%1年%2月%3日 — %4月%5日")
                         .arg(m_monday.year())
                         .arg(m_monday.month())
                         .arg(m_monday.day())
                         .arg(sunday.month())
                         .arg(sunday.day()));
    const QDate now = today();
    for (int day = 0; day < 7; ++day) {
        const QDate date = m_monday.addDays(day);
        // Today's column is marked in its heading.
        m_dayHeads[day]->setText(date == now ? QStringLiteral("<b>%1（今天）</b>").arg(WeekSheet::dayHeading(date))
                                             : WeekSheet::dayHeading(date));
    }
    reload();
}

void WeekMenuWin::reload()
{
    // m_shown is replaced on every reload, and the drop, today's-table, print and PDF code read
    // it, so it must match the cells. Without a store it is empty and every cell is cleared.
    m_shown = m_store ? m_store->planDishes(m_monday, m_monday.addDays(6)) : QList<PlanDish>();
    QList<PlanDish> byCell[7][PlanDish::MealCount];
    for (const PlanDish &dish : std::as_const(m_shown))
        byCell[m_monday.daysTo(dish.date)][dish.meal].append(dish);
    for (int day = 0; day < 7; ++day) {
        for (int meal = 0; meal < PlanDish::MealCount; ++meal)
            m_cells[day][meal]->setDishes(byCell[day][meal]);
    }
    updateEditing();
}

void WeekMenuWin::updateEditing()
{
    const bool hasPlan = m_store && m_store->hasPlan();
    const bool writable = hasPlan && m_store->isWritable();
    RemoveDish->setEnabled(writable);
    PeopleBox->setEnabled(writable);
    const QDate now = today();
    bool todayPlanned = false;
    // The today's-table action is enabled only when the shown week contains today and at least one
    // dish is planned for it.
    for (const PlanDish &dish : std::as_const(m_shown))
        todayPlanned = todayPlanned || dish.date == now;
    TodayToTable->setEnabled(todayPlanned);
    // Only the unusable states set a notice; a writable plan leaves the last notice as it was.
    if (!hasPlan)
        showNotice(QStringLiteral("菜谱库没有打开，一周菜单无法使用。"));
    else if (!writable)
        showNotice(QStringLiteral("这个共享菜谱库只允许查看，一周菜单不能修改。"));
}

int WeekMenuWin::people() const
{
    return PeopleBox->value();
}

void WeekMenuWin::setPeople(int people)
{
    PeopleBox->setValue(people);
}

double WeekMenuWin::newDishFactor(RowLocator recipe) const
{
    // A recipe that says how many it feeds is scaled from that; one that
    // does not is taken to feed two or three.
    const std::optional<CookbookRow> row = m_store ? m_store->recipe(recipe) : std::nullopt;
    // The cooking text is unscrambled and decoded from GBK before yieldOf looks for a stated
    // serving count; a missing store or recipe skips the lookup.
    const std::optional<Amounts::RecipeYield> feeds =
        row ? Amounts::yieldOf(Gbk::decode(StringCryp::UnscrambleText(row->cooking))) : std::nullopt;
    return feeds ? WeekPeople::factorFor(people(), *feeds) : WeekPeople::factorFor(people());
}

QString WeekMenuWin::notice() const
{
    return m_notice->text();
}

void WeekMenuWin::showNotice(const QString &text)
{
    m_notice->setText(text);
}

// A failure is shown only when showError is set and the message is not empty; ok is returned
// unchanged so callers can end with return check(...).
bool WeekMenuWin::check(bool ok, const QString &error)
{
    if (!ok && showError && !error.isEmpty())
        showError(error);
    return ok;
}

bool WeekMenuWin::addRecipe(const Recipe &recipe, QDate day, int meal)
{
    if (!m_store)
        return false;
    QString error;
    const bool ok = m_store->addPlanDish(day, meal, recipe.locator, newDishFactor(recipe.locator), {}, &error).has_value();
    // On success either showWeek or reload redraws the grid, and showWeek reloads on its own.
    if (ok) {
        // A day of another week is shown so the cook sees where it went.
        if (WeekPeople::mondayOf(day) != m_monday)
            showWeek(day);
        else
            reload();
        showNotice(QStringLiteral("“%1”已加入%2%3").arg(recipe.name, WeekSheet::dayHeading(day), WeekSheet::mealName(meal)));
    }
    return check(ok, error);
}

void WeekMenuWin::addRecipeAsking(const Recipe &recipe)
{
    if (recipe.locator == NoLocator || !askDayAndMeal)
        return;
    const auto chosen = askDayAndMeal(recipe.name);
    if (chosen)
        addRecipe(recipe, chosen->first, chosen->second);
}

void WeekMenuWin::recipeDropped(QObject *source, int day, int meal)
{
    // The drop only tells which widget the drag came from, so the main window is asked for the
    // recipe again here.
    const std::optional<Recipe> recipe = draggedRecipe ? draggedRecipe(source) : std::nullopt;
    if (recipe)
        addRecipe(*recipe, m_monday.addDays(day), meal);
}

void WeekMenuWin::dishDropped(qint64 id, int day, int meal, int row, bool copy)
{
    QString error;
    const QDate date = m_monday.addDays(day);
    bool ok;
    if (copy) {
        ok = m_store->copyPlanDish(id, date, meal, &error).has_value();
    } else {
        // Within its own meal the dish's old place does not count.
        for (const PlanDish &dish : std::as_const(m_shown)) {
            // A dish moved down within its own cell leaves a gap above the target: a dish at
            // position 1 dropped before row 3 ends at row 2, while a drop before row 0 or 1 keeps
            // the row.
            if (dish.id == id && dish.date == date && dish.meal == meal && dish.position < row)
                --row;
        }
        ok = m_store->movePlanDish(id, date, meal, row, &error);
    }
    // The grid is reloaded whether or not the store took the change, so the cells show the stored
    // plan either way.
    reload();
    check(ok, error);
}

void WeekMenuWin::removeSelected()
{
    // Cells are searched day by day and meal by meal; only the first selected item of the first
    // cell that has a selection is removed, and then the search stops.
    for (auto &column : m_cells) {
        for (PlanCell *c : column) {
            const QList<QListWidgetItem *> selected = c->selectedItems();
            if (selected.isEmpty())
                continue;
            QString error;
            const bool ok = m_store->removePlanDish(selected.first()->data(PlanCell::DishIdRole).toLongLong(), &error);
            reload();
            check(ok, error);
            return;
        }
    }
}

void WeekMenuWin::dishMenu(PlanCell *c, const QPoint &pos)
{
    QListWidgetItem *item = c->itemAt(pos);
    if (!item)
        return;
    // The clicked dish becomes the current item before the menu opens, because the menu's remove
    // entry goes through removeSelected, which works from the selection.
    c->setCurrentItem(item);
    const qint64 id = item->data(PlanCell::DishIdRole).toLongLong();
    const RowLocator recipe = item->data(PlanCell::RecipeRole).toLongLong();
    const double current = item->data(PlanCell::FactorRole).toDouble();
    const bool writable = m_store && m_store->isWritable();
    QMenu menu(this);
    menu.addAction(QStringLiteral("显示菜谱"), this, [this, recipe] {
        if (showRecipe)
            showRecipe(recipe);
    });
    QMenu *servings = menu.addMenu(QStringLiteral("份量"));
    servings->setEnabled(writable);
    QList<double> factors = ServingScale::factors();
    // A factor that is not among the offered ones is added so the dish's own value still shows
    // checked; a current 1.25 would then sit between its neighbours after sorting.
    if (!factors.contains(current))
        factors.append(current);
    std::sort(factors.begin(), factors.end());
    for (const double factor : std::as_const(factors)) {
        QAction *choice = servings->addAction(ServingScale::factorLabel(factor), this, [this, id, factor] {
            QString error;
            const bool ok = m_store->setPlanFactor(id, factor, &error);
            reload();
            check(ok, error);
        });
        choice->setCheckable(true);
        choice->setChecked(factor == current);
    }
    QAction *remove = menu.addAction(RemoveDish->text(), this, &WeekMenuWin::removeSelected);
    remove->setEnabled(writable);
    // pos is in the cell's viewport coordinates, as the custom context menu signal gives it for a
    // list, so it is mapped from the viewport.
    menu.exec(c->viewport()->mapToGlobal(pos));
}

void WeekMenuWin::putTodayOnTable()
{
    const QDate now = today();
    QList<PlanDish> dishes;
    for (const PlanDish &dish : std::as_const(m_shown)) {
        if (dish.date == now)
            dishes.append(dish);
    }
    if (dishes.isEmpty() || !putOnTodayTable)
        return;
    putOnTodayTable(dishes);
    showNotice(QStringLiteral("今天的%1道菜已放到今日餐桌").arg(dishes.size()));
}

void WeekMenuWin::printWeek()
{
    QPrinter printer(QPrinter::HighResolution);
    // Printing goes straight to the default printer with no dialog. A non-native output or an
    // empty printer name means no printer is set up, and the user is pointed to the PDF route.
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        check(false, QStringLiteral("无法打印一周菜单：找不到默认打印机。请先在系统里安装并选好默认打印机；"
                                    "也可以用“保存为PDF”把菜单存成文件，再到别处打印。"));
        return;
    }
    QString error;
    if (!WeekSheet::paintOn(printer, m_monday, m_shown, &error))
        check(false, QStringLiteral("无法打印一周菜单：%1").arg(error));
}

void WeekMenuWin::saveWeekAsPdf()
{
    if (!askPdfFile)
        return;
    const QString file = askPdfFile(QStringLiteral("一周菜单%1.pdf").arg(m_monday.toString(QStringLiteral("yyyyMMdd"))));
    if (file.isEmpty())
        return;
    QString error;
    const QByteArray document = WeekSheet::pdf(m_monday, m_shown, &error);
    // An empty document means the drawing failed, with error already filled in by WeekSheet::pdf;
    // otherwise any error comes from SaveWholeFile.
    if (document.isEmpty() || !SaveWholeFile(file, document, &error)) {
        check(false, QStringLiteral("无法把一周菜单保存为PDF文件“%1”：%2。请换一个文件夹或文件名再试。")
                         .arg(QDir::toNativeSeparators(file), error));
        return;
    }
    showNotice(QStringLiteral("一周菜单已保存到“%1”").arg(QDir::toNativeSeparators(file)));
}

WeekShoplistWin *WeekMenuWin::shoplist()
{
    // The shopping list window is made once and owned by this window, and setUpShoplist is applied
    // only at that first creation.
    if (!m_shoplist) {
        m_shoplist = new WeekShoplistWin(m_store, this);
        if (setUpShoplist)
            setUpShoplist(m_shoplist);
    }
    return m_shoplist;
}

void WeekMenuWin::makeShoplist()
{
    WeekShoplistWin *win = shoplist();
    // Each call sets the range again on the same window. The range ends on the shown Sunday and
    // starts wherever shoppingListStart puts it for this Monday and today.
    win->setRange(shoppingListStart(m_monday, today()), m_monday.addDays(6));
    win->show();
    win->raise();
    win->activateWindow();
}
