#pragma once

// The rules the shipped recipes keep: enough dishes, every category filled
// from the editor's selection lists, a spread of step counts, tips on a
// good share, and amounts a shopping list can read. The build refuses
// sample data that breaks them.

#include "recipesource.h"

#include <QMap>
#include <QSet>
#include <QStringList>

struct RecipeRules
{
    int minRecipes = 320;
    double maxShareOfOneStepCount = 1.0 / 3;
    double minTipShare = 0.4;
    int minPackageRecipes = 15;
    int maxPackageRecipes = 40;
    // Ingredient lines that do not yield an entry of their own name
    // (IngredientNameProblems) stop the build only when this is set; until
    // the shipped texts keep the rule they are printed as warnings.
    bool namesStopTheBuild = false;
};

// The selection lists by field ("style", "ctype", ...), as the editor offers them.
using CategoryLists = QMap<QString, QStringList>;

// The fields every recipe fills and the list file that holds their values.
const QList<QPair<QString, QString>> &CategoryFields();

// Numbered steps ("1. ...") of a cooking text.
int StepCount(const QString &cooking);

// Problems of one ingredient line: a number no amount is read from, or a
// spoon written in a word other than 勺 and 小勺.
QStringList IngredientLineProblems(const QString &line);

// Problems of the name a shopping list files each ingredient of the line
// under: none at all, or one character cut from a longer name ("油" from
// "牛油果 1个"). Water is on no list and needs no name.
QStringList IngredientNameProblems(const QString &line);

// The same for every ingredient line of the recipes, "<recipe>: <problem>".
QStringList IngredientNameProblems(const QList<RecipeSourceEntry> &recipes);

// Problems of the library's recipes (all files together), one sentence each.
QStringList CheckLibrary(const QList<RecipeSourceEntry> &recipes, const CategoryLists &lists,
                         const RecipeRules &rules = {});

// Problems of one package: its size, its recipes' fields, and names the
// library (or an earlier package) already has; adds its names to `seen`.
QStringList CheckPackage(const QString &file, const RecipeSourceFile &package, const CategoryLists &lists,
                         QSet<QString> *seen, const RecipeRules &rules = {});
