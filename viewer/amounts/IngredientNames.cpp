#include "IngredientNames.h"

#include <QHash>

namespace Amounts {

namespace {

// Names by section, a space between names. A name is filed under the
// section of the longest of these it ends with or holds, so single
// characters (肉, 鱼, 菜) catch the names no line of ours spelled yet.
const struct
{
    const char16_t *section;
    const char16_t *names;
} sectionTable[] = {
    {u"蔬菜",
     u"菜 瓜 笋 菇 蘑 果 叶 苗 芽 葱 姜 蒜 藕 椒 豆角 萝卜 "
     u"白菜 大白菜 小白菜 青菜 油菜 菜心 卷心菜 紫甘蓝 菠菜 生菜 芹菜 韭菜 韭黄 香菜 豌豆苗 马兰头 荠菜 香椿 "
     u"空心菜 茼蒿 西兰花 花菜 黄瓜 丝瓜 苦瓜 冬瓜 南瓜 茄子 番茄 西红柿 土豆 红薯 番薯 山药 芋头 莲藕 "
     u"白萝卜 胡萝卜 洋葱 青椒 红椒 尖椒 小米辣 野山椒 泡椒 辣椒 莴笋 青笋 春笋 冬笋 四季豆 毛豆 "
     u"青豆 豌豆 荷兰豆 豇豆 蚕豆 玉米 玉米粒 黄豆芽 绿豆芽 豆芽 马蹄 荸荠 板栗 菠萝 九层塔 荷叶 雪菜 酸菜 "
     u"酸豆角 芽菜 外婆菜 芥蓝 芥兰 蒜薹 苋菜 芦笋 秋葵 百合 山楂 雪梨 茭白 包菜 西葫芦 蒲菜 莼菜 紫苏 "
     u"薄荷 薄荷叶 香茅 香兰叶 折耳根 雪里蕻 梅菜 榨菜 酸笋 冬菜 牛肝菌 三七花 芒果 苹果 柠檬 青柠 西柚 "
     u"牛油果 油麦菜 红葱头 鸡枞菌 鸡油菌 韭菜花 豌豆尖 酸萝卜 大葱 小葱 葱白 葱花 老姜 大蒜 蒜苗 "
     u"香菇 鲜香菇 杏鲍菇 金针菇 平菇 白玉菇 蟹味菇 口蘑"},
    {u"肉禽蛋",
     u"肉 骨 排 蹄 肠 肝 肚 鸡 鸭 鹅 鸽 蛋 猪肉 瘦肉 五花肉 梅花肉 猪里脊 里脊 肉末 排骨 猪蹄 猪肘 腊肉 腊肠 "
     u"火腿 午餐肉 蹄筋 牛肉 牛腩 牛腱子 毛肚 肥牛卷 牛尾 羊肉 羊排 羊蝎子 羊杂 蹄髈 红肠 鸡胸肉 鸡腿 鸡翅 "
     u"鸡爪 鸡胗 乳鸽 鸭血 鸡蛋 蛋清 蛋黄 鸭蛋 咸鸭蛋 皮蛋 鹌鹑蛋 蛋饺 肥膘肉 牛肉丸 老母鸡"},
    {u"水产",
     u"鱼 虾 蟹 贝 蛤 蚝 螺 参 鱿鱼 墨鱼 海带 海蛎 生蚝 蛤蜊 花蛤 扇贝 鲍鱼 干贝 虾皮 虾米 海米 虾干 "
     u"小龙虾 鱼丸 甲鱼 黄鳝 鳝鱼 土笋 豆豉鲮鱼"},
    {u"豆制品",
     u"豆腐 腐竹 豆干 香干 豆皮 豆腐皮 百叶结 面筋 豆浆 干豆腐 麻豆腐 臭豆腐 油豆腐"},
    {u"主食干货",
     u"米 面 饭 饼 馍 粉丝 粉条 大米 米饭 糯米 小米 面粉 糯米粉 面条 河粉 米粉 拉皮 馄饨皮 饺子皮 春卷皮 "
     u"馒头 年糕 燕麦 酵母 米线 面线 火烧 澄面 西米 炒米 藕粉 油条 荷叶饼 小米面 粘米粉 红薯粉 黄豆面 "
     u"豌豆凉粉 灌肠 红豆沙 干香菇 花菇 榛蘑 木耳 银耳 松子仁 花生 花生米 花生碎 芝麻 熟芝麻 白芝麻 黑芝麻 "
     u"核桃仁 黄豆 绿豆 红豆 红枣 枸杞 桂圆 莲子 笋干 干豆角 梅干菜 黄花菜 葡萄干 白果 椰蓉 蜜饯 紫菜 "
     u"海苔 浒苔"},
    {u"调味料",
     u"油 盐 糖 醋 酱 酒 精 粉 露 汁 料 盐 粗盐 白糖 冰糖 红糖 蜂蜜 糖桂花 桂花 食用油 花生油 菜籽油 香油 "
     u"麻油 红油 黄油 猪油 鸡油 香醋 白醋 陈醋 米醋 酱油 生抽 老抽 蚝油 蒸鱼豉油 料酒 黄酒 米酒 酒酿 "
     u"淀粉 水淀粉 生粉 地瓜粉 小苏打 豆豉 腐乳 味精 鸡精 白酒 啤酒 花椒 花椒粉 八角 桂皮 香叶 草果 丁香 "
     u"小茴香 五香粉 孜然 辣椒面 胡椒粉 白胡椒粉 黑胡椒 干辣椒 陈皮 剁椒 剁辣椒 柱侯酱 红糟 芥末 咖喱块 "
     u"白芷 花雕酒 娘酒 鱼露 椒盐 麦芽糖 片糖 泡辣椒 糍粑辣椒 糟辣椒 复制酱油 甜酱油 木姜子 沙姜 沙姜粉 "
     u"良姜 砂仁粉 红曲米 火锅底料 葱姜水 盐焗鸡粉 玉米淀粉 黄豆酱 肉桂粉 花生粉 糖蒜 红酸汤"},
    {u"其它", u"汤 高汤 骨头汤 可乐 茶 红茶 绿茶 花茶 龙井茶 牛奶 椰浆"},
};

// Names that mean the same thing, the one a list shows first.
const char16_t *const synonyms[][2] = {
    {u"西红柿", u"番茄"}, {u"蒜苔", u"蒜薹"}, {u"马铃薯", u"土豆"}, {u"洋芋", u"土豆"},
    {u"芫荽", u"香菜"},   {u"植物油", u"食用油"}, {u"油", u"食用油"}, {u"芥兰", u"芥蓝"},
    {u"荸荠", u"马蹄"},   {u"番薯", u"红薯"},     {u"地瓜", u"红薯"}, {u"香葱", u"小葱"},
};

const QHash<QString, QString> &sectionByName()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> h;
        for (const auto &row : sectionTable) {
            const QString section = QString::fromUtf16(row.section);
            for (const QString &name : QString::fromUtf16(row.names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                h.insert(name, section);
        }
        return h;
    }();
    return table;
}

} // namespace

QString canonicalName(const QString &name)
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> h;
        for (const auto &pair : synonyms)
            h.insert(QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1]));
        return h;
    }();
    return table.value(name, name);
}

QString sectionOf(const QString &name)
{
    // No ingredient is named at this length: a line that was not read as
    // one is not searched through (its work stays bounded).
    if (name.size() > 24)
        return QStringLiteral("其它");
    const QHash<QString, QString> &table = sectionByName();
    // Longest ending first: the name itself is its longest ending.
    for (qsizetype from = 0; from < name.size(); ++from) {
        const auto it = table.constFind(name.mid(from));
        if (it != table.cend())
            return *it;
    }
    for (qsizetype length = name.size() - 1; length > 0; --length) {
        for (qsizetype from = 0; from + length <= name.size(); ++from) {
            const auto it = table.constFind(name.mid(from, length));
            if (it != table.cend())
                return *it;
        }
    }
    return QStringLiteral("其它");
}

const QStringList &marketSections()
{
    static const QStringList list = {"蔬菜", "肉禽蛋", "水产", "豆制品", "主食干货", "调味料", "其它"};
    return list;
}

bool isWater(const QString &name)
{
    static const QStringList water = {"水", "清水", "温水", "凉水", "冷水", "热水", "开水", "凉开水",
                                      "温开水", "冰水", "沸水", "冷开水", "纯净水"};
    return water.contains(name);
}

} // namespace Amounts
