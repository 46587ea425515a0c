/*
 * Checks parsed recipe sources against the limits in RecipeRules and returns every breach as one
 * readable sentence, never stopping at the first. CheckLibrary and CheckPackage both run
 * recipeProblems on each recipe, which combines the category lists from CategoryFields, the
 * per-line checks of IngredientLineProblems and the step count from StepCount.
 * IngredientNameProblems is a separate pass over ingredient lines, built on ParseIngredientLine,
 * so the caller decides whether its findings count. CheckPackage shares a `seen` set across calls,
 * so the library's names must be in it before the first package is checked for duplicates to be
 * found across files.
 */
#include "recipecheck.h"

#include "IngredientAmount.h"
#include "IngredientNames.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Each category field must be non-empty and appear in its selection list. If a list is missing
// from `lists`, lists.value gives an empty list, so every value of that field is reported. The
// ingredient text must not be blank, every line of it passes the line checks, and the cooking text
// needs at least one numbered step.
QStringList recipeProblems(const RecipeSourceEntry &recipe, const CategoryLists &lists)
{
    QStringList problems;
    auto say = [&](const QString &what) { problems << QStringLiteral("%1: %2").arg(recipe.name, what); };
    for (const auto &[field, list] : CategoryFields()) {
        const QString value = recipe.fields.value(field);
        if (value.isEmpty())
            say(QStringLiteral("%1 is empty").arg(field));
        else if (!lists.value(field).contains(value))
            say(QStringLiteral("%1 \"%2\" is not in %3.txt").arg(field, value, list));
    }
    const QString source = recipe.fields.value(QStringLiteral("source"));
    if (source.trimmed().isEmpty())
        say(QStringLiteral("no ingredients"));
    for (const QString &line : source.split(QLatin1Char('\n'))) {
        for (const QString &p : IngredientLineProblems(line))
            say(p);
    }
    if (StepCount(recipe.fields.value(QStringLiteral("cooking"))) == 0)
        say(QStringLiteral("no numbered steps"));
    return problems;
}

// One decimal place, so 1.0 / 3 prints as "33.3%" and 0.4 as "40.0%".
QString percent(double share)
{
    return QString::number(share * 100, 'f', 1) + QLatin1Char('%');
}

} // namespace

const QList<QPair<QString, QString>> &CategoryFields()
{
    // Built once on first call; each pair is the recipe field key and the stem of its list file,
    // so "style" is checked against Style.txt.
    static const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("style"), QStringLiteral("Style")}, {QStringLiteral("ctype"), QStringLiteral("Ctype")},
        {QStringLiteral("time"), QStringLiteral("Time")},   {QStringLiteral("taste"), QStringLiteral("Taste")},
        {QStringLiteral("stype"), QStringLiteral("Stype")}, {QStringLiteral("season"), QStringLiteral("Season")},
    };
    return fields;
}

int StepCount(const QString &cooking)
{
    // A step is a line that, after leading whitespace, starts with digits and then ".", "、" or a
    // full-width "．". For "1. 洗\n2、切\n然后3." this gives 2, because the third number is not at the
    // line start. Order and gaps are not checked, and "10." counts like "1.".
    static const QRegularExpression step(QStringLiteral("^\\s*\\d+[.、．]"));
    int steps = 0;
    for (const QString &line : cooking.split(QLatin1Char('\n')))
        steps += step.match(line).hasMatch() ? 1 : 0;
    return steps;
}

QStringList IngredientLineProblems(const QString &line)
{
    QStringList problems;
    // A blank line has nothing to check, which also covers the empty pieces left by splitting on
    // '\n'.
    if (line.trimmed().isEmpty())
        return problems;
    static const QRegularExpression digit(QStringLiteral("\\d"));
    for (const IngredientAmount &a : ParseIngredientLine(line)) {
        // An item with no amount and an empty word whose name still holds a digit means the number
        // was not read as an amount.
        if (!a.hasAmount() && a.word.isEmpty() && a.name.contains(digit))
            problems << QStringLiteral("no amount read from \"%1\"").arg(line);
    }
    // One word per spoon, so that the shopping list adds them up.
    for (const char16_t *other : {u"汤匙", u"茶匙", u"大勺", u"汤勺"}) {
        if (line.contains(QStringView(other)))
            problems << QStringLiteral("\"%1\": write spoons as 勺 or 小勺").arg(line);
    }
    return problems;
}

QStringList IngredientNameProblems(const QString &line)
{
    QStringList problems;
    // notes removes parenthesised text in full-width or ASCII brackets, including an unclosed
    // bracket that runs to the end of the line. separators splits on full-width and ASCII commas,
    // 、 and semicolons. label strips a prefix up to the first colon, as in "调料：盐 1勺".
    static const QRegularExpression notes(QStringLiteral("（[^）]*(?:）|$)|\\([^)]*(?:\\)|$)"));
    static const QRegularExpression separators(QStringLiteral("[，,、；;]"));
    static const QRegularExpression label(QStringLiteral("^[^：:]*[：:]"));
    // A line that yields nothing as a whole is reported once, and its parts are still examined
    // below.
    if (!line.trimmed().isEmpty() && ParseIngredientLine(line).isEmpty())
        problems << QStringLiteral("\"%1\" yields no ingredient").arg(line);
    for (QString part : QString(line).remove(notes).split(separators)) {
        part = part.remove(label).trimmed();
        const QList<IngredientAmount> read = ParseIngredientLine(part);
        // Empty parts and parts whose first item is water are skipped, since water needs no name.
        if (part.isEmpty() || (!read.isEmpty() && Amounts::isWater(read.first().name)))
            continue;
        if (read.isEmpty() || read.first().name.isEmpty()) {
            problems << QStringLiteral("\"%1\": \"%2\" yields no ingredient").arg(line, part);
            continue;
        }
        // A one-character name must be all the part holds besides its amount.
        const IngredientAmount &a = read.first();
        QString rest = part;
        // The amount is taken out of the part, by position and length when `at` is set and
        // otherwise by cutting the word's length from the end. If a part "盐 2克" yields name "盐"
        // with its amount at 2 and length 2, rest trims to "盐" and passes. Any other leftover text
        // around a one-character name is reported.
        if (a.at >= 0)
            rest.remove(a.at, a.length);
        else if (!a.word.isEmpty())
            rest.chop(a.word.size());
        if (a.name.size() == 1 && rest.trimmed() != a.name)
            problems << QStringLiteral("\"%1\": files \"%2\" under %3, a piece of a longer name").arg(line, part, a.name);
    }
    return problems;
}

