// Builds the sample recipe library data/cookbook.mdb from the team's text
// sources: mklibrary <sampledata dir> <output .mdb>
#include "DataAccess.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "recipesource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints to stderr and returns 1, so main can end with `return fail(...)`.
int fail(const QString &message)
{
    std::fprintf(stderr, "mklibrary: %s\n", qPrintable(message));
    return 1;
}

// Like a plain list reader, but lines starting with '#' after trimming are left out. A failed open
// sets *error and returns an empty list.
QStringList readLines(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return {};
    }
    QStringList lines;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('#')))
            lines << t;
    }
    return lines;
}

// Recipe texts are stored with CR LF line ends, as a text file has them.
QByteArray scrambled(const QString &text)
{
    // CR LF is first folded to LF so existing CR LF endings do not become CR CR LF. For example
    // "a\r\nb\nc" becomes "a\r\nb\r\nc" before it is GBK-encoded and scrambled.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return StringCryp::ScrambleText(Gbk::encode(t));
}

// The library has no column for a recipe's tip, so it follows the steps as
// a paragraph of its own, named as the editor's card names the field.
QString cookingWithTip(const RecipeSourceEntry &entry)
{
    // A missing field reads as empty. With cooking "1. 炒" and tip " 少油 " the result is "1.
    // 炒\n提示：少油"; an empty tip leaves the cooking text unchanged.
    QString cooking = entry.fields.value(QStringLiteral("cooking"));
    const QString tip = entry.fields.value(QStringLiteral("tip")).trimmed();
    if (!tip.isEmpty())
        cooking += QStringLiteral("\n提示：") + tip;
    return cooking;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: mklibrary <sampledata dir> <output .mdb>"));
    const QDir sources(args[1]);
    const QString out = args[2];

    // The old output is removed so CreateLibrary starts from nothing. A failed removal, for
    // example when there is no file yet, is ignored.
    QFile::remove(out);
    QString error;
    if (!TMainDataModule::CreateLibrary(out, &error))
        return fail(error);

    // The store opens data/cookbook.mdb below a program folder.
    const QString appDir = QFileInfo(out).absoluteDir().absoluteFilePath(QStringLiteral(".."));
    // The store gets the folder above the output's folder, so for "x/data/cookbook.mdb" it is
    // given "x/data/..", that is x.
    TMainDataModule store(appDir);
    // Both paths are compared after resolving ".." and links. An output not named cookbook.mdb
    // inside a folder named data resolves elsewhere, and the build stops before anything is
    // written to it.
    if (QFileInfo(store.databasePath()).canonicalFilePath() != QFileInfo(out).canonicalFilePath())
        return fail(QStringLiteral("the output must be <folder>/data/cookbook.mdb"));
    if (!store.OpenMDBExecute(&error))
        return fail(error);
    // Every append until commitChanges belongs to one batch. Each failure returns through fail
    // before commitChanges is reached.
    store.beginChanges();

    int recipes = 0;
    const QDir recipeDir(sources.filePath(QStringLiteral("recipes")));
    for (const QString &file : recipeDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const RecipeSourceFile parsed = RecipeSource::parseFile(recipeDir.filePath(file), &error);
        if (!error.isEmpty())
            return fail(error);
        for (const RecipeSourceEntry &entry : parsed.recipes) {
            CookbookRow row;
            row.name = entry.name;
            // Only the ingredient and cooking texts are stored scrambled; the category fields go
            // in as plain text. A missing field becomes an empty string.
            row.source = scrambled(entry.fields.value(QStringLiteral("source")));
            row.cooking = scrambled(cookingWithTip(entry));
            row.style = entry.fields.value(QStringLiteral("style"));
            row.ctype = entry.fields.value(QStringLiteral("ctype"));
            row.time = entry.fields.value(QStringLiteral("time"));
            row.taste = entry.fields.value(QStringLiteral("taste"));
            row.stype = entry.fields.value(QStringLiteral("stype"));
            row.season = entry.fields.value(QStringLiteral("season"));
            if (!store.appendRecipe(row, &error))
                return fail(QStringLiteral("%1 / %2: %3").arg(file, entry.name, error));
            ++recipes;
        }
    }

    const QStringList ingredients = readLines(sources.filePath(QStringLiteral("ingredients.txt")), &error);
    if (!error.isEmpty())
        return fail(error);
    for (const QString &name : ingredients) {
        if (!store.appendSourceName(name, &error))
            return fail(QStringLiteral("ingredient %1: %2").arg(name, error));
    }

    const QStringList styles = readLines(sources.filePath(QStringLiteral("styles.txt")), &error);
    if (!error.isEmpty())
        return fail(error);
    for (const QString &line : styles) {
        // Each line holds tab-separated columns. The third column is optional, and cols.value(2)
        // gives an empty string when it is absent. A line with fewer than two columns stops the
        // build.
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 2)
            return fail(QStringLiteral("styles.txt: bad line %1").arg(line));
        if (!store.appendStyle({cols[0], cols[1], cols.value(2)}, &error))
            return fail(QStringLiteral("style %1: %2").arg(cols[0], error));
    }

    if (!store.commitChanges(&error))
        return fail(error);
    // Any failed append would have returned earlier, so the counts of lines read are also the
    // counts of rows written.
    std::printf("mklibrary: %d recipes, %lld ingredients, %lld styles\n", recipes,
                static_cast<long long>(ingredients.size()), static_cast<long long>(styles.size()));
    return 0;
}
