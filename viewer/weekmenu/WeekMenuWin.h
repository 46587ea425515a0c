#pragma once

#include "PlanDish.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <optional>

class PlanCell;
class QAction;
class QLabel;
class QSpinBox;
class TMainDataModule;
class WeekShoplistWin;

// The window "一周菜单": seven days from a Monday as columns, the four
// meals as rows, each cell the dishes planned for it. The plan itself is
// kept in the library (TMainDataModule), so the window only shows it and
// passes on what the cook does.
class WeekMenuWin : public QMainWindow
{
    Q_OBJECT

public:
    explicit WeekMenuWin(TMainDataModule *store, QWidget *parent = nullptr);

    // A recipe as the main window's lists hold it.
    struct Recipe
    {
        RowLocator locator = NoLocator;
        QString name;
    };

    // --- what the main window provides --------------------------------------
    // The recipe a drag from one of its lists carries, or nothing when the
    // drag is not one to take.
    std::function<std::optional<Recipe>(QObject *dragSource)> draggedRecipe;
    // Puts the given dishes on today's table.
    std::function<void(const QList<PlanDish> &dishes)> putOnTodayTable;
    // Brings a recipe onto the page.
    std::function<void(RowLocator recipe)> showRecipe;
    // Asks where to save a file (proposed name in the output folder); the
    // chosen path or empty.
    std::function<QString(const QString &proposedName)> askPdfFile;
    // Tells the user a problem in a message box.
    std::function<void(const QString &message)> showError;
    // Gives the shopping list window, once made, what the main window
    // provides for it.
    std::function<void(WeekShoplistWin *)> setUpShoplist;
    // Asks for a day and a meal of the shown week for "加入一周菜单…";
    // made here by default.
    std::function<std::optional<std::pair<QDate, int>>(const QString &dishName)> askDayAndMeal;

    QDate monday() const { return m_monday; }
    void showWeek(QDate anyDay);
    // The plan read again from the library (after another client's change).
    void reload();

    int people() const;
    void setPeople(int people);
    // The factor a new dish gets: the week's people against the number
    // the recipe says it feeds.
    double newDishFactor(RowLocator recipe) const;

    // Adds a recipe to a meal of a day, with the factor the people ask for.
    bool addRecipe(const Recipe &recipe, QDate day, int meal);
    // "加入一周菜单…": asks the day and meal, then adds.
    void addRecipeAsking(const Recipe &recipe);
    // "把今天的菜放到今日餐桌".
    void putTodayOnTable();
    void printWeek();
    // "生成购物清单": the list of the shown week from today on (the whole
    // week when it is past or to come).
    void makeShoplist();
    WeekShoplistWin *shoplist();
    void saveWeekAsPdf();

    PlanCell *cell(int day, int meal) const { return m_cells[day][meal]; }
    // The line under the grid: what just happened to the plan.
    QString notice() const;

    QAction *PreviousWeek = nullptr;
    QAction *ThisWeek = nullptr;
    QAction *NextWeek = nullptr;
    QAction *TodayToTable = nullptr;
    QAction *PrintWeek = nullptr;
    QAction *SaveWeekPdf = nullptr;
    QAction *RemoveDish = nullptr;
    QAction *MakeShoplist = nullptr;
    QSpinBox *PeopleBox = nullptr;

    // The date taken as today; the system's unless a test sets it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

signals:
    void peopleChanged(int people);

private:
    void buildToolBar();
    void buildGrid();
    void showNotice(const QString &text);
    void dishDropped(qint64 id, int day, int meal, int row, bool copy);
    void recipeDropped(QObject *source, int day, int meal);
    void dishMenu(PlanCell *cell, const QPoint &pos);
    void removeSelected();
    void updateEditing();
    bool check(bool ok, const QString &error);

    TMainDataModule *m_store;
    QDate m_monday;
    QList<PlanDish> m_shown;
    PlanCell *m_cells[7][PlanDish::MealCount] = {};
    QLabel *m_dayHeads[7] = {};
    QLabel *m_range = nullptr;
    QLabel *m_notice = nullptr;
    WeekShoplistWin *m_shoplist = nullptr;
};
