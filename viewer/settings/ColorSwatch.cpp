#include "ColorSwatch.h"

ColorSwatch::ColorSwatch(QWidget *parent)
    : QPushButton(parent)
{
    setFixedSize(48, 22);
    setCursor(Qt::PointingHandCursor);
    setColor(Qt::black);
}

void ColorSwatch::setColor(const QColor &color)
{
    m_color = color;
    // A style sheet paints the same under every widget style; a palette
    // colour is ignored by some of them for push buttons.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #7A8A99; }")
                      .arg(color.name()));
}
