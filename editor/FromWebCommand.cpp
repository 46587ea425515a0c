/*
 * Builds or extends a recipe package from saved web pages without a window. wanted() spots the
 * option in the raw argv, and exec() creates the QCoreApplication and passes Qt's argument list to
 * run(). run() parses the arguments. It then either reads the existing package (only with
 * --append) or starts a blank one with default categories, reads each page through WebRecipe with
 * the cleaner tables and category lists of the program folder, and appends one row per recipe
 * card. The package is written once at the end, and only if some page gave a recipe; per-page
 * results go to `out`, while notes, warnings and errors go to `err`.
 */
#include "FromWebCommand.h"

#include "ProgramDir.h"
#include "TextImport.h"
#include "WebRecipe.h"
#include "gbktext.h"
#include "packdata.h"
#include "packdatafile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstring>

namespace FromWebCommand {
namespace {

// Matched exactly, both in wanted() and in parse(), which skips it wherever it stands among the
// arguments.
constexpr const char *Option = "--from-web";

struct Arguments
{
    QStringList pages;
    QString output;
    bool append = false;
};

// Walks the arguments after the program name; any argument not starting with '-', or a lone "-",
// is a page. A repeated -o keeps the last name. Example: "prog a.html --from-web -o p.cpk b.html"
// gives pages a.html and b.html and output p.cpk. On failure `problem` holds one message; when
// both pages and output are missing, only the pages message is set.
bool parse(const QStringList &arguments, Arguments *args, QString *problem)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String(Option))
            continue;
        if (a == u"--append") {
            args->append = true;
        } else if (a == u"-o" || a == u"--output") {
            // "-o" as the last argument has no file name to take.
            if (i + 1 >= arguments.size()) {
                *problem = QStringLiteral("“%1”后面缺少菜谱包的文件名。").arg(a);
                return false;
            }
            // The pre-increment consumes the file name so it is not also read as a page.
            args->output = arguments.at(++i);
        } else if (a.startsWith(u'-') && a.size() > 1) {
            *problem = QStringLiteral("不认识的选项“%1”。").arg(a);
            return false;
        } else {
            args->pages << a;
        }
    }
    if (args->pages.isEmpty())
        *problem = QStringLiteral("没有给出要读取的网页文件。");
    else if (args->output.isEmpty())
        *problem = QStringLiteral("没有用 -o 给出要写入的菜谱包文件。");
    // Success is judged by whether a problem message was set, so `problem` must come in empty.
    return problem->isEmpty();
}

QString usage()
{
    return QStringLiteral("用法：recipebinder --from-web 网页.html… -o 菜谱包.cpk [--append]\n"
                          "从保存的网页中读出菜谱，做成菜谱包；加 --append 则添加到已有的菜谱包里。");
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The package's defaults for what a page does not say.
QStringList rowOf(const WebRecipe::Card &card, const TPackageInfo &defaults, const RecipeTable &table)
{
    // Only an empty value falls back; a value of blanks is kept as it is.
    const auto orDefault = [](const QString &value, const QString &fallback) {
        return value.isEmpty() ? fallback : value;
    };
    // Joined with CR LF, the stored line break. Example: tip "少放盐" and overflow "X" give
    // "少放盐\r\n放不下的内容：\r\nX"; the whole tip is trimmed when it is set below.
    QString tip = card.tip;
    // Without a clip area, what did not fit its field stays with the recipe.
    if (!card.overflow.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("放不下的内容：\r\n") + card.overflow;
    // The row has one empty string per table field; a field name the table lacks is skipped, and
    // fields not set here stay empty.
    QStringList row(table.fieldCount());
    const auto set = [&](const char *field, const QString &value) {
        const int index = table.fieldIndex(QString::fromLatin1(field));
        if (index >= 0)
            row[index] = value;
    };
    set("name", card.name);
    set("source", card.source);
    set("cooking", card.cooking);
    set("tip", tip.trimmed());
    set("time", orDefault(card.time, defaults.DefTime));
    set("ctype", orDefault(card.ctype, defaults.DefCtype));
    set("stype", orDefault(card.stype, defaults.DefStype));
    set("taste", orDefault(card.taste, defaults.DefTaste));
    set("season", orDefault(card.season, defaults.DefSeason));
    set("style", orDefault(card.style, defaults.DefStyle));
    // A default of blanks says no source: the field stays empty.
    set("from", orDefault(card.from, defaults.DefFrom.trimmed().isEmpty() ? QString() : defaults.DefFrom));
    return row;
}

// One line for each field of a recipe row holding characters a package
// cannot store: the writer turns them into '?', where the editor would
// have asked first.
QStringList gbkWarnings(const QStringList &row, const RecipeTable &table)
{
    // QList::value returns an empty string for the index -1 of a table without a name field.
    const QString name = row.value(table.fieldIndex(u"name"));
    QStringList lines;
    for (int f = 0; f < row.size(); ++f) {
        const QString missing = TextImport::charsWithoutGbkForm(row.at(f));
        if (missing.isEmpty())
            continue;
        const QString field = table.field(f).name;
        // The tip field gets its label here, the other fields from TRecipeDataSet::fieldLabel.
        const QString label = field.compare(QLatin1String("tip"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("提示")
                                  : TRecipeDataSet::fieldLabel(field);
        lines << QStringLiteral("注意：菜谱“%1”的“%2”里有菜谱包无法保存的字符“%3”，已替换为“?”。")
                     .arg(name, label, missing);
    }
    return lines;
}

} // namespace

// Brace initialisation fills WebRecipe::CategoryValues in member order, so the order of these
// lists must follow its declaration.
WebRecipe::CategoryValues categoryValues(const QString &programDir)
{
    const SelectionLists lists = SelectionLists::load(programDir);
    return {lists.style, lists.stype, lists.ctype, lists.taste, lists.season, lists.time};
}

// Runs before any Qt application object exists, so it compares the raw C strings; the option may
// stand anywhere after the program name.
bool wanted(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Option) == 0)
            return true;
    }
    return false;
}