QStringList IngredientNameProblems(const QList<RecipeSourceEntry> &recipes)
{
    QStringList problems;
    for (const RecipeSourceEntry &recipe : recipes) {
        // Only the "source" field is read; each problem is prefixed with the recipe name, and a
        // recipe without that field adds nothing.
        for (const QString &line : recipe.fields.value(QStringLiteral("source")).split(QLatin1Char('\n'))) {
            for (const QString &p : IngredientNameProblems(line))
                problems << QStringLiteral("%1: %2").arg(recipe.name, p);
        }
    }
    return problems;
}

QStringList CheckLibrary(const QList<RecipeSourceEntry> &recipes, const CategoryLists &lists,
                         const RecipeRules &rules)
{
    QStringList problems;
    const int count = int(recipes.size());
    if (count < rules.minRecipes)
        problems << QStringLiteral("the library has %1 recipes, at least %2 wanted").arg(count).arg(rules.minRecipes);

    QSet<QString> names;
    QMap<int, int> byStepCount;
    int withTip = 0;
    for (const RecipeSourceEntry &recipe : recipes) {
        // Each later copy of a name is reported, so a name used three times gives two problems;
        // the first use is never flagged.
        if (names.contains(recipe.name))
            problems << QStringLiteral("%1: the name is used twice").arg(recipe.name);
        names.insert(recipe.name);
        problems << recipeProblems(recipe, lists);
        // Recipes are counted by step count, with zero-step recipes under key 0. A tip counts only
        // if it is not blank.
        ++byStepCount[StepCount(recipe.fields.value(QStringLiteral("cooking")))];
        withTip += recipe.fields.value(QStringLiteral("tip")).trimmed().isEmpty() ? 0 : 1;
    }
    // Returns before the share checks so nothing is divided by zero; the "at least" problem was
    // already added above.
    if (count == 0)
        return problems;
    for (auto it = byStepCount.cbegin(); it != byStepCount.cend(); ++it) {
        const double share = double(it.value()) / count;
        // With 320 recipes of which 110 have 4 steps, the share is 0.34375, above the default 1/3,
        // giving "110 recipes (34.4%) have exactly 4 steps; at most 33.3% may share one step
        // count".
        if (share > rules.maxShareOfOneStepCount)
            problems << QStringLiteral("%1 recipes (%2) have exactly %3 steps; at most %4 may share one step count")
                            .arg(it.value()).arg(percent(share)).arg(it.key()).arg(percent(rules.maxShareOfOneStepCount));
    }
    // With 120 tips among 320 recipes the share is 0.375, below the default 0.4, so this adds a
    // problem.
    const double tipShare = double(withTip) / count;
    if (tipShare < rules.minTipShare)
        problems << QStringLiteral("%1 recipes (%2) have a tip, at least %3 wanted")
                        .arg(withTip).arg(percent(tipShare)).arg(percent(rules.minTipShare));
    return problems;
}

QStringList CheckPackage(const QString &file, const RecipeSourceFile &package, const CategoryLists &lists,
                         QSet<QString> *seen, const RecipeRules &rules)
{
    QStringList problems;
    const int count = int(package.recipes.size());
    // Both ends are allowed: with the defaults, 15 and 40 recipes pass, while 14 and 41 do not.
    if (count < rules.minPackageRecipes || count > rules.maxPackageRecipes)
        problems << QStringLiteral("%1: %2 recipes, %3 to %4 wanted")
                        .arg(file).arg(count).arg(rules.minPackageRecipes).arg(rules.maxPackageRecipes);
    if (package.header.value(QStringLiteral("title")).isEmpty())
        problems << QStringLiteral("%1: no title").arg(file);
    // The defaults fill the editor's boxes for a new recipe: from the same lists.
    for (const auto &[field, list] : CategoryFields()) {
        // The header key is "def" plus the field, such as "defstyle". An absent or empty default
        // passes. deffrom is not checked here because "from" is not among CategoryFields.
        const QString value = package.header.value(QStringLiteral("def") + field);
        if (!value.isEmpty() && !lists.value(field).contains(value))
            problems << QStringLiteral("%1: def%2 \"%3\" is not in %4.txt").arg(file, field, value, list);
    }
    for (const RecipeSourceEntry &recipe : package.recipes) {
        // The name is added after the check, so a name repeated within one package is reported as
        // well.
        if (seen->contains(recipe.name))
            problems << QStringLiteral("%1: %2 is already in the library or another package").arg(file, recipe.name);
        seen->insert(recipe.name);
        for (const QString &p : recipeProblems(recipe, lists))
            problems << file + QStringLiteral(": ") + p;
    }
    return problems;
}
