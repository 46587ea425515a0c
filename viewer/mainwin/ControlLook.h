#pragma once

// The look of a side-panel control as the settings window sets it and
// cookbook.ini keeps it: font, font colour and background colour.

#include "IniFileIO.h"

class QWidget;

// The same look the settings file keeps for a tree.
using ControlLook = TreeLook;

// Read back from the control, so what is saved is what is shown.
ControlLook controlLookOf(const QWidget *control);

// Font and colours go into the control's own palette (text and background
// roles alike), so trees, lists and the menu bar take them the same way.
void applyControlLook(QWidget *control, const ControlLook &look);
