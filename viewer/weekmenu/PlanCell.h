#pragma once

#include "PlanDish.h"

#include <QListWidget>

#include <functional>

// One meal of one day in the week's grid: its dishes as "红烧肉 ×2". A
// dish is dragged to another cell (moved, or copied with Ctrl held), and
// recipes are dropped in from the main window's lists.
class PlanCell : public QListWidget
{
    Q_OBJECT

public:
    PlanCell(int day, int meal, QWidget *parent = nullptr);

    enum Roles { DishIdRole = Qt::UserRole + 1, RecipeRole, FactorRole };
    // What a dish carries while it is dragged: its plan row, as text.
    static QString mimeType();

    int day() const { return m_day; } // 0 for Monday
    int meal() const { return m_meal; }

    void setDishes(const QList<PlanDish> &dishes);
    // "红烧肉 ×2"; the name alone at ×1.
    static QString dishText(const PlanDish &dish);

    // Whether a drag from another widget carries a recipe to take.
    std::function<bool(QObject *source)> acceptsRecipeFrom;
    // Whether the plan may be changed at all.
    std::function<bool()> editable;

signals:
    // A dish of the plan was dropped here before `row` (the end when it
    // equals the count); `copy` when Ctrl was held.
    void dishDropped(qint64 id, int day, int meal, int row, bool copy);
    void recipeDropped(QObject *source, int day, int meal);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool takes(const QDropEvent *event) const;
    int m_day;
    int m_meal;
};
