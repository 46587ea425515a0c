/*
 * Lays out a week of planned dishes for paper. paint draws one landscape page of seven day columns
 * and lists each day's meals one after another, skipping meals with no dishes, rather than giving
 * each meal its own row as the window's grid does. paintOn sets the page, opens the painter and
 * hands paint the printable area, and pdf runs paintOn on a PDF writer over an in-memory buffer.
 */
#include "WeekSheet.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace WeekSheet {

QString mealName(int meal)
{
    static const QString names[] = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"),
                                    QStringLiteral("加餐")};
    // A meal number out of range gives an empty name.
    return meal >= 0 && meal < PlanDish::MealCount ? names[meal] : QString();
}

QString dayHeading(QDate day)
{
    static const QString weekdays[] = {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                       QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                       QStringLiteral("周日")};
    // dayOfWeek counts Monday as 1, so subtracting 1 indexes the list from 0 at 周一.
    return QStringLiteral("%1 %2月%3日").arg(weekdays[day.dayOfWeek() - 1]).arg(day.month()).arg(day.day());
}

void paint(QPainter &painter, const QRectF &area, QDate monday, const QList<PlanDish> &dishes)
{
    painter.save();
    const QDate sunday = monday.addDays(6);
    QFont font = painter.font();
    font.setPointSizeF(16);
    painter.setFont(font);
    const QString title = QStringLiteral("一周菜单  %1年%2月%3日 — %4月%5日")
                              .arg(monday.year())
                              .arg(monday.month())
                              .arg(monday.day())
                              .arg(sunday.month())
                              .arg(sunday.day());
    // Sizes come from font metrics on the painter's device, so the layout scales with printer or
    // PDF resolution; the title band is 1.6 lines of the 16-point font.
    const qreal titleHeight = QFontMetricsF(font, painter.device()).height() * 1.6;
    painter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     title);

    font.setPointSizeF(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const qreal line = metrics.height() * 1.25;
    const qreal column = area.width() / 7;
    const qreal top = area.top() + titleHeight;
    QPen pen = painter.pen();
    // The pen width follows the text size at a twentieth of a 10-point line.
    pen.setWidthF(metrics.height() / 20);
    painter.setPen(pen);
    for (int d = 0; d < 7; ++d) {
        const QDate day = monday.addDays(d);
        const QRectF box(area.left() + d * column, top, column, area.bottom() - top);
        painter.drawRect(box);
        // Text stays 5% of the column width inside each border.
        const QRectF text = box.adjusted(column * 0.05, 0, -column * 0.05, 0);
        qreal y = top;
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRectF(text.left(), y, text.width(), line * 1.4), Qt::AlignCenter, dayHeading(day));
        y += line * 1.6;
        for (int meal = 0; meal < PlanDish::MealCount; ++meal) {
            QStringList names;
            for (const PlanDish &dish : dishes) {
                if (dish.date == day && dish.meal == meal)
                    names << dish.name;
            }
            if (names.isEmpty())
                continue;
            painter.setFont(bold);
            painter.drawText(QRectF(text.left(), y, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                             mealName(meal));
            y += line;
            painter.setFont(font);
            for (const QString &name : std::as_const(names)) {
                // A long name is cut with an ellipsis rather than run into
                // the next day's column.
                painter.drawText(QRectF(text.left(), y, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(name, Qt::ElideRight, text.width()));
                y += line;
            }
            // Meals are set apart by 0.4 of a line.
            y += line * 0.4;
        }
    }
    painter.restore();
}

bool paintOn(QPagedPaintDevice &device, QDate monday, const QList<PlanDish> &dishes, QString *error)
{
    // The page is A4 landscape with 12 mm margins, set before the painter begins so that the first
    // page uses it.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("无法在打印纸上画出菜单。");
        return false;
    }
    // The paint rectangle in device pixels gives the size inside the margins; the painter's origin
    // is already at its top-left corner, so the area starts at 0, 0.
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    paint(painter, QRectF(0, 0, page.width(), page.height()), monday, dishes);
    // The result is whether the painter ended without trouble; error is only set when begin fails.
    return painter.end();
}

QByteArray pdf(QDate monday, const QList<PlanDish> &dishes, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn;
    {
        // The writer lives in this block so that it is finished with the buffer before the bytes
        // are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("一周菜单"));
        writer.setCreator(QStringLiteral("KitchenShelf"));
        drawn = paintOn(writer, monday, dishes, error);
    }
    // A page that failed to draw is no document worth a file.
    return drawn ? bytes : QByteArray();
}

} // namespace WeekSheet
