#pragma once

// The week's shopping list as text: for the clipboard, the phone, the
// printer and a text file.

#include "MergedShoppingList.h"

#include <QDate>
#include <QSet>
#include <QStringList>

namespace ShoppingSheet {

// "购物清单（12月14日—12月20日）".
QString title(QDate from, QDate to);

// "番茄 500克"; the name alone when the amount is empty.
QString entryText(const Amounts::ShoppingEntry &entry);

// The title, an empty line, then each section as "【蔬菜】" with its
// entries below, an empty line between sections. Ticked entries (by name)
// are marked "√ " as bought.
QStringList lines(const QList<Amounts::ShoppingEntry> &entries, const QSet<QString> &ticked, QDate from, QDate to);

// Writes the lines as the shopping list of today's table is written: GBK,
// each line ended by CR LF, through a temporary file. False with the
// system's reason on failure.
bool writeText(const QString &path, const QStringList &lines, QString *error = nullptr);

} // namespace ShoppingSheet
