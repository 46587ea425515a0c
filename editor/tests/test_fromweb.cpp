// recipebinder --from-web: packages made from saved pages, and what the
// command says and answers for each kind of input.
#include "FromWebCommand.h"
#include "packdatafile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Folder of saved sample pages, built from the KS_SOURCE_DIR string macro; each page name is
// appended to it, so it keeps its trailing slash.
const QString Pages = QStringLiteral(KS_SOURCE_DIR "/editor/tests/webpages/");

// Result of one command run: the exit code, which stays -1 until a run sets it, and everything
// written to the output and error streams.
struct Outcome
{
    int exit = -1;
    QString out;
    QString err;
};

struct Command
{
    // Each Command has its own temporary folder, which is removed with it, so packages written by
    // one test never meet another's.
    QTemporaryDir dir;

    // Calls FromWebCommand::run in-process instead of starting the program. "recipebinder" is put
    // first as the program name so callers pass only the options, and the folder path is passed
    // with a trailing slash.
    Outcome run(QStringList args)
    {
        Outcome r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        args.prepend(QStringLiteral("recipebinder"));
        r.exit = FromWebCommand::run(args, dir.path() + u'/', out, err);
        return r;
    }
    // Builds a path inside the temporary folder; the file does not need to exist yet.
    QString file(const QString &name) const { return dir.filePath(name); }
};

// Reads a package back and lists the name column row by row. A failed read is an EXPECT, not an
// ASSERT, so the helper still returns whatever the table holds and the caller's check also fails.
QStringList namesIn(const QString &package)
{
    RecipeTable table;
    TPackageInfo info;
    EXPECT_TRUE(ReadPackageFile(package, &table, &info));
    QStringList names;
    for (int r = 0; r < table.rowCount(); ++r)
        names << table.value(r, table.fieldIndex(u"name"));
    return names;
}

} // namespace

// The first run takes two pages, one with a recipe and one without. It must print one line per
// page plus one last line, and write a single recipe.
TEST(FromWeb, MakesAndExtendsAPackageWithOneLinePerPage)
{
    Command c;
    const QString package = c.file(QStringLiteral("网页菜谱.cpk"));
    Outcome r = c.run({"--from-web", Pages + "graph.html", Pages + "plain.html", "-o", package});
    EXPECT_EQ(r.exit, FromWebCommand::Done) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("导入了1个菜谱（番茄炒蛋 & 葱花）"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("没有找到菜谱数据"))) << lines[1].toStdString();
    EXPECT_EQ(namesIn(package), QStringList{QStringLiteral("番茄炒蛋 & 葱花")});

    RecipeTable table;
    TPackageInfo info;
    ASSERT_TRUE(ReadPackageFile(package, &table, &info));
    EXPECT_EQ(info.Title, QStringLiteral("网页菜谱"));
    EXPECT_EQ(table.value(0, table.fieldIndex(u"time")), QStringLiteral("90分钟"));
    // What the page does not say takes the package's default.
    EXPECT_EQ(table.value(0, table.fieldIndex(u"season")), QStringLiteral("无关"));

    // Without --append an existing package is left alone.
    r = c.run({"--from-web", Pages + "microdata.html", "-o", package});
    // Same output path without --append: the run is refused with NothingTaken, the error names the
    // option, and the package still holds one row.
    EXPECT_EQ(r.exit, FromWebCommand::NothingTaken);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--append")));
    EXPECT_EQ(namesIn(package).size(), 1);

    // With --append, two pages add 3 recipes to the existing 1, which gives the 4 rows that the
    // summary line also reports.
    r = c.run({"--from-web", Pages + "microdata.html", Pages + "several.html", "-o", package, "--append"});
    EXPECT_EQ(r.exit, FromWebCommand::Done) << r.err.toStdString();
    EXPECT_EQ(namesIn(package).size(), 4);
    // The last line counts what was added and what the package now holds.
    EXPECT_TRUE(r.out.trimmed().split(u'\n').last().startsWith(QStringLiteral("添加了3个菜谱，菜谱包里现在共有4个菜谱")))
        << r.out.toStdString();
    // A page's problems are on its own line.
    EXPECT_TRUE(r.out.contains(QStringLiteral("注意："))) << r.out.toStdString();
}

