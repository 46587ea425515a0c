// After packages come or go, everything the window shows is checked against
// the recipe table at once, so that no tree, basket or page keeps a recipe
// that is no longer there.
#include "MainWin.h"

#include "DataAccess.h"
#include "IndexTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// Removes the recipe nodes whose row is gone; answers whether any went.
bool dropGoneRecipes(QTreeWidget *tree, const std::function<bool(RowLocator)> &existing)
{
    QList<QTreeWidgetItem *> gone;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const RowLocator locator = IndexTree::locatorOf(*it);
        if (locator != NoLocator && !existing(locator))
            gone << *it;
    }
    if (gone.isEmpty())
        return false;
    const QSignalBlocker quiet(tree);
    if (gone.contains(tree->currentItem()))
        tree->setCurrentItem(nullptr);
    QList<QTreeWidgetItem *> parents;
    // Deepest first: deleting a parent would delete its children with it.
    for (auto it = gone.crbegin(); it != gone.crend(); ++it) {
        QTreeWidgetItem *parent = (*it)->parent();
        delete *it;
        parents.removeAll(*it);
        if (parent && !gone.contains(parent))
            parents << parent;
    }
    // A group or key node left without recipes leads nowhere either.
    while (!parents.isEmpty()) {
        QTreeWidgetItem *node = parents.takeLast();
        if (node->childCount() > 0 || IndexTree::locatorOf(node) != NoLocator)
            continue;
        QTreeWidgetItem *parent = node->parent();
        parents.removeAll(node);
        if (tree->currentItem() == node)
            tree->setCurrentItem(nullptr);
        delete node;
        if (parent)
            parents << parent;
    }
    return true;
}

} // namespace

void TMainForm::CheckAgainstStore()
{
    if (!m_store)
        return;
    const quint64 failures = m_store->readFailures();
    const QSet<RowLocator> existing = m_store->recipeLocators();
    // A library that could not be read has lost nothing.
    if (m_store->readFailures() != failures)
        return;
    DropRecipes([&existing](RowLocator locator) { return !existing.contains(locator); });
    // Keys not opened yet hold no nodes to check; the store tells.
    IndexTree::DropEmptyKeys(BrwTreeView);
}

void TMainForm::DropRecipes(const std::function<bool(RowLocator)> &gone)
{
    // The index only loses nodes here; new recipes join it when the
    // package manager closes and it is built anew, or as another client
    // tells of them.
    const auto existing = [&gone](RowLocator locator) { return !gone(locator); };
    for (QTreeWidget *tree : {BrwTreeView, SearchNameTreeView, SearchSourceTreeView, ThemeShowTree})
        dropGoneRecipes(tree, existing);
    if (dropGoneRecipes(TodayMenuTree, existing))
        TodayMenuTreeAddition();

    // The page on show is the history's current entry; when its recipe is
    // gone the start page takes its place.
    const bool pageGone = HistoryPos < History.size() && gone(History.at(HistoryPos));
    int removedBefore = 0;
    QList<RowLocator> kept;
    for (int i = 0; i < History.size(); ++i) {
        if (!gone(History.at(i)))
            kept << History.at(i);
        else if (i < HistoryPos)
            ++removedBefore;
    }
    History = kept;
    HistoryPos = std::clamp(HistoryPos - removedBefore, 0, std::max(0, int(History.size()) - 1));
    updateHistoryActions();
    if (pageGone)
        StartNavi();
}
