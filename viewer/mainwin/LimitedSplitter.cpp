/*
 * Every handle of a LimitedSplitter is a LimitedHandle, which moves the splitter itself while the
 * left button drags. When canResize is set, the handle first asks it about the new size of the
 * widget before the handle; a refused step is dropped.
 */
#include "LimitedSplitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace {

// Follows the mouse itself, since QSplitterHandle offers no hook between
// the mouse position and the move.
class LimitedHandle : public QSplitterHandle
{
public:
    LimitedHandle(Qt::Orientation orientation, LimitedSplitter *parent)
        : QSplitterHandle(orientation, parent)
        , m_splitter(parent)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            // The grip is the press point's offset within the handle along the orientation, so the
            // same point stays under the mouse.
            m_grip = pick(e->position().toPoint());
            m_dragging = true;
        }
        QSplitterHandle::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!m_dragging || !(e->buttons() & Qt::LeftButton)) {
            QSplitterHandle::mouseMoveEvent(e);
            return;
        }
        // Example: pressed 3 pixels into a horizontal handle, mouse at splitter x 253: pos is 250.
        // With the widget before at x 0, the size asked is 250.
        const int pos = pick(m_splitter->mapFromGlobal(e->globalPosition().toPoint())) - m_grip;
        const int index = m_splitter->indexOf(this);
        if (index > 0 && m_splitter->canResize) {
            const QWidget *before = m_splitter->widget(index - 1);
            if (!m_splitter->canResize(pos - pick(before->geometry().topLeft())))
                return;
        }
        moveSplitter(pos);
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_dragging = false;
        QSplitterHandle::mouseReleaseEvent(e);
    }

private:
    int pick(const QPoint &p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }

    LimitedSplitter *m_splitter;
    int m_grip = 0;
    bool m_dragging = false;
};

} // namespace

LimitedSplitter::LimitedSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    // Moves happen while dragging, where the limits are asked; a rubber
    // band would only move on release.
    setOpaqueResize(true);
}

QSplitterHandle *LimitedSplitter::createHandle()
{
    return new LimitedHandle(orientation(), this);
}