int exec(int argc, char **argv)
{
    // QCoreApplication::arguments() needs this object to exist.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return run(QCoreApplication::arguments(), ProgramDir::current(), out, err);
}

int run(const QStringList &arguments, const QString &programDir, QTextStream &out, QTextStream &err)
{
    Arguments args;
    QString problem;
    if (!parse(arguments, &args, &problem)) {
        err << problem << '\n' << usage() << Qt::endl;
        return BadArguments;
    }

    RecipeTable table;
    TPackageInfo info;
    // Whether the output exists decides the three ways on: refusing without --append, reading it
    // to append, or starting a new package.
    const bool exists = QFileInfo::exists(args.output);
    if (exists && !args.append) {
        err << QStringLiteral("菜谱包“%1”已经存在，没有改动它。要把菜谱添加进去，请加上 --append；"
                              "要新建，请换一个文件名。")
                   .arg(shown(args.output))
            << Qt::endl;
        return NothingTaken;
    }
    if (exists) {
        PackageError error;
        // A package read without error but with no version is refused too, and the file is left
        // untouched.
        if (!ReadPackageFile(args.output, &table, &info, &error) || info.Version.isEmpty()) {
            err << QStringLiteral("无法读取菜谱包“%1”，它可能已损坏或不是菜谱包，没有改动它。").arg(shown(args.output))
                << Qt::endl;
            return NothingTaken;
        }
    } else {
        table = TPackageDataModule::blankPackage();
        table.open();
        // A package title holds 40 bytes.
        info.Title = Gbk::truncatedText(QFileInfo(args.output).completeBaseName(), 40);
        info.Author = QStringLiteral(" ");
        info.DefStyle = QStringLiteral("其它");
        info.DefTime = QStringLiteral("普通");
        info.DefStype = QStringLiteral("其它");
        info.DefCtype = QStringLiteral("其它");
        info.DefSeason = QStringLiteral("无关");
        info.DefTaste = QStringLiteral("其它");
        // A blank source default; rowOf turns it into an empty "from" field.
        info.DefFrom = QStringLiteral("  ");
    }

    // The tables start as the built-in ones; an unusable replacement file in the program folder
    // only adds a note to `err`, and the run goes on.
    HtmlTagCleaner::CleanerTables tables;
    for (const QString &note : tables.loadReplacementFiles(programDir))
        err << note << Qt::endl;
    const WebRecipe::CategoryValues categories = categoryValues(programDir);

    int taken = 0;
    // Pages are independent: one that cannot be read is reported on `out` and skipped.
    for (const QString &page : std::as_const(args.pages)) {
        WebRecipe::PageRecipes recipes;
        QString error;
        if (!WebRecipe::readPageFile(page, tables, categories, &recipes, &error)) {
            out << QStringLiteral("“%1”：无法读取（%2），跳过。").arg(shown(page), error) << Qt::endl;
            continue;
        }
        QString line;
        if (recipes.cards.isEmpty()) {
            line = QStringLiteral("“%1”：网页里没有找到菜谱数据，未导入。").arg(shown(page));
        } else {
            QStringList names;
            for (const WebRecipe::Card &card : std::as_const(recipes.cards)) {
                // The defaults come from `info`, so when appending they are the existing package's
                // own.
                const QStringList row = rowOf(card, info, table);
                for (const QString &warning : gbkWarnings(row, table))
                    err << warning << Qt::endl;
                // Rows build up in memory; nothing reaches the file until every page is done.
                table.appendRow(row);
                names << card.name;
            }
            taken += int(recipes.cards.size());
            line = QStringLiteral("“%1”：导入了%2个菜谱（%3）。").arg(shown(page)).arg(recipes.cards.size()).arg(names.join(QStringLiteral("、")));
        }
        if (!recipes.notes.isEmpty())
            line += QStringLiteral("注意：") + recipes.notes.join(QString());
        out << line << Qt::endl;
    }

    // With no recipe taken the output file is not written, so an appended package keeps its old
    // contents.
    if (taken == 0) {
        out << QStringLiteral("没有一个网页给出菜谱，没有写入菜谱包。") << Qt::endl;
        return NothingTaken;
    }
    // The version is set on every write; a Language already read from the package is kept.
    info.Version = QStringLiteral("1.1");
    if (info.Language.isEmpty())
        info.Language = QStringLiteral("中文1.1");
    PackageError error;
    if (!WritePackageFile(info, args.output, table, QStringLiteral("1.1"), &error)) {
        err << QStringLiteral("无法写入菜谱包“%1”：%2。请检查文件夹是否存在、是否可写。")
                   .arg(shown(args.output), error.detail)
            << Qt::endl;
        return NothingTaken;
    }
    // The total counts old and new rows: 3 recipes in the package and 2 taken give "添加了2个…共有5个".
    if (args.append && exists)
        out << QStringLiteral("添加了%1个菜谱，菜谱包里现在共有%2个菜谱，已写入“%3”。")
                   .arg(taken)
                   .arg(table.rowCount())
                   .arg(shown(args.output))
            << Qt::endl;
    else
        out << QStringLiteral("共%1个菜谱，已写入“%2”。").arg(taken).arg(shown(args.output)) << Qt::endl;
    return Done;
}

} // namespace FromWebCommand
