#pragma once

#include <QString>

class LightPage;
class QPagedPaintDevice;

// Lays `page` out at the width of the device's paper (less its margins)
// with the sheets' print rules and draws it page by page on `device` (a
// QPrinter or a QPdfWriter). A page ends above the first line or picture
// that would be cut, unless that leaves less than half a page. The page
// stays laid out for print; the caller lays it out again for its view.
// False with a sentence for the user when the device cannot be drawn on.
bool DrawLightPagePages(LightPage &page, QPagedPaintDevice *device, QString *error = nullptr);