// Each case runs in the same folder. NothingTaken covers runs whose options parse but that read or
// save nothing; BadArguments covers command lines without an output, without a page, or with an
// unknown option.
TEST(FromWeb, ExitCodes)
{
    Command c;
    QFile broken(c.file("broken.cpk"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a package");
    broken.close();
    const struct
    {
        const char *what;
        QStringList args;
        int exit;
    } cases[] = {
        {"no page gave a recipe", {"--from-web", Pages + "plain.html", "-o", c.file("a.cpk")}, FromWebCommand::NothingTaken},
        {"missing page", {"--from-web", c.file("none.html"), "-o", c.file("b.cpk")}, FromWebCommand::NothingTaken},
        {"damaged package to extend", {"--from-web", Pages + "graph.html", "-o", c.file("broken.cpk"), "--append"},
         FromWebCommand::NothingTaken},
        {"folder that does not exist", {"--from-web", Pages + "graph.html", "-o", c.file("no/such/c.cpk")},
         FromWebCommand::NothingTaken},
        {"no output", {"--from-web", Pages + "graph.html"}, FromWebCommand::BadArguments},
        {"no page", {"--from-web", "-o", c.file("d.cpk")}, FromWebCommand::BadArguments},
        {"unknown option", {"--from-web", "--frobnicate", Pages + "graph.html", "-o", c.file("e.cpk")},
         FromWebCommand::BadArguments},
    };
    for (const auto &k : cases) {
        const Outcome r = c.run(k.args);
        // On failure, prints the case label and both streams.
        EXPECT_EQ(r.exit, k.exit) << k.what << "\n" << r.out.toStdString() << r.err.toStdString();
    }
    // Nothing was written where nothing was taken.
    for (const char *name : {"a.cpk", "b.cpk", "d.cpk", "e.cpk"})
        EXPECT_FALSE(QFile::exists(c.file(QString::fromLatin1(name)))) << name;
    // Reads the damaged package again to show the failed append did not overwrite it.
    QFile again(c.file("broken.cpk"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not a package"));
}

// Starts the built program as a separate process with no display variables and KITCHENSHELF_HOME
// pointed at the temporary folder, so a run that needed a window would fail here.
TEST(FromWeb, TheProgramRunsItWithoutAWindow)
{
    Command c;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KITCHENSHELF_HOME"), c.dir.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KS_PROGRAM_DIR "/recipebinder"),
                  {"--from-web", Pages + "graph.html", "-o", c.file("p.cpk")});
    // Waits at most 60 seconds, so a hung program fails the test instead of blocking it.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(QStringLiteral("番茄炒蛋")));
    EXPECT_EQ(namesIn(c.file("p.cpk")).size(), 1);
}

// What a package cannot hold is said on the console, by recipe and field;
// a recipe without a source has an empty one, not the default's blanks.
TEST(FromWeb, SaysWhichCharactersArePackagedAsQuestionMarks)
{
    // The page is written inline as JSON-LD with an emoji in the name and another in the
    // instructions, and no source field.
    Command c;
    QFile page(c.file("emoji.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(R"(<script type="application/ld+json">{"@type":"Recipe","name":"番茄🍅炒蛋",
        "recipeIngredient":["番茄 2个","鸡蛋 3个"],"recipeInstructions":"炒熟即可😋"}</script>)");
    page.close();
    const Outcome r = c.run({"--from-web", page.fileName(), "-o", c.file("e.cpk")});
    ASSERT_EQ(r.exit, FromWebCommand::Done) << r.err.toStdString();
    // The error stream holds only these warnings: one line per affected field, each naming the
    // recipe and the field and quoting the character.
    const QStringList warnings = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(warnings.size(), 2) << r.err.toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("菜谱“番茄🍅炒蛋”的“菜名”"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("🍅")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("做法"))) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("😋")));

    RecipeTable table;
    TPackageInfo info;
    ASSERT_TRUE(ReadPackageFile(c.file("e.cpk"), &table, &info));
    // With no source on the page, the from field reads back as an empty string.
    EXPECT_EQ(table.value(0, table.fieldIndex(u"from")), QString());
}
