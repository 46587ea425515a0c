// The navigation bar: the reading history with its two step commands, the
// random page and the start page.
#include "MainWin.h"

#include "DataAccess.h"
#include "ShowFrame.h"
#include "SpeechCookbook.h"

#include <QAction>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void TMainForm::buildHistory()
{
    updateHistoryActions();
}

void TMainForm::updateHistoryActions()
{
    // "向前" goes to older pages, "向后" back towards the newest.
    ForwardCookbook->setEnabled(HistoryPos < History.size() - 1);
    BackwardCookbook->setEnabled(HistoryPos > 0);
    // Play needs a recipe that was shown.
    if (Speech)
        Speech->updateActions();
}

void TMainForm::AddToHistory()
{
    if (!m_store || m_store->currentLocator() == NoLocator)
        return;
    // Older entries stay even when the page was reached by stepping back:
    // the new one simply goes in front.
    History.prepend(m_store->currentLocator());
    HistoryPos = 0;
    while (History.size() > HistoryLimit)
        History.removeLast();
    updateHistoryActions();
}

void TMainForm::ForwardCookbookExecute()
{
    stepHistory(+1);
}

void TMainForm::BackwardCookbookExecute()
{
    stepHistory(-1);
}

void TMainForm::stepHistory(int direction)
{
    if (!m_store)
        return;
    // An entry whose recipe was removed since is taken out on the way, so
    // a step shows the next recipe that still exists, or nothing.
    int pos = HistoryPos + direction;
    while (pos >= 0 && pos < History.size()) {
        if (m_store->moveTo(History[pos])) {
            HistoryPos = pos;
            ShowCookBook();
            break;
        }
        History.removeAt(pos);
        if (pos < HistoryPos)
            --HistoryPos;
        if (direction < 0)
            --pos;
    }
    updateHistoryActions();
}

void TMainForm::RefreshShow()
{
    // Before any recipe was shown the start page stays; a recipe removed
    // since leaves its page as it is.
    if (!m_store || History.isEmpty())
        return;
    if (m_store->moveTo(History.value(HistoryPos)))
        ShowCookBook();
}

void TMainForm::RandomNaviExecute()
{
    if (!m_store)
        return;
    if (!m_store->moveToRandom(*QRandomGenerator::global()))
        return;
    ShowCookBook();
    AddToHistory();
}

void TMainForm::StartNavi()
{
    OpenPageFile(WebFrame, QDir(AppDir).filePath(QStringLiteral("front/front.htm")));
}

void TMainForm::dropGoneNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // The themes panel keeps its recipes by name and looks after its own.
    if (!tree || !node || tree == ThemeShowTree)
        return;
    // Not while the tree is still telling about the selection of this very
    // node: it is removed once that is over.
    QTimer::singleShot(0, tree, [this, tree, node] {
        bool present = false;
        for (QTreeWidgetItemIterator it(tree); *it && !present; ++it)
            present = *it == node;
        if (!present)
            return;
        // Cleared first, so that no neighbour becomes current and shows.
        if (tree->currentItem() == node)
            tree->setCurrentItem(nullptr);
        delete node;
        if (tree == TodayMenuTree)
            TodayMenuTreeAddition();
    });
}
