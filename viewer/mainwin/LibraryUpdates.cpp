// A shared library changes under the window: other clients import, remove
// and edit, and a role may be allowed to read only.
#include "MainWin.h"

#include "DataAccess.h"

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
