// The "份量" control beside the read-aloud buttons: the shown page's
// amounts for fewer or more people.
#include "MainWin.h"

#include "ServingScale.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

void TMainForm::buildServings()
{
    // Added to the navigation bar below, which then owns it.
    ServingsButton = new QToolButton;
    ServingsButton->setObjectName(QStringLiteral("ServingsButton"));
    ServingsButton->setToolTip(QStringLiteral("把食材的份量换算成 ×½ 到 ×3（只改变显示，不改动菜谱）"));
    ServingsButton->setPopupMode(QToolButton::InstantPopup);
    ServingsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(ServingsButton);
    menu->setObjectName(QStringLiteral("ServingsMenu"));
    // The group makes the checkable choices exclusive.
    auto *group = new QActionGroup(menu);
    for (const double factor : ServingScale::factors()) {
        QAction *choice = menu->addAction(ServingScale::factorLabel(factor));
        choice->setCheckable(true);
        // The factor is kept on the action so showServings can check the one that matches.
        choice->setData(factor);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, factor] { setServings(factor); });
    }
    ServingsButton->setMenu(menu);
    m_naviBar->addSeparator();
    m_naviBar->addWidget(ServingsButton);
    // The menu must be set first, as showServings walks its actions.
    showServings();
}

void TMainForm::setServings(double factor)
{
    // Only listed factors are taken; the exact comparison holds because choices carry values from
    // the same list.
    if (!ServingScale::factors().contains(factor))
        return;
    // Taken before the assignment, so choosing the current factor again redraws nothing.
    const bool changed = factor != Servings;
    Servings = factor;
    showServings();
    // The page shows the new amounts at once; the history stays as it is.
    if (changed && !History.isEmpty())
        ShowCookBook();
}

void TMainForm::showServings()
{
    ServingsButton->setText(QStringLiteral("份量 ") + ServingScale::factorLabel(Servings));
    for (QAction *choice : ServingsButton->menu()->actions())
        choice->setChecked(choice->data().toDouble() == Servings);
}

void TMainForm::servingsFor(RowLocator shown)
{
    // Showing the same recipe again keeps the chosen factor; any other recipe goes back to ×1.
    if (shown == m_servingsRecipe)
        return;
    m_servingsRecipe = shown;
    // Only the button changes here; the page is not redrawn.
    if (Servings != 1) {
        Servings = 1;
        showServings();
    }
}
