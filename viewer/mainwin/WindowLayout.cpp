// Showing, hiding and arranging the parts of the main window: the side bar,
// the index beside or above the page, the two bars, and the splitter limits.
#include "MainWin.h"

#include "LimitedSplitter.h"
#include "SideGroups.h"
#include "WindowLayout.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

namespace {

// Drag limits in pixels. The side bar must stay between 120 and 220 inclusive. The index has only
// a lower limit, and no upper one.
constexpr int SideBarDragMin = 120;
constexpr int SideBarDragMax = 220;
constexpr int IndexDragMin = 100;

// Calls back when a watched widget is shown or hidden, by whoever does it.
class VisibilityWatcher : public QObject
{
public:
    // The watcher is parented to the widget it watches (see watchLayout), so it is deleted
    // together with that widget.
    VisibilityWatcher(QObject *parent, std::function<void()> changed)
        : QObject(parent)
        , m_changed(std::move(changed))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // These events come with an explicit show or hide of the widget itself, not with
        // minimising the window. The base result is returned, so the event still reaches the
        // widget.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// Gives the first widget of `splitter` `size` pixels and the rest of the
// splitter to the second one, which has the stretch.
void giveFirstSize(QSplitter *splitter, int size)
{
    const int total = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
    // For example, an 800-pixel splitter with a 5-pixel handle and size 200 gives {200, 595}. If
    // size is too large, the second widget still gets 1 instead of a negative size.
    splitter->setSizes({size, qMax(1, total - size - splitter->handleWidth())});
}

} // namespace

namespace WindowLayout {

// The factor is the primary screen's width over the design width, for example 2880 / 1920 = 1.5.
// With no screen, it is 1.
double designScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size().width() == DesignScreenWidth)
        return 1.0;
    return screen->size().width() / double(DesignScreenWidth);
}

QSize sideBarDesignSize()
{
    const double f = designScale();
    return QSize(qRound(SideBarDesignWidth * f), qRound(SideBarDesignHeight * f));
}

QSize indexDesignSize()
{
    const double f = designScale();
    return QSize(qRound(IndexDesignWidth * f), qRound(IndexDesignHeight * f));
}

} // namespace WindowLayout

void TMainForm::buildLayoutCommands()
{
    ShowSideBar = makeAction(QStringLiteral("ShowSideBar"), QStringLiteral("显示控制栏"));
    connect(ShowSideBar, &QAction::triggered, this, &TMainForm::ShowSideBarExecute);
    ShowIndex = makeAction(QStringLiteral("ShowIndex"), QStringLiteral("显示菜谱索引"));
    connect(ShowIndex, &QAction::triggered, this, &TMainForm::ShowIndexExecute);
    ShowToolBar = makeAction(QStringLiteral("ShowToolBar"), QStringLiteral("显示工具栏"));
    connect(ShowToolBar, &QAction::triggered, this, &TMainForm::ShowToolBarExecute);
    ShowNaviBar = makeAction(QStringLiteral("ShowNaviBar"), QStringLiteral("显示导航栏"));
    connect(ShowNaviBar, &QAction::triggered, this, &TMainForm::ShowNaviBarExecute);
    AlignH = makeAction(QStringLiteral("AlignH"), QStringLiteral("窗口横排"));
    connect(AlignH, &QAction::triggered, this, &TMainForm::AlignHExecute);
    AlignV = makeAction(QStringLiteral("AlignV"), QStringLiteral("窗口竖排"));
    connect(AlignV, &QAction::triggered, this, &TMainForm::AlignVExecute);

    // Only the page grows with the window; the side bar and the index keep
    // their sizes.
    m_leftSplitter->setStretchFactor(1, 1);
    m_rightSplitter->setStretchFactor(1, 1);
    // The splitters ask these hooks before they accept a drag, so the limits above apply only to
    // what the user drags.
    m_leftSplitter->canResize = [this](int size) { return LeftSplitterCanResize(size); };
    m_rightSplitter->canResize = [this](int size) { return RightSplitterCanResize(size); };
    // What the user drags is what a later hide and show brings back.
    connect(m_leftSplitter, &QSplitter::splitterMoved, this, [this] { m_sideBar = sideBarState(); });
    connect(m_rightSplitter, &QSplitter::splitterMoved, this, [this] { m_index = indexState(); });

    // The remembered sizes start at the design sizes scaled to the screen. They are used until the
    // user drags a handle or a state is applied.
    m_sideBar.width = WindowLayout::sideBarDesignSize().width();
    m_sideBar.height = WindowLayout::sideBarDesignSize().height();
    m_index.width = WindowLayout::indexDesignSize().width();
    m_index.height = WindowLayout::indexDesignSize().height();
    giveFirstSize(m_leftSplitter, m_sideBar.width);
    giveFirstSize(m_rightSplitter, m_index.height);

    // Watching the three panels keeps the menu captions right however a panel is shown or hidden,
    // not only through these commands.
    watchLayout(sideBarPanel());
    watchLayout(m_indexPanel);
    watchLayout(m_naviBar);
}

// The twin triggers the command but keeps its own caption. LayoutActionsUpdate renames only the
// four show commands, so the twin's caption never changes.
QAction *TMainForm::fixedCaptionTwin(QAction *command, const QString &caption, const QString &hint,
                                     const QIcon &icon)
{
    auto *twin = new QAction(icon, caption, this);
    twin->setToolTip(hint);
    twin->setStatusTip(hint);
    connect(twin, &QAction::triggered, command, &QAction::trigger);
    return twin;
}

