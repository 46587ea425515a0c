/*
 * Paints word-wrapped text at the largest size that fits the contents rectangle, working down from
 * the asked size. The size is found again on every paint, so a resize reflows the text.
 */
#include "FitText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int Flags = Qt::TextWordWrap;
} // namespace

FitText::FitText(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FitText::setText(const QString &text)
{
    m_text = text;
    // The text is painted rather than held by a label, so the accessible name carries it.
    setAccessibleName(text);
    update();
}

void FitText::setPointSize(double pt)
{
    m_pt = pt;
    update();
}

void FitText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

double FitText::fittingSize() const
{
    QFont f = font();
    const QRectF area = contentsRect();
    // Shrinks in steps of a tenth; a text that would need less than 8 pt
    // is drawn at 8 pt.
    for (double pt = m_pt; pt > 8; pt *= 0.9) {
        f.setPointSizeF(pt);
        // Measured with the same wrap and alignment flags that paintEvent draws with, so the size
        // chosen is the size drawn.
        const QRectF needed = QFontMetricsF(f).boundingRect(area, Flags | int(m_alignment), m_text);
        if (needed.height() <= area.height() && needed.width() <= area.width())
            return pt;
    }
    // Asked for 10 pt, the loop tries 10, 9 and 8.1 and stops at 7.29; if none of them fitted, 8
    // is used.
    return 8;
}

bool FitText::fits() const
{
    QFont f = font();
    f.setPointSizeF(fittingSize());
    const QRectF area = contentsRect();
    const QRectF needed = QFontMetricsF(f).boundingRect(area, Flags | int(m_alignment), m_text);
    // Half a unit of slack over the rectangle is allowed. False can only come at 8 pt, the one
    // size fittingSize returns without measuring it.
    return needed.height() <= area.height() + 0.5 && needed.width() <= area.width() + 0.5;
}

void FitText::paintEvent(QPaintEvent *)
{
    QFont f = font();
    f.setPointSizeF(fittingSize());
    QPainter painter(this);
    painter.setFont(f);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRectF(contentsRect()), Flags | int(m_alignment), m_text);
}
