#include "LightPagePrint.h"

#include "LightPage.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Where the sheet that starts at `top` ends: above any line or picture it
// would cut, if that still fills half of it.
int sheetEnd(int top, int sheetHeight, const QList<QRect> &boxes)
{
    const int end = top + sheetHeight;
    int cut = end;
    for (const QRect &box : boxes) {
        if (box.top() < cut && box.top() + box.height() > end && box.top() > top)
            cut = box.top();
    }
    return cut - top >= sheetHeight / 2 ? cut : end;
}

} // namespace

bool DrawLightPagePages(LightPage &page, QPagedPaintDevice *device, QString *error)
{
    if (!device || page.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有可打印的页面。");
        return false;
    }
    // The page's CSS pixels are 1/96 inch on paper too.
    const qreal scale = device->logicalDpiX() / 96.0;
    const int width = qMax(1, int(device->width() / scale));
    const int sheetHeight = qMax(1, int(device->height() / scale));
    page.layout(width, sheetHeight, true);

    // Where lines and pictures lie, to end each sheet between them.
    QList<QRect> boxes;
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter measure(&scratch);
        page.draw(&measure, QRect(0, 0, qMax(width, page.width()), page.height()));
        for (const LightPage::TextRun &run : page.textRuns())
            boxes << run.box;
        for (const LightPage::PictureRun &picture : page.pictureRuns())
            boxes << picture.box;
    }

    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral("无法开始打印：打印机或文件不可用，请检查后再试。");
        return false;
    }
    const int total = qMax(1, page.height());
    for (int top = 0; top < total;) {
        const int end = sheetEnd(top, sheetHeight, boxes);
        if (top > 0 && !device->newPage()) {
            if (error)
                *error = QStringLiteral("打印中断：无法开始新的一页，请检查打印机后再试。");
            return false;
        }
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -top);
        const QRect sheet(0, top, width, end - top);
        painter.setClipRect(sheet);
        page.draw(&painter, sheet, true);
        painter.restore();
        top = end;
    }
    return painter.end();
}
