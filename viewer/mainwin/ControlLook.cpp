/*
 * Copies a control's font, text colour and base colour into a ControlLook, and writes a
 * ControlLook back onto the control through its text and background palette roles.
 */
#include "ControlLook.h"

#include <QPalette>
#include <QWidget>

ControlLook controlLookOf(const QWidget *control)
{
    ControlLook look;
    look.font.font = control->font();
    look.font.color = control->palette().color(QPalette::Text);
    look.color = control->palette().color(QPalette::Base);
    return look;
}

void applyControlLook(QWidget *control, const ControlLook &look)
{
    control->setFont(look.font.font);
    QPalette palette = control->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, look.font.color);
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, look.color);
    control->setPalette(palette);
    // Auto-fill makes the widget paint its own Window colour behind its contents; without it the
    // new background may not show.
    control->setAutoFillBackground(true);
}
