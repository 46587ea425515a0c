// A shared library changes under the window: other clients import, remove
// and edit, and a role may be allowed to read only.
#include "MainWin.h"

#include "DataAccess.h"
#include "IndexTree.h"

#include <QAction>
#include <QMenu>

void TMainForm::LibraryChangedElsewhere(int changes)
{
    if (!m_store)
        return;
    if (changes & TMainDataModule::RecipesChanged) {
        LoadIndexTree();
        CheckAgainstStore();
    }
    if (changes & TMainDataModule::ThemesChanged) {
        LoadThemeList();
        GeneThemeMenu();
    }
}

void TMainForm::RecipesAddedElsewhere(const QList<CookbookRow> &rows)
{
    if (m_store)
        IndexTree::AddRecipes(BrwTreeView, rows);
}

void TMainForm::RecipesRemovedElsewhere(const RecipeRanges &ids)
{
    // Keys not opened yet keep their place until they are: an empty one
    // then shows no recipes.
    if (m_store)
        DropRecipes([&ids](RowLocator locator) { return ids.contains(locator); });
}

void TMainForm::LibraryConnectionLost()
{
    // Reads go on failing while the box is up; one box says it.
    if (m_tellingLoss)
        return;
    m_tellingLoss = true;
    if (showError)
        showError(TMainDataModule::connectionLostText());
    m_tellingLoss = false;
}

void TMainForm::LibraryCommandsUpdate()
{
    const bool writable = !m_store || m_store->isWritable();
    for (QAction *action : {CreateThemeAction, EditThemeTitle, DeleteThemeAction, DelFromThemeAction}) {
        if (action && action->isEnabled() != writable)
            action->setEnabled(writable);
    }
    if (mnuAddToThemeBrw && !writable && mnuAddToThemeBrw->isEnabled())
        mnuAddToThemeBrw->setEnabled(false);
}
