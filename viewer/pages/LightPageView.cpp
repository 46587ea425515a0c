/*
 * Shows a LightPage in a scroll area, scaled by m_zoom. The page is laid out at the viewport's
 * width divided by the zoom, and the scroll ranges come from the laid-out size times the zoom.
 * Painting and mouse handling convert between viewport pixels and page coordinates through the two
 * scroll values and m_zoom, so relayout() must follow any change to the zoom, the viewport size or
 * the page. Clicked links reach the view through the page's linkClicked callback.
 */
#include "LightPageView.h"

#include "LightPagePrint.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// One wheel notch zooms by this factor, as browsers do.
constexpr qreal ZoomPerNotch = 1.1;

} // namespace

LightPageView::LightPageView(const QString &appDir, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_page(appDir)
{
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Only addresses that LightPageLinkOpensOutside accepts are emitted, trimmed; any other
    // clicked link is ignored here.
    m_page.linkClicked = [this](const QString &href) {
        if (LightPageLinkOpensOutside(href))
            emit linkActivated(QUrl(href.trimmed()));
    };
}

void LightPageView::setHtml(const QString &html)
{
    m_page.setHtml(html);
    // Relayout comes before the scroll reset so the ranges already fit the new page's height.
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void LightPageView::setZoom(qreal zoom)
{
    // After clamping to 0.3–5.0, a zoom equal to the current one changes nothing and emits no
    // signal.
    zoom = qBound(SmallestZoom, zoom, LargestZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // The place at the top of the view stays there.
    const qreal top = verticalScrollBar()->value() / m_zoom;
    m_zoom = zoom;
    relayout();
    verticalScrollBar()->setValue(qRound(top * m_zoom));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void LightPageView::relayout()
{
    const QSize area = viewport()->size();
    // For example, an 800-pixel viewport at zoom 2 lays the page out 400 wide; qMax keeps an empty
    // viewport from asking for width 0.
    const int width = qMax(1, int(area.width() / m_zoom));
    m_page.layout(width, qMax(1, int(area.height() / m_zoom)));
    // A page wider than its layout width widens the horizontal range instead of being cut off.
    const int pageWidth = qCeil(qMax(width, m_page.width()) * m_zoom);
    const int pageHeight = qCeil(m_page.height() * m_zoom);
    horizontalScrollBar()->setRange(0, qMax(0, pageWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, qMax(0, pageHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    // One arrow step scrolls 20 page pixels at any zoom.
    verticalScrollBar()->setSingleStep(qMax(1, qRound(20 * m_zoom)));
}

QPoint LightPageView::toPage(const QPointF &viewportPos) const
{
    // Floor, not truncation, so a point at -0.5 maps to -1 rather than 0.
    return QPoint(int(std::floor((viewportPos.x() + horizontalScrollBar()->value()) / m_zoom)),
                  int(std::floor((viewportPos.y() + verticalScrollBar()->value()) / m_zoom)));
}

void LightPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), m_page.backgroundColor());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.scale(m_zoom, m_zoom);
    // The dirty rectangle, mapped back through scroll and zoom and rounded outward, is the page
    // area to draw.
    const QRect clip = painter.transform().inverted().mapRect(QRectF(event->rect())).toAlignedRect();
    m_page.draw(&painter, clip);
}

void LightPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void LightPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // 120 units is one notch; a touchpad's 60 zooms by 1.1 to the power 0.5. Ctrl+wheel is
        // accepted even at 0, so it never scrolls.
        const qreal notches = event->angleDelta().y() / 120.0;
        if (notches != 0)
            setZoom(m_zoom * std::pow(ZoomPerNotch, notches));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void LightPageView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_0:
            setZoom(1.0);
            event->accept();
            return;
        case Qt::Key_Plus:
        // Ctrl+= also zooms in, since + often needs Shift.
        case Qt::Key_Equal:
            setZoom(m_zoom * ZoomPerNotch);
            event->accept();
            return;
        case Qt::Key_Minus:
            setZoom(m_zoom / ZoomPerNotch);
            event->accept();
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void LightPageView::updateCursor()
{
    if (m_page.cursor() == u"pointer")
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void LightPageView::mouseMoveEvent(QMouseEvent *event)
{
    m_page.mouseMove(toPage(event->position()));
    updateCursor();
}

void LightPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = toPage(event->position());
        // litehtml finds the element under the pointer from the last move.
        m_page.mouseMove(at);
        m_page.mousePress(at);
    }
}

void LightPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = toPage(event->position());
    m_page.mouseRelease(at);
    // The heading signal comes in addition to whatever the page does with the release.
    if (m_page.elementPathAt(at).contains(QStringLiteral("h1")))
        emit headingClicked();
}

void LightPageView::leaveEvent(QEvent *event)
{
    m_page.mouseLeave();
    updateCursor();
    QAbstractScrollArea::leaveEvent(event);
}

void LightPageView::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuWanted(event->globalPos());
    event->accept();
}

bool LightPageView::printTo(QPagedPaintDevice *device, QString *error)
{
    const bool ok = DrawLightPagePages(m_page, device, error);
    // Printing leaves the page laid out for paper; this restores the view's layout and scroll
    // ranges.
    relayout();
    viewport()->update();
    return ok;
}
