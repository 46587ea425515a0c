/*
 * Builds a scrollable column of collapsible groups. Each SideGroup pairs a checkable header button
 * with a content widget that it shows or hides. SideGroupBar stacks the groups above a trailing
 * stretch item and listens to each group's openChanged. On that signal it closes the other groups
 * when only one may be open, and re-shares spare height among open groups whose content expands
 * vertically. The layout keeps that stretch as its last item, so groups are inserted before it.
 */
#include "SideGroups.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

SideGroup::SideGroup(const QString &caption, QWidget *content, int openHeight, QWidget *parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_content(content)
    , m_openHeight(openHeight)
    , m_grows(content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)
{
    m_header->setText(caption);
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setStyleSheet(QStringLiteral(
        "QToolButton { font-weight: bold; text-align: left; padding: 4px 6px;"
        " border: 1px solid #9DB89D; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F4FAF4, stop:1 #D6E8D6); }"));
    // A click on the header reaches setOpen, which silences the header while syncing it, so the
    // toggle does not loop back.
    connect(m_header, &QToolButton::toggled, this, &SideGroup::setOpen);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_header);
    layout->addWidget(m_content, 1);
    setOpenHeight(openHeight);
    setOpen(false);
}

QString SideGroup::caption() const
{
    return m_header->text();
}

bool SideGroup::isOpen() const
{
    // isVisibleTo(this) rather than isVisible, so the answer holds while the bar or window itself
    // is hidden.
    return m_content->isVisibleTo(this);
}

void SideGroup::setOpen(bool open)
{
    // Without blocking, setChecked would emit toggled and re-enter setOpen.
    m_header->blockSignals(true);
    m_header->setChecked(open);
    m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_header->blockSignals(false);
    // Taken before setVisible, so openChanged fires only when the state really changes, never for
    // a repeated call.
    const bool changed = m_content->isVisibleTo(this) != open;
    m_content->setVisible(open);
    if (changed)
        emit openChanged(open);
}

void SideGroup::setOpenHeight(int height)
{
    m_openHeight = height;
    // Growing content gets a floor and no ceiling, so layout stretch can enlarge it; other content
    // is pinned to exactly the open height.
    if (m_grows) {
        m_content->setMinimumHeight(height);
        m_content->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_content->setFixedHeight(height);
    }
}

SideGroupBar::SideGroupBar(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    // The groups take the bar's width, however narrow it is dragged: only
    // the height scrolls, and no header is cut at its sides.
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(inner);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(6);
    // Kept last at all times: addGroup inserts before it and shareFreeHeight addresses it by the
    // final index.
    m_layout->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
}

SideGroup *SideGroupBar::addGroup(const QString &objectName, const QString &caption, QWidget *content,
                                  int openHeight, bool open)
{
    auto *group = new SideGroup(caption, content, openHeight, this);
    group->setObjectName(objectName);
    group->setOpen(open);
    // With two groups, count is 3; the new group goes to index 2 and the stretch moves to 3.
    m_layout->insertWidget(m_layout->count() - 1, group);
    // Connected before the reshare, so the other groups are closed first; each of them emits
    // openChanged too and reshares on its own.
    connect(group, &SideGroup::openChanged, this, [this, group](bool opened) {
        if (opened && m_oneOpen)
            closeOthers(group);
    });
    connect(group, &SideGroup::openChanged, this, &SideGroupBar::shareFreeHeight);
    shareFreeHeight();
    return group;
}

void SideGroupBar::setOneOpenAtATime(bool one)
{
    m_oneOpen = one;
    if (!one)
        return;
    // The first open group stays open.
    for (SideGroup *group : findChildren<SideGroup *>()) {
        if (group->isOpen()) {
            closeOthers(group);
            return;
        }
    }
}

void SideGroupBar::closeOthers(const SideGroup *opened)
{
    for (SideGroup *group : findChildren<SideGroup *>()) {
        if (group != opened)
            group->setOpen(false);
    }
}

// Free height goes to the open groups that grow, else to the stretch below
// the last group.
void SideGroupBar::shareFreeHeight()
{
    // Minus one for the trailing stretch.
    const int groups = m_layout->count() - 1;
    bool anyGrows = false;
    for (int i = 0; i < groups; ++i) {
        const auto *group = qobject_cast<SideGroup *>(m_layout->itemAt(i)->widget());
        const bool grows = group && group->isOpen() && group->grows();
        m_layout->setStretch(i, grows ? 1 : 0);
        anyGrows = anyGrows || grows;
    }
    // The stretch takes spare height only when no open group grows, keeping fixed-height groups
    // packed at the top.
    m_layout->setStretch(groups, anyGrows ? 0 : 1);
}
