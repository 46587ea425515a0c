/*
 * Draws made-up recipes from a seeded random engine and turns them into stored rows. next() builds
 * each recipe's ingredient lines and its name from fixed word lists, advancing the class's engine,
 * so calls made in the same order give the same recipes on every run. row() then stores the texts
 * GBK-encoded and scrambled.
 */
#include "GeneratedRecipes.h"

#include "StringCryp.h"
#include "gbktext.h"

#include <QStringList>

namespace {

const QStringList &ingredients()
{
    // The split is on single spaces, so the list has one entry per word; a doubled space in the
    // text would add an empty ingredient.
    static const QStringList list = QStringLiteral(
        "五花肉 猪里脊 排骨 牛腩 羊肉 鸡胸肉 鸡翅 鸭腿 草鱼 鲈鱼 虾仁 鱿鱼 豆腐 鸡蛋 土豆 番茄 "
        "茄子 青椒 白菜 菠菜 芹菜 香菇 木耳 胡萝卜 黄瓜 冬瓜 莲藕 花生米 葱 姜 蒜 干辣椒 花椒 "
        "八角 桂皮 生抽 老抽 料酒 醋 白糖 冰糖 盐 淀粉 蚝油 豆瓣酱 香油 食用油")
                                        .split(QLatin1Char(' '));
    return list;
}

} // namespace

GeneratedRecipes::Recipe GeneratedRecipes::next(int number)
{
    static const QStringList amounts = {"适量", "少许", "1勺", "2勺", "300克", "500克", "2根", "3片", "1块", "半个"};
    static const QStringList dishes = {"红烧", "清蒸", "爆炒", "干煸", "糖醋", "麻辣", "酱香", "白灼", "凉拌", "炖"};
    const QStringList &all = ingredients();
    Recipe recipe;
    // Six plus a draw modulo 7 gives six to twelve lines; for example, a draw of 15 gives 6 + 1 =
    // 7 lines.
    for (int l = 6 + int(m_random() % 7); l > 0; --l)
        recipe.source += all[m_random() % all.size()] + QLatin1Char(' ') + amounts[m_random() % amounts.size()]
            + QStringLiteral("\r\n");
    // The main ingredient is one of the first sixteen: meat, fish, tofu, eggs, vegetables.
    recipe.name = dishes[m_random() % dishes.size()] + all[m_random() % 16] + QString::number(number);
    return recipe;
}

CookbookRow GeneratedRecipes::row(const Recipe &recipe)
{
    CookbookRow row;
    row.name = recipe.name;
    row.source = StringCryp::ScrambleText(Gbk::encode(recipe.source));
    // The method is 200 copies of one character, so every row's cooking text has the same length
    // whatever the recipe.
    row.cooking = StringCryp::ScrambleText(Gbk::encode(QString(200, QChar(0x7092))));
    row.style = QStringLiteral("川菜");
    return row;
}
