#pragma once

// Cutting a recipe's method, stored as one text, into the steps a cook
// follows one at a time. Pure text work, no widgets.

#include <QList>
#include <QString>

struct RecipeStep
{
    int number = 0; // as written ("3." is 3); 0 for a paragraph before the first number or a tip
    QString text;   // the step without its number
    bool isTip = false;
};

// Steps the way the page shows them: a line that starts with a number
// ("1." "1、" "1)" "（1）" "①" "第一步" "步骤1") opens a step, and a paragraph
// without one continues the step before it. A method without numbers is
// one step per paragraph. A "提示：" paragraph is a tip, kept after the
// steps. A first line that only says how many the dish feeds
// ("（2–3人份）") is no step. Numbers written inside a paragraph ("1、洗净。2、切块。") cut it
// too when they follow a sentence end and count on from the one before.
// No step is empty.
QList<RecipeStep> CutRecipeSteps(const QString &cookingText);
