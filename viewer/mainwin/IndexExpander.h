#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

class QAction;
class QTreeWidget;

// "全部展开" on an index of tens of thousands of recipes: the keys are
// filled and opened a few at a time from the event loop, so the window
// repaints and answers meanwhile. Esc, any of the given commands, or
// stop() ends it where it is. One run at a time: starting while it runs
// leaves the run as it is.
class IndexExpander : public QObject
{
    Q_OBJECT

public:
    explicit IndexExpander(QTreeWidget *tree, QObject *parent = nullptr);

    void start(const QList<QAction *> &stoppers);
    void stop();
    bool isRunning() const { return m_running; }

signals:
    // After each piece of work, between two turns of the event loop.
    void stepped();
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step();

    QTreeWidget *m_tree;
    // The one pending step: stopping cancels it, so a stop and a new start
    // cannot leave two runs stepping side by side.
    QTimer m_nextStep;
    bool m_running = false;
    int m_top = 0;   // first-level node being opened
    int m_child = 0; // its next key node
    QList<QMetaObject::Connection> m_stopConnections;
};
