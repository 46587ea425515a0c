#pragma once

#include "RecipeSteps.h"
#include "StepDurations.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct CookbookRow;

// A recipe as the cooking window walks through it: the ingredient lines,
// the steps, the tips after them, and which ingredients each step uses
// (those whose name the step's text holds). No widgets.
class CookRecipe
{
public:
    CookRecipe() = default;
    CookRecipe(const QString &name, const QString &ingredients, const QString &method);
    static CookRecipe fromRow(const CookbookRow &row);

    QString name() const { return m_name; }
    QStringList ingredientLines() const { return m_lines; }
    const QList<RecipeStep> &steps() const { return m_steps; }
    const QList<RecipeStep> &tips() const { return m_tips; }

    // The cards in order: the preparation card (0), the steps, the tips.
    int cardCount() const { return 1 + int(m_steps.size() + m_tips.size()); }
    // The step or tip of a card; null for the preparation card and out of range.
    const RecipeStep *cardStep(int card) const;
    bool isTipCard(int card) const { return card > m_steps.size() && card < cardCount(); }
    // The times written in a step's text; none for tips.
    QList<StepDuration> cardDurations(int card) const;

    // Indexes into ingredientLines() of what the step of `card` uses.
    QList<int> ingredientsOfCard(int card) const;
    // An ingredient line with its amounts at `servings`.
    QString ingredientText(int line, double servings) const;

private:
    QString m_name;
    QStringList m_lines;
    QList<QStringList> m_names; // per line, the names read from it
    QList<RecipeStep> m_steps;
    QList<RecipeStep> m_tips;
};

// The colours of the page style, so the cooking window looks like the
// recipe's page: text and background of the body, and of the heading.
struct PageColours
{
    QColor text = Qt::black;
    QColor background = Qt::white;
    QColor headingText = Qt::white;
    QColor headingBackground = QColor(0x33, 0x33, 0x33);
};
PageColours PageColoursOf(const QString &cssPath);
