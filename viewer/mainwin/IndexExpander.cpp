#include "IndexExpander.h"

#include "IndexTree.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Work done between two turns of the event loop: short enough that the
// window keeps answering, long enough that the loop's own cost stays small.
constexpr int StepMilliseconds = 15;

} // namespace

IndexExpander::IndexExpander(QTreeWidget *tree, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
{
    m_nextStep.setSingleShot(true);
    m_nextStep.setInterval(0);
    connect(&m_nextStep, &QTimer::timeout, this, &IndexExpander::step);
}

void IndexExpander::start(const QList<QAction *> &stoppers)
{
    if (m_running)
        return;
    m_running = true;
    m_top = 0;
    m_child = 0;
    for (QAction *action : stoppers)
        m_stopConnections.append(connect(action, &QAction::triggered, this, &IndexExpander::stop));
    qApp->installEventFilter(this);
    step();
}

void IndexExpander::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_nextStep.stop();
    for (const QMetaObject::Connection &c : std::as_const(m_stopConnections))
        disconnect(c);
    m_stopConnections.clear();
    qApp->removeEventFilter(this);
    emit finished();
}

bool IndexExpander::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        stop();
    return QObject::eventFilter(watched, event);
}

void IndexExpander::step()
{
    if (!m_running)
        return;
    QElapsedTimer clock;
    clock.start();
    // Positions rather than node pointers: a node may go (a removed
    // recipe) between two steps; the index itself is never rebuilt while
    // this runs, since every command stops it first.
    while (m_top < m_tree->topLevelItemCount()) {
        QTreeWidgetItem *group = m_tree->topLevelItem(m_top);
        if (!group->isExpanded())
            group->setExpanded(true);
        if (m_child >= group->childCount()) {
            ++m_top;
            m_child = 0;
            continue;
        }
        QTreeWidgetItem *key = group->child(m_child++);
        IndexTree::FillKeyNode(key);
        key->setExpanded(true);
        if (clock.elapsed() >= StepMilliseconds) {
            m_nextStep.start();
            emit stepped();
            return;
        }
    }
    emit stepped();
    stop();
}
