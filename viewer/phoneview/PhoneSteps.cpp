// "一步一步": the method cut into steps, each in large type with a timer
// button for every time written in it.
#include "PhonePages.h"

#include "DataAccess.h"
#include "PhoneHtml.h"
#include "RecipeSteps.h"
#include "StepDurations.h"
#include "StringCryp.h"
#include "gbktext.h"

using PhoneHtml::escaped;

namespace {

// The step's text with line breaks kept as paragraphs.
QString stepParagraphs(const QString &text)
{
    // Blank and whitespace-only lines are dropped; each other line, trimmed and escaped, becomes
    // its own paragraph.
    QString html;
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            html += QStringLiteral("<p>") + escaped(line.trimmed()) + QStringLiteral("</p>");
    }
    return html;
}

QString timerButtons(const QString &stepText)
{
    QString html;
    // One hidden button per time FindStepDurations finds, with its length in seconds in
    // data-seconds and an empty output element after it.
    for (const StepDuration &duration : FindStepDurations(stepText)) {
        const QString caption = duration.verb + duration.label;
        // Without script the button stays hidden and the time is read in
        // the step itself.
        html += QStringLiteral("<button type=\"button\" data-seconds=\"%1\" hidden>⏱ %2</button><output></output>")
                    .arg(duration.seconds)
                    .arg(escaped(caption));
    }
    // A step with no time written gives no empty paragraph.
    return html.isEmpty() ? html : QStringLiteral("<p>") + html + QStringLiteral("</p>");
}

} // namespace

HttpAnswer PhonePages::stepsPage(RowLocator locator)
{
    const std::optional<CookbookRow> row = m_store.recipe(locator);
    if (!row)
        return HttpAnswer::notFound();
    const QString name = row->name.simplified();
    // The stored method is unscrambled, decoded from GBK and stripped of markup before being cut
    // into steps.
    const QString cooking =
        PhoneHtml::markupToText(Gbk::decode(StringCryp::UnscrambleText(row->cooking)));
    const QList<RecipeStep> steps = CutRecipeSteps(cooking);
    const QString recipe = m_base + QStringLiteral("/recipe/") + QString::number(locator);

    QString body = QStringLiteral("<h1>%1</h1><nav><a href=\"%2\">回到菜谱</a></nav>").arg(escaped(name), recipe);
    if (steps.isEmpty()) {
        body += QStringLiteral("<p>这道菜谱没有写做法。</p>");
        return PhoneHtml::page(name, body, m_colours);
    }
    // Tips are not counted, so the heading's total is the number of real steps.
    int stepCount = 0;
    for (const RecipeStep &step : steps)
        stepCount += step.isTip ? 0 : 1;
    int stepNumber = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const RecipeStep &step = steps[i];
        const QString heading = step.isTip ? QStringLiteral("小提示")
                                           : QStringLiteral("第 %1 步（共 %2 步）").arg(++stepNumber).arg(stepCount);
        // Anchors s1, s2, … follow position in the list, tips included, so previous and next links
        // work across tips: the third section (i = 2) links back to #s2 and on to #s4, and the
        // last one leads back to the recipe page.
        body += QStringLiteral("<section class=\"step\" id=\"s%1\"><h2>%2</h2>").arg(i + 1).arg(heading);
        body += stepParagraphs(step.text) + timerButtons(step.text);
        body += QStringLiteral("<div class=\"steplinks\">");
        body += i > 0 ? QStringLiteral("<a href=\"#s%1\">上一步</a>").arg(i) : QStringLiteral("<span></span>");
        body += i + 1 < steps.size() ? QStringLiteral("<a href=\"#s%1\">下一步</a>").arg(i + 2)
                                     : QStringLiteral("<a href=\"%1\">做好了</a>").arg(recipe);
        body += QStringLiteral("</div></section>");
    }
    return PhoneHtml::page(name + QStringLiteral("：一步一步"), body, m_colours);
}
