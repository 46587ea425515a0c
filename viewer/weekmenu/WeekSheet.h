#pragma once

// The week on paper: A4 landscape, one column a day, the meals one under
// the other, dish names only.

#include "PlanDish.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class QRectF;

namespace WeekSheet {

// The names of the four meals, in their order.
QString mealName(int meal);
// "周一 12月14日".
QString dayHeading(QDate day);

// Draws the week from `monday` into `area` of `painter`.
void paint(QPainter &painter, const QRectF &area, QDate monday, const QList<PlanDish> &dishes);

// The same on a page device (a printer or a PDF writer), set to A4
// landscape first. False with a reason when it cannot be drawn on.
bool paintOn(QPagedPaintDevice &device, QDate monday, const QList<PlanDish> &dishes, QString *error = nullptr);

// The week as the bytes of a one-page PDF document; empty, with a reason,
// when it could not be drawn.
QByteArray pdf(QDate monday, const QList<PlanDish> &dishes, QString *error = nullptr);

} // namespace WeekSheet
