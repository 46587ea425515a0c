#include "Units.h"

#include <QHash>

namespace Amounts {

namespace {

struct Entry
{
    const char16_t *unit;
    UnitInfo info;
};

constexpr UnitInfo mass(double grams, bool fine = false, bool decimal = false)
{
    return {UnitKind::Mass, grams, fine, decimal};
}

constexpr UnitInfo volume(double millilitres, bool fine = false, bool decimal = false)
{
    return {UnitKind::Volume, millilitres, fine, decimal};
}

// Spoons and cups as the help states them: 勺 15毫升, 小勺 5毫升, 杯 250毫升;
// 大勺 and 汤匙 are the same spoon as 勺, 茶匙 the same as 小勺.
const Entry table[] = {
    {u"克", mass(1, true)},          {u"g", mass(1, true)},
    {u"毫克", mass(0.001, true)},    {u"mg", mass(0.001, true)},
    {u"公斤", mass(1000, false, true)}, {u"千克", mass(1000, false, true)}, {u"kg", mass(1000, false, true)},
    {u"斤", mass(500)},              {u"两", mass(50)},
    {u"毫升", volume(1, true)},      {u"ml", volume(1, true)},
    {u"升", volume(1000, false, true)}, {u"l", volume(1000, false, true)},
    {u"勺", volume(15)},             {u"大勺", volume(15)},           {u"汤匙", volume(15)},
    {u"小勺", volume(5)},            {u"茶匙", volume(5)},            {u"杯", volume(250)},
};

} // namespace

UnitInfo unitInfo(const QString &unit)
{
    static const QHash<QString, UnitInfo> byName = [] {
        QHash<QString, UnitInfo> h;
        for (const Entry &e : table)
            h.insert(QString::fromUtf16(e.unit), e.info);
        return h;
    }();
    // Only the Latin units fold case: Chinese has none to fold.
    const bool latin = !unit.isEmpty() && unit.at(0).unicode() < 0x80;
    return byName.value(latin ? unit.toLower() : unit);
}

const QStringList &chineseUnits()
{
    static const QStringList list = {
        "千克", "公斤", "毫克", "毫升", "小勺", "大勺", "汤匙", "茶匙", "小块", "大块", "小碗", "大碗", "小把",
        "克", "斤", "两", "升", "个", "只", "根", "片", "瓣", "段", "块", "勺", "匙", "碗", "杯", "条",
        "把", "棵", "头", "朵", "粒", "张", "颗", "罐", "盒", "节", "包", "袋", "枚", "尾", "滴", "撮",
        "瓶", "串", "支", "份", "株", "卷",
    };
    return list;
}

} // namespace Amounts
