/*
 * Lets recipe lists take recipes dragged from the index tree. install puts a DropFilter on a
 * list's viewport, which asks the dragOver callback on each DragEnter, DragMove and Drop and hands
 * an accepted drop to dropped. accepts and drop give the rule: the drag must come from the index
 * with a level-2 node current. appendRecipe then copies that node's text and locator into a new
 * top-level node unless one of that text is already present.
 */
#include "RecipeDrop.h"

#include "IndexTree.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace RecipeDrop {

namespace {

// A recipe's node in the index sits below its two group nodes.
constexpr int RecipeLevel = 2;

// Swallows every drag and drop event of the watched object, so the view's own drop handling never
// runs; other events pass on.
class DropFilter : public QObject
{
public:
    DropFilter(QObject *parent, std::function<bool(QObject *)> dragOver, std::function<void(QObject *)> dropped)
        : QObject(parent)
        , m_dragOver(std::move(dragOver))
        , m_dropped(std::move(dropped))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            // dragOver is asked on every move, so the answer can change while the cursor moves
            // over the list.
            if (m_dragOver(e->source())) {
                // A copy: a move would make the index remove its node.
                e->setDropAction(Qt::CopyAction);
                e->accept();
            } else {
                e->ignore();
            }
            // true even when ignored, so the view never sees the event.
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            // The drop is judged afresh instead of trusting the answer given on the last move.
            if (!m_dragOver(e->source())) {
                e->ignore();
                return true;
            }
            e->setDropAction(Qt::CopyAction);
            e->accept();
            m_dropped(e->source());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<bool(QObject *)> m_dragOver;
    std::function<void(QObject *)> m_dropped;
};

} // namespace

int level(const QTreeWidgetItem *item)
{
    // Counting starts at -1: a top-level node loops once and gives 0, a grandchild gives 2, and a
    // null item gives -1, so accepts refuses when nothing is current.
    int depth = -1;
    for (; item; item = item->parent())
        ++depth;
    return depth;
}

QTreeWidgetItem *findText(const QTreeWidget *tree, const QString &text)
{
    // The iterator needs a non-const tree but only reads it; it visits every node in pre-order, at
    // every level.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        if ((*it)->text(0) == text)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *appendRecipe(QTreeWidget *target, const QTreeWidgetItem *recipe)
{
    const RowLocator locator = IndexTree::locatorOf(recipe);
    // Names are compared over the whole target, so a second recipe of the same name but another
    // locator is refused too.
    if (locator == NoLocator || findText(target, recipe->text(0)))
        return nullptr;
    auto *node = new QTreeWidgetItem(QStringList{recipe->text(0)});
    IndexTree::setLocator(node, locator);
    target->addTopLevelItem(node);
    return node;
}

bool accepts(const QTreeWidget *index, const QObject *dragSource)
{
    // A drag from any other widget, or one with no source, is refused.
    return index && dragSource == index && level(index->currentItem()) == RecipeLevel;
}

QTreeWidgetItem *drop(const QTreeWidget *index, const QObject *dragSource, QTreeWidget *target)
{
    if (!accepts(index, dragSource))
        return nullptr;
    return appendRecipe(target, index->currentItem());
}

void install(QTreeWidget *target, std::function<bool(QObject *)> dragOver, std::function<void(QObject *)> dropped)
{
    // Drag events arrive at the viewport; the view's own handling (which
    // would insert whatever the drag carries) never sees them.
    target->setAcceptDrops(true);
    // Drag events go to the viewport, so it must accept drops as well as the view.
    target->viewport()->setAcceptDrops(true);
    // The filter is parented to target and is deleted with it.
    target->viewport()->installEventFilter(new DropFilter(target, std::move(dragOver), std::move(dropped)));
}

} // namespace RecipeDrop
