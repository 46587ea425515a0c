#include "MainWin.h"

#include "SideGroups.h"

// Opened heights for the side bar's category style, where every group
// keeps its own height.
void TMainForm::SetGroups()
{
    const struct { const char *name; int height; } heights[] = {
        {"IndexGroup", 230}, {"TodayGroup", 200}, {"ThemeGroup", 200}, {"SearchGroup", 200}, {"HelpGroup", 110},
    };
    for (const auto &h : heights) {
        if (auto *group = LeftSideGroups->findChild<SideGroup *>(QString::fromLatin1(h.name)))
            group->setOpenHeight(h.height);
    }
}
