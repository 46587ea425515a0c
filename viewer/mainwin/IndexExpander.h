#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

class QAction;
class QTreeWidget;

// "全部展开" on an index of tens of thousands of recipes: the keys are
// filled and opened a few at a time from the event loop, so the window
// repaints and answers meanwhile. Esc, any of the given commands, or
// stop() ends it where it is.
class IndexExpander : public QObject
{
    Q_OBJECT

public:
    explicit IndexExpander(QTreeWidget *tree, QObject *parent = nullptr);

    void start(const QList<QAction *> &stoppers);
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step();

    QTreeWidget *m_tree;
    bool m_running = false;
    int m_top = 0;   // first-level node being opened
    int m_child = 0; // its next key node
    QList<QMetaObject::Connection> m_stopConnections;
};
