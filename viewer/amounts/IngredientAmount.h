#pragma once

// Reading an ingredient line of a recipe ("鸡胸肉 300克", "五花肉半斤",
// "盐 适量", "300克鸡胸肉", "生抽 1勺，料酒 1勺", "面粉 1又1/4杯",
// "香菜 两三根") into what servings and shopping lists need: each
// ingredient's name, amount and unit. Pure text work.

#include <QList>
#include <QString>

struct IngredientAmount
{
    QString name;      // the ingredient as written, amount and notes removed
    double amount = 0; // 0: none given
    double upTo = 0;   // the upper end of a range ("2-3个", "两三根"); 0 when none
    QString unit;      // as written ("克", "小勺", "g"); may be empty ("鸡蛋2")
    QString word;      // an amount in words ("适量", "少许", "几滴")
    // Written with a fraction ("1/2", "1又1/4", "½"): a scaled amount is
    // written with fractions too ("2又1/2杯" rather than "2.5杯").
    bool fractions = false;
    // Where the amount ("2-3个", "1勺半") stands in the line that was read;
    // -1 when none was read. Never inside a note in brackets.
    qsizetype at = -1;
    qsizetype length = 0;

    bool hasAmount() const { return amount > 0; }
};

// The largest amount read as one; larger numbers stay part of the text.
constexpr double MaxAmount = 1e6;

// Every ingredient of one line. A part it cannot read keeps its text as the
// name, with no amount: a misread amount would be worse than none.
QList<IngredientAmount> ParseIngredientLine(const QString &line);

// The value of a number as recipes write it: "300", "1.5", "1/2",
// "1又1/4", "½", "十二", "两", "半"; the lower end of a range in words
// ("两三" is 2); 0 when it is none.
double ParseAmountNumber(const QString &text);
