#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// A row locator finds a recipe's row again in the recipe table. It is the
// row's key, which the database never hands out twice, so a locator of a
// removed recipe finds nothing rather than another recipe.
using RowLocator = qint64;
constexpr RowLocator NoLocator = 0;

// One row of the Cookbook table as stored: the ingredient and method texts
// are still scrambled GBK bytes (StringCryp).
struct CookbookRow
{
    RowLocator locator = NoLocator;
    QString name;
    QByteArray source;  // scrambled
    QByteArray cooking; // scrambled
    QString style;
    QString ctype;
    QString time;
    QString taste;
    QString stype;
    QString season;
    QString package;

    // Category value by field name (style, ctype, time, taste, stype,
    // season, name, package), compared without regard to case.
    QString field(const QString &fieldName) const;
};
