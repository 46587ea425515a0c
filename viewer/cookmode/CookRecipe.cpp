/*
 * Builds a recipe model from ingredient text and method text, and reads page colours from a style
 * sheet. The constructor splits the ingredients into trimmed, non-empty lines. For each line it
 * keeps the names that ParseIngredientLine finds. It splits the method with CutRecipeSteps into
 * steps and tips. Cards are numbered 0 for preparation, then 1 to the step count for steps, then
 * the tips. cardStep, cardDurations and ingredientsOfCard all map a card number onto those lists.
 * PageColoursOf keeps its default for any colour the file lacks or cannot parse.
 */
#include "CookRecipe.h"

#include "CookbookRow.h"
#include "CssEdit.h"
#include "IngredientAmount.h"
#include "ServingScale.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QFile>
#include <QRegularExpression>

CookRecipe::CookRecipe(const QString &name, const QString &ingredients, const QString &method)
    : m_name(name)
{
    QString text = ingredients;
    // Turning carriage returns into newlines lets CRLF, CR-only and LF text all split the same
    // way. The empty piece a CRLF leaves between its two newlines is dropped by SkipEmptyParts.
    text.replace(u'\r', u'\n');
    for (const QString &raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        // A line of only spaces survives SkipEmptyParts and is caught only after trimming.
        if (line.isEmpty())
            continue;
        QStringList names;
        for (const IngredientAmount &part : ParseIngredientLine(line)) {
            const QString n = part.name.trimmed();
            if (!n.isEmpty())
                names << n;
        }
        // m_lines and m_names are appended together, so index i in both refers to the same line. A
        // line with no names still gets an empty list.
        m_lines << line;
        m_names << names;
    }
    // Steps and tips keep the order CutRecipeSteps gives them. A tip goes to m_tips wherever it
    // appears in the method.
    for (const RecipeStep &step : CutRecipeSteps(method))
        (step.isTip ? m_tips : m_steps).append(step);
}

CookRecipe CookRecipe::fromRow(const CookbookRow &row)
{
    return CookRecipe(row.name, Gbk::decode(StringCryp::UnscrambleText(row.source)),
                      Gbk::decode(StringCryp::UnscrambleText(row.cooking)));
}

const RecipeStep *CookRecipe::cardStep(int card) const
{
    // With 3 steps and 2 tips, cards 1 to 3 map to m_steps[0..2], card 4 to m_tips[0] and card 5
    // to m_tips[1]. Card 0 and card 6 give null.
    if (card >= 1 && card <= m_steps.size())
        return &m_steps.at(card - 1);
    if (isTipCard(card))
        return &m_tips.at(card - 1 - m_steps.size());
    return nullptr;
}

QList<StepDuration> CookRecipe::cardDurations(int card) const
{
    // A tip's times ("前后不过一分钟") say how things go, not what to wait for.
    const RecipeStep *step = isTipCard(card) ? nullptr : cardStep(card);
    // Card 0 and out-of-range cards have no step, so they get an empty list.
    return step ? FindStepDurations(step->text) : QList<StepDuration>();
}

QList<int> CookRecipe::ingredientsOfCard(int card) const
{
    QList<int> used;
    const RecipeStep *step = cardStep(card);
    if (!step)
        return used;
    // Matching is plain substring containment. The inner break lists a line once even when several
    // of its names appear, and the indexes come out in ascending order.
    for (int i = 0; i < m_lines.size(); ++i) {
        for (const QString &n : m_names.at(i)) {
            if (step->text.contains(n)) {
                used << i;
                break;
            }
        }
    }
    return used;
}

QString CookRecipe::ingredientText(int line, double servings) const
{
    // value() turns an out-of-range line into an empty string before scaling.
    return ServingScale::scaleText(m_lines.value(line), servings);
}

namespace {

// Takes the text after the first colon of the property line, up to a semicolon. For example,
// "color: #333;" gives "#333". Anything unmatched or not a valid colour yields `fallback`.
QColor cssColour(const QString &css, const QString &selector, const QString &property, const QColor &fallback)
{
    const QString line = GetCssPropertyLine(css, selector, property);
    static const QRegularExpression value(QStringLiteral(":\\s*([^;]+)"));
    const auto m = value.match(line);
    if (!m.hasMatch())
        return fallback;
    const QColor colour = QColor::fromString(m.captured(1).trimmed());
    return colour.isValid() ? colour : fallback;
}

} // namespace

PageColours PageColoursOf(const QString &cssPath)
{
    PageColours colours;
    QFile file(cssPath);
    // A missing or unreadable file returns all the defaults.
    if (!file.open(QIODevice::ReadOnly))
        return colours;
    const QString css = CssTextFromBytes(file.readAll());
    colours.text = cssColour(css, QStringLiteral("body"), QStringLiteral("color"), colours.text);
    colours.background = cssColour(css, QStringLiteral("body"), QStringLiteral("background-color"), colours.background);
    colours.headingText = cssColour(css, QStringLiteral("h1"), QStringLiteral("color"), colours.headingText);
    colours.headingBackground =
        cssColour(css, QStringLiteral("h1"), QStringLiteral("background-color"), colours.headingBackground);
    return colours;
}