void TMainForm::watchLayout(QWidget *bar)
{
    bar->installEventFilter(new VisibilityWatcher(bar, [this] { LayoutActionsUpdate(); }));
}

QWidget *TMainForm::sideBarPanel() const
{
    return m_leftSplitter->widget(0);
}

bool TMainForm::indexAlignTop() const
{
    return m_rightSplitter->orientation() == Qt::Vertical;
}

// Visibility comes from isVisibleTo, so it is right even while the window is hidden. Sizes are
// taken only from a panel that is really on screen, so a hidden panel keeps its last sizes.
PanelState TMainForm::sideBarState() const
{
    const QWidget *panel = sideBarPanel();
    PanelState state = m_sideBar;
    state.visible = panel->isVisibleTo(this);
    if (panel->isVisible()) {
        state.width = panel->width();
        state.height = panel->height();
    }
    return state;
}

PanelState TMainForm::indexState() const
{
    PanelState state = m_index;
    state.visible = m_indexPanel->isVisibleTo(this);
    if (m_indexPanel->isVisible()) {
        // Only the size across the arrangement belongs to the index; the
        // other one is the page's and stays as remembered.
        if (indexAlignTop())
            state.height = m_indexPanel->height();
        else
            state.width = m_indexPanel->width();
    }
    return state;
}

void TMainForm::applySideBarState(const PanelState &state)
{
    m_sideBar = state;
    sideBarPanel()->setVisible(state.visible);
    giveFirstSize(m_leftSplitter, state.width);
}

void TMainForm::applyIndexState(const PanelState &state)
{
    m_index = state;
    m_indexPanel->setVisible(state.visible);
    // Only the size across the current arrangement is handed to the splitter: the height when the
    // index is on top, the width when it is beside.
    giveFirstSize(m_rightSplitter, indexAlignTop() ? state.height : state.width);
}

// The current size is stored before the orientation changes, so it is kept for the old
// arrangement. For example, an index 250 wide beside the page gets its remembered height on top,
// and 250 again when switched back.
void TMainForm::setIndexAlignTop(bool top)
{
    m_index = indexState();
    m_rightSplitter->setOrientation(top ? Qt::Vertical : Qt::Horizontal);
    giveFirstSize(m_rightSplitter, top ? m_index.height : m_index.width);
    LayoutActionsUpdate();
}

void TMainForm::ShowSideBarExecute()
{
    PanelState state = sideBarState();
    state.visible = !state.visible;
    applySideBarState(state);
}

void TMainForm::ShowIndexExecute()
{
    PanelState state = indexState();
    state.visible = !state.visible;
    applyIndexState(state);
}

// isVisibleTo is used so that the toggle follows the bar's own state even while the window is
// hidden.
void TMainForm::ShowToolBarExecute()
{
    m_toolBar->setVisible(!m_toolBar->isVisibleTo(this));
}

void TMainForm::ShowNaviBarExecute()
{
    m_naviBar->setVisible(!m_naviBar->isVisibleTo(this));
}

void TMainForm::AlignHExecute()
{
    setIndexAlignTop(false);
}

void TMainForm::AlignVExecute()
{
    setIndexAlignTop(true);
}

// Any action not yet made is skipped. Only the arrangement command that would change something is
// enabled, and neither is enabled while the index is hidden.
void TMainForm::LayoutActionsUpdate()
{
    const auto caption = [](QAction *action, bool shown, const char *hide, const char *show) {
        if (action)
            action->setText(QString::fromUtf8(shown ? hide : show));
    };
    const bool index = m_indexPanel->isVisibleTo(this);
    caption(ShowSideBar, sideBarPanel()->isVisibleTo(this), "隐藏控制栏", "显示控制栏");
    caption(ShowIndex, index, "隐藏菜谱索引", "显示菜谱索引");
    if (m_toolBar)
        caption(ShowToolBar, m_toolBar->isVisibleTo(this), "隐藏工具条", "显示工具条");
    caption(ShowNaviBar, m_naviBar->isVisibleTo(this), "隐藏导航条", "显示导航条");
    if (AlignH && AlignV) {
        AlignH->setEnabled(index && indexAlignTop());
        AlignV->setEnabled(index && !indexAlignTop());
    }
}

bool TMainForm::LeftSplitterCanResize(int newWidth) const
{
    // Both limits are inclusive, so 120 and 220 are allowed and 221 is refused.
    return newWidth >= SideBarDragMin && newWidth <= SideBarDragMax;
}

bool TMainForm::RightSplitterCanResize(int newSize) const
{
    return newSize >= IndexDragMin;
}

void TMainForm::SetGroups()
{
    // Open heights are keyed by each group's object name. A group that isn't found is skipped.
    const struct { const char *name; int height; } groups[] = {
        {"IndexGroup", 230}, {"TodayGroup", 200}, {"ThemeGroup", 200}, {"SearchGroup", 200}, {"HelpGroup", 110},
    };
    for (const auto &g : groups) {
        if (auto *group = LeftSideGroups->findChild<SideGroup *>(QString::fromLatin1(g.name)))
            group->setOpenHeight(g.height);
    }
}
