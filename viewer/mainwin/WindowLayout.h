#pragma once

#include <QSize>

// Sizes the main window is laid out with: a 1024-pixel-wide screen, scaled
// to the screen the program runs on.
namespace WindowLayout {

constexpr int DesignScreenWidth = 1024;
constexpr int SideBarDesignWidth = 180;
constexpr int SideBarDesignHeight = 540;
constexpr int IndexDesignHeight = 109; // above the page
constexpr int IndexDesignWidth = 200;  // beside the page

// Screen width / 1024, or 1 on a 1024-pixel screen.
double designScale();
QSize sideBarDesignSize();
QSize indexDesignSize();

} // namespace WindowLayout
