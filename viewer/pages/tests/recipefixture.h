#pragma once

// One stored recipe row for the page tests, with its texts scrambled as
// the library keeps them.

#include "CookbookRow.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QString>

inline QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

inline QByteArray scrambled(const QString &text)
{
    return StringCryp::ScrambleText(Gbk::encode(text));
}

inline CookbookRow sampleRow(const QString &cooking = u8("鸡肉切丁。\r\n爆炒出锅。"))
{
    CookbookRow row;
    row.name = u8("宫保鸡丁");
    row.style = u8("川菜");
    row.time = u8("20分钟");
    row.stype = u8("禽肉");
    row.taste = u8("麻辣");
    row.season = u8("四季");
    row.ctype = u8("炒");
    row.source = scrambled(u8("鸡胸肉 300克\r\n花生米 50克"));
    row.cooking = scrambled(cooking);
    return row;
}
