#pragma once

#include "CookbookRow.h"
#include "DataAccess.h"

#include <QIcon>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The recipe trees of the main window. A recipe node keeps its row locator
// in LocatorRole; group and key nodes keep none and never show a recipe.
namespace IndexTree {

enum Roles {
    LocatorRole = Qt::UserRole + 1,
    ImageIndexRole,
    SelectedIndexRole,
    KeyValuesRole, // key nodes: the stored value pairs the node stands for
    FilledRole,    // key nodes: its recipes are below it
};

// The text of an empty category value.
QString unknownText();

// First grouping value, second grouping value, recipe name.
QStringList MakeIndexPath(const IndexRow &row);

// First child of `parent` (top-level node when null) whose text equals
// `text` exactly, or null.
QTreeWidgetItem *FindChildByText(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text);

// Adds one recipe below its group nodes, creating the groups it needs.
QTreeWidgetItem *BuildGroupTree(QTreeWidget *tree, const QStringList &path, RowLocator locator);

// Rebuilds the index from the store with the given grouping fields: the
// group and key nodes of every recipe, the recipes themselves below a key
// when it is first expanded (or filled with FillKeyNode). The store must
// outlive the tree's use of it, or the next LoadIndexTree. When the
// library cannot be read the tree keeps what it shows.
void LoadIndexTree(QTreeWidget *tree, const TMainDataModule &store,
                   const QString &firstField, const QString &secondField);

// A second-level node, whose children are recipes.
bool isKeyNode(const QTreeWidgetItem *item);
// Puts the key's recipes below it, once; false when `item` is no key node
// of an index built by LoadIndexTree, or when the library could not be
// read (the key is then filled at the next try).
bool FillKeyNode(QTreeWidgetItem *item);
// Fills every key of the tree at once, for a caller that needs every
// recipe node (on a large library, IndexExpander does it in steps).
void FillAllKeys(QTreeWidget *tree);
// After recipes left the store: removes the keys not filled yet whose
// recipes are all gone, and groups left without keys.
void DropEmptyKeys(QTreeWidget *tree);

// Recipes added to the store since the index was built join it: below
// their keys when these are filled, otherwise (new groups and keys too)
// read when the key is opened. Reads nothing.
void AddRecipes(QTreeWidget *tree, const QList<CookbookRow> &rows);

RowLocator locatorOf(const QTreeWidgetItem *item);
void setLocator(QTreeWidgetItem *item, RowLocator locator);

// Sets a node's image and selected image by index into treeImages().
void setImages(QTreeWidgetItem *item, int image, int selectedImage);

// Expanding a group shows its open picture, collapsing its closed one.
void nodeExpanded(QTreeWidgetItem *item);
void nodeCollapsed(QTreeWidgetItem *item);

// 0/1: first-level group closed/open, 2/3: second level, 4: recipe,
// 5: recipe while selected. 20 by 20 pixels.
QIcon treeImage(int index);

} // namespace IndexTree
