#pragma once

#include <QColor>
#include <QPushButton>

// A clickable patch of colour. It only shows its colour and reports a
// click (mouse or keyboard); choosing a new colour is the owner's job.
class ColorSwatch : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

private:
    QColor m_color;
};
