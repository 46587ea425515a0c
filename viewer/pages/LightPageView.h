#pragma once

#include "LightPage.h"

#include <QAbstractScrollArea>
#include <QUrl>

class QPagedPaintDevice;

// The light page view: a LightPage in a scrolling widget. The page is laid
// out at the view's width (divided by the zoom), so it wraps as the window
// is resized. Ctrl+wheel zooms, Ctrl+0 goes back to 100 %. A click on a
// link to the web or to mail is reported with linkActivated(); the page
// itself never navigates and the view opens nothing.
class LightPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr qreal SmallestZoom = 0.3;
    static constexpr qreal LargestZoom = 5.0;

    // `appDir`: the program folder, whose pictures and style sheets are
    // all a page may read.
    explicit LightPageView(const QString &appDir, QWidget *parent = nullptr);

    // Shows the page (its text, as built; not GBK bytes) from its top.
    void setHtml(const QString &html);
    LightPage &page() { return m_page; }

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

    // Prints the page on `device` (a QPrinter or QPdfWriter) page by page;
    // the view keeps its own layout.
    bool printTo(QPagedPaintDevice *device, QString *error = nullptr);

Q_SIGNALS:
    void linkActivated(const QUrl &url);
    void zoomChanged(qreal zoom);
    // The page's heading was clicked: on a recipe page the details below
    // it are shown or hidden (the owner builds the page again with or
    // without them; this view runs no script).
    void headingClicked();
    // The right button was pressed; the owner pops up its own menu.
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void relayout();
    QPoint toPage(const QPointF &viewportPos) const;
    void updateCursor();

    LightPage m_page;
    qreal m_zoom = 1.0;
};
