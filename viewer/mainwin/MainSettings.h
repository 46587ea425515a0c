#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The parts of reading and writing cookbook.ini that need no window.
namespace MainSettings {

// The window's bounds from the settings, made usable: a size too small to
// work with becomes 800 x 600, a size larger than every screen the largest
// screen's, and a window whose top edge (where it is grabbed) lies on no
// screen moves to 30, 30 of the first screen. `screens` are the screens'
// available areas, the primary one first.
QRect placeOnScreen(const QRect &wanted, const QList<QRect> &screens);

// The style sheet setting as the pages use it: a full path, found with
// this file system's separators and case. The setting may be relative to
// the program folder or written on Windows ("Style\softgreen.css", or a
// full path with a drive letter, whose sheet is looked for by its name in
// the program's style folder). Empty gives the default style.
QString cssFileFromSetting(const QString &appDir, const QString &setting);

// The style sheet path as it is written: forward slashes, and relative to
// the program folder when it lies inside it, so a moved folder keeps it.
QString cssFileToSetting(const QString &appDir, const QString &cssFile);

} // namespace MainSettings
