/*
 * Shows the dishes of one day and meal as a drag-and-drop list. A drag carries only the dish id
 * under the cell's own MIME type. A drop of such an id, or of a recipe from a source the
 * acceptsRecipeFrom callback approves, becomes dishDropped or recipeDropped with this cell's day
 * and meal. The receiver changes the plan and calls setDishes to redraw. When the editable
 * callback is set and answers false, every drop is refused.
 */
#include "PlanCell.h"

#include "ServingScale.h"

#include <QDropEvent>
#include <QMimeData>

PlanCell::PlanCell(int day, int meal, QWidget *parent)
    : QListWidget(parent)
    , m_day(day)
    , m_meal(meal)
{
    setObjectName(QStringLiteral("PlanCell%1%2").arg(day).arg(meal));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
}

QString PlanCell::mimeType()
{
    return QStringLiteral("application/x-kitchenshelf-plan-dish");
}

QString PlanCell::dishText(const PlanDish &dish)
{
    // A factor of exactly 1 shows the bare name; any other factor adds ServingScale's label.
    if (dish.factor == 1)
        return dish.name;
    return dish.name + QLatin1Char(' ') + ServingScale::factorLabel(dish.factor);
}

void PlanCell::setDishes(const QList<PlanDish> &dishes)
{
    clear();
    for (const PlanDish &dish : dishes) {
        auto *item = new QListWidgetItem(dishText(dish), this);
        item->setData(DishIdRole, dish.id);
        item->setData(RecipeRole, dish.recipe);
        item->setData(FactorRole, dish.factor);
        item->setToolTip(dish.note.isEmpty() ? dish.name : dish.name + QLatin1Char('\n') + dish.note);
        // The list never moves items itself: the plan in the library does,
        // and the grid is shown again from it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
}

QStringList PlanCell::mimeTypes() const
{
    return {mimeType()};
}

QMimeData *PlanCell::mimeData(const QList<QListWidgetItem *> &items) const
{
    // Only the first item's id is packed, which under single selection is the dragged one.
    if (items.isEmpty())
        return nullptr;
    auto *dragged = new QMimeData;
    dragged->setData(mimeType(), QByteArray::number(items.first()->data(DishIdRole).toLongLong()));
    return dragged;
}

Qt::DropActions PlanCell::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

bool PlanCell::takes(const QDropEvent *event) const
{
    // With no editable callback, drops are taken. With no acceptsRecipeFrom, only dishes from plan
    // cells are taken.
    if (editable && !editable())
        return false;
    if (event->mimeData()->hasFormat(mimeType()))
        return true;
    return acceptsRecipeFrom && acceptsRecipeFrom(event->source());
}

void PlanCell::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering uses the same test as moving, so both give the same answer.
    dragMoveEvent(event);
}

void PlanCell::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takes(event)) {
        event->ignore();
        return;
    }
    const bool ownDish = event->mimeData()->hasFormat(mimeType());
    // A recipe is always copied in; a dish moves unless Ctrl is held.
    const bool copy = !ownDish || (event->modifiers() & Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void PlanCell::dropEvent(QDropEvent *event)
{
    if (!takes(event)) {
        event->ignore();
        return;
    }
    // Always a copy for the drag itself: the source list must not remove
    // its item; the grid is redrawn from the plan either way.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!event->mimeData()->hasFormat(mimeType())) {
        emit recipeDropped(event->source(), m_day, m_meal);
        return;
    }
    bool ok = false;
    const qint64 id = event->mimeData()->data(mimeType()).toLongLong(&ok);
    // A payload that is not a number is ignored, even though the drop was already accepted.
    if (!ok)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    // The row under the pointer becomes the new position. Below the last item it is count(), e.g.
    // 2 in a cell holding two dishes.
    const int row = at.isValid() ? at.row() : count();
    emit dishDropped(id, m_day, m_meal, row, bool(event->modifiers() & Qt::ControlModifier));
}
