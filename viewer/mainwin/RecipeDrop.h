#pragma once

#include <QObject>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The rule by which recipe lists (today's table, a theme's recipes) take
// recipes dragged from the index. Only a recipe of the index (a level-2
// node) is taken, and a list never gets a second node of the same name.
namespace RecipeDrop {

// 0 for a top-level node, 1 for its children and so on.
int level(const QTreeWidgetItem *item);

// The first node of `tree`, at any level, whose text is exactly `text`.
QTreeWidgetItem *findText(const QTreeWidget *tree, const QString &text);

// Appends a top-level node with the text and locator of `recipe`, unless
// `recipe` has no locator or `target` already holds a node of its text.
// The new node, or null.
QTreeWidgetItem *appendRecipe(QTreeWidget *target, const QTreeWidgetItem *recipe);

// Whether a drag that started in `dragSource` may be dropped: it comes
// from `index` and the index's selected node is a recipe.
bool accepts(const QTreeWidget *index, const QObject *dragSource);

// The drop itself: appends the index's selected recipe to `target` as
// appendRecipe does. The new node, or null when nothing was added.
QTreeWidgetItem *drop(const QTreeWidget *index, const QObject *dragSource, QTreeWidget *target);

// Makes `target` take drops: while dragging, `dragOver` (given the drag's
// source) says whether the drop is taken; `dropped` then does it. The
// drop always copies, so the index keeps its node.
void install(QTreeWidget *target, std::function<bool(QObject *)> dragOver,
             std::function<void(QObject *)> dropped);

} // namespace RecipeDrop
