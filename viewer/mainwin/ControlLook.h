#pragma once

// The look of a side-panel control as the settings window sets it and
// cookbook.ini keeps it: font, font colour and background colour.

#include "IniFileIO.h"

#include <QColor>

class QWidget;

struct ControlLook
{
    IniFont font;
    QColor color; // background
};

// Read back from the control, so what is saved is what is shown.
ControlLook controlLookOf(const QWidget *control);

// Font and colours go into the control's own palette (text and background
// roles alike), so trees, lists and the menu bar take them the same way.
void applyControlLook(QWidget *control, const ControlLook &look);
