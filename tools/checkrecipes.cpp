// checkrecipes <sampledata dir>: refuses sample recipes and packages that
// break the rules the shipped library keeps (see recipecheck.h).
#include "recipecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

namespace {

// Reads a file as UTF-8 and returns each non-blank line trimmed, in file order. If the file cannot
// be opened it sets *error to "path: reason" and returns an empty list; on success *error is left
// alone.
QStringList readList(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return {};
    }
    QStringList values;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            values << line.trimmed();
    }
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // Exits with 2 for wrong usage and with 1 for unreadable or unparsable input or any broken
    // rule.
    if (argc != 2) {
        err << "usage: checkrecipes <sampledata dir>\n";
        return 2;
    }
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    QString error;
    CategoryLists lists;
    // `error` is never cleared, but readList and parseFile only write it on failure and the
    // program stops at the first one, so a non-empty value always comes from the latest call.
    for (const auto &[field, list] : CategoryFields()) {
        // The list file is named by the second member of the pair, so "style" is read from
        // lists/Style.txt.
        lists.insert(field, readList(sources.filePath(QStringLiteral("lists/%1.txt").arg(list)), &error));
        if (!error.isEmpty()) {
            err << "checkrecipes: " << error << "\n";
            return 1;
        }
    }

    QList<RecipeSourceEntry> recipes;
    const QDir recipeDir(sources.filePath(QStringLiteral("recipes")));
    for (const QString &file : recipeDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const RecipeSourceFile parsed = RecipeSource::parseFile(recipeDir.filePath(file), &error);
        if (!error.isEmpty()) {
            err << "checkrecipes: " << error << "\n";
            return 1;
        }
        recipes << parsed.recipes;
    }
    const RecipeRules rules;
    QStringList problems = CheckLibrary(recipes, lists, rules);
    QStringList nameProblems = IngredientNameProblems(recipes);

    // The set starts with every library name, so CheckPackage reports a package recipe already in
    // the library. Packages are checked in name order, so a name shared by two packages is
    // reported against the later file.
    QSet<QString> seen;
    for (const RecipeSourceEntry &r : std::as_const(recipes))
        seen.insert(r.name);
    const QDir packageDir(sources.filePath(QStringLiteral("packages")));
    for (const QString &file : packageDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const RecipeSourceFile parsed = RecipeSource::parseFile(packageDir.filePath(file), &error);
        if (!error.isEmpty()) {
            err << "checkrecipes: " << error << "\n";
            return 1;
        }
        problems << CheckPackage(file, parsed, lists, &seen, rules);
        for (const QString &p : IngredientNameProblems(parsed.recipes))
            nameProblems << file + QStringLiteral(": ") + p;
    }
    // With the default rules this is false, so name problems are printed as warnings and do not
    // change the exit code.
    if (rules.namesStopTheBuild) {
        problems << nameProblems;
    } else {
        for (const QString &p : std::as_const(nameProblems))
            err << "checkrecipes: warning: " << p << "\n";
    }

    for (const QString &p : std::as_const(problems))
        err << "checkrecipes: " << p << "\n";
    // The success line goes to stdout only when no rule is broken; otherwise the exit code is 1.
    if (problems.isEmpty())
        QTextStream(stdout) << "checkrecipes: " << recipes.size() << " recipes keep the rules\n";
    return problems.isEmpty() ? 0 : 1;
}
