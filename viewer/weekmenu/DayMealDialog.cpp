/*
 * Builds a modal form with the dish name, a day box and a meal box, each item carrying its date or
 * meal number as data. ask runs it and returns the chosen pair, or nothing when it is cancelled.
 */
#include "DayMealDialog.h"

#include "PlanDish.h"
#include "WeekSheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

DayMealDialog::DayMealDialog(QWidget *parent, const QString &dishName, QDate monday, QDate today)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DayMealDialog"));
    setWindowTitle(QStringLiteral("加入一周菜单"));
    auto *form = new QFormLayout(this);
    auto *name = new QLabel(this);
    // A name from a package is shown as typed, never as markup.
    name->setTextFormat(Qt::PlainText);
    name->setText(dishName);
    form->addRow(QStringLiteral("菜名："), name);
    DayBox = new QComboBox(this);
    // Fourteen days from monday, covering that week and the next; today's heading gets a marker.
    for (int d = 0; d < 14; ++d) {
        const QDate date = monday.addDays(d);
        DayBox->addItem(date == today ? WeekSheet::dayHeading(date) + QStringLiteral("（今天）") : WeekSheet::dayHeading(date),
                        date);
    }
    const int todayIndex = DayBox->findData(today);
    // When today is not among them, findData gives -1 and monday is chosen.
    DayBox->setCurrentIndex(todayIndex >= 0 ? todayIndex : 0);
    form->addRow(QStringLiteral("日期："), DayBox);
    MealBox = new QComboBox(this);
    for (int meal = 0; meal < PlanDish::MealCount; ++meal)
        MealBox->addItem(WeekSheet::mealName(meal), meal);
    // The meal number serves as the index because the meals are added in order from 0.
    MealBox->setCurrentIndex(PlanDish::Dinner);
    form->addRow(QStringLiteral("餐次："), MealBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("加入"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QDate DayMealDialog::day() const
{
    return DayBox->currentData().toDate();
}

int DayMealDialog::meal() const
{
    return MealBox->currentData().toInt();
}

std::optional<std::pair<QDate, int>> DayMealDialog::ask(QWidget *parent, const QString &dishName, QDate monday,
                                                        QDate today)
{
    DayMealDialog dialog(parent, dishName, monday, today);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Both values are read before the dialog on the stack is destroyed.
    return std::pair{dialog.day(), dialog.meal()};
}
