#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QComboBox;

// Asks on which day and at which meal a dish goes into the week's plan:
// the days of the shown week and the next one, today chosen when it is
// among them.
class DayMealDialog : public QDialog
{
    Q_OBJECT

public:
    DayMealDialog(QWidget *parent, const QString &dishName, QDate monday, QDate today);

    QComboBox *DayBox = nullptr;
    QComboBox *MealBox = nullptr;

    QDate day() const;
    int meal() const;

    // The day and meal chosen, or nothing when cancelled.
    static std::optional<std::pair<QDate, int>> ask(QWidget *parent, const QString &dishName, QDate monday,
                                                    QDate today);
};
