#pragma once

#include "CookbookRow.h"

#include <QString>

#include <random>

// Made-up recipes for the store's benchmarks: six to twelve ingredient
// lines drawn from a list of common ones, so the texts are as long and as
// varied as real ones, and the same for every run.
class GeneratedRecipes
{
public:
    struct Recipe
    {
        QString name;   // "<dish><main ingredient><number>"
        QString source; // ingredient lines, CR LF after each
    };

    // Recipe number `number`; each call draws the next one.
    Recipe next(int number);

    // The row a recipe is stored as: texts scrambled, a 200-character
    // method, cuisine 川菜.
    static CookbookRow row(const Recipe &recipe);

    // For a benchmark that draws more of the recipe (a taste, a cuisine).
    std::mt19937 &random() { return m_random; }

private:
    std::mt19937 m_random{7};
};
