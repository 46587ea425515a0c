/*
 * Looks up a text column of the row by name, lowered first so "Style" finds style; any other name,
 * the byte columns included, gives an empty string.
 */
#include "CookbookRow.h"

QString CookbookRow::field(const QString &fieldName) const
{
    const QString f = fieldName.toLower();
    if (f == QLatin1String("name"))
        return name;
    if (f == QLatin1String("style"))
        return style;
    if (f == QLatin1String("ctype"))
        return ctype;
    if (f == QLatin1String("time"))
        return time;
    if (f == QLatin1String("taste"))
        return taste;
    if (f == QLatin1String("stype"))
        return stype;
    if (f == QLatin1String("season"))
        return season;
    if (f == QLatin1String("package"))
        return package;
    return {};
}
