// mkpackage <source.txt> <out.cpk>
//
// Turns a package source (sampledata/README.md) into a package file. Any
// value that would not fit its field stops the build instead of being cut,
// so sample packages always read back exactly as written.

#include "gbktext.h"
#include "packdatafile.h"
#include "recipesource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// CR LF is folded to LF first, so text that already has CR LF endings is not doubled.
QString crlf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Collects every problem instead of stopping at the first, so one run lists all the values that do
// not fit; `file` prefixes each message.
struct Checker
{
    QString file;
    QStringList problems;

    // Two independent checks, so one value can give two problems. The width is compared with
    // Gbk::byteLength, not with the number of characters. A value that does not survive a GBK
    // encode and decode round trip is reported.
    void fits(const QString &where, const QString &value, qsizetype width)
    {
        const qsizetype bytes = Gbk::byteLength(value);
        if (bytes > width)
            problems.append(QStringLiteral("%1: %2: \"%3\" has %4 bytes, at most %5 fit")
                                .arg(file, where, value).arg(bytes).arg(width));
        if (Gbk::decode(Gbk::encode(value)) != value)
            problems.append(QStringLiteral("%1: %2: \"%3\" has characters GBK cannot hold")
                                .arg(file, where, value));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mkpackage <source.txt> <out.cpk>\n");
        // Exits with 2 for wrong usage and with 1 for every other failure.
        return 2;
    }
    const QString sourcePath = args[1];
    const QString outPath = args[2];

    QString error;
    const RecipeSourceFile source = RecipeSource::parseFile(sourcePath, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mkpackage: %s\n", qPrintable(error));
        return 1;
    }

    Checker check{sourcePath, {}};
    const QMap<QString, QString> &h = source.header;
    TPackageInfo info;
    // The default applies only when there is no version line. An empty "version:" line stores "",
    // which fails the check below.
    info.Version = h.value(QStringLiteral("version"), QStringLiteral("1.1"));
    info.Language = h.value(QStringLiteral("language"));
    info.Title = h.value(QStringLiteral("title"));
    info.Author = h.value(QStringLiteral("author"));
    // The intro gets CR LF endings before its 600-byte check, so its line breaks are measured as
    // they will be written.
    info.Intro = crlf(h.value(QStringLiteral("intro")));
    info.DefStyle = h.value(QStringLiteral("defstyle"));
    info.DefTime = h.value(QStringLiteral("deftime"));
    info.DefStype = h.value(QStringLiteral("defstype"));
    info.DefCtype = h.value(QStringLiteral("defctype"));
    info.DefSeason = h.value(QStringLiteral("defseason"));
    info.DefTaste = h.value(QStringLiteral("deftaste"));
    info.DefFrom = h.value(QStringLiteral("deffrom"));

    if (info.Version != QLatin1String("1.0") && info.Version != QLatin1String("1.1"))
        check.problems.append(QStringLiteral("%1: version must be 1.0 or 1.1, not \"%2\"")
                                  .arg(sourcePath, info.Version));
    // Only layout 1.1 has a 20-byte language field. In 1.0 any language value is a problem, since
    // it could not be written.
    if (info.Version == QLatin1String("1.1"))
        check.fits(QStringLiteral("language"), info.Language, 20);
    else if (!info.Language.isEmpty())
        check.problems.append(QStringLiteral("%1: layout 1.0 has no language field").arg(sourcePath));
    check.fits(QStringLiteral("title"), info.Title, 40);
    check.fits(QStringLiteral("author"), info.Author, 40);
    check.fits(QStringLiteral("intro"), info.Intro, 600);
    // Member pointers let the six 8-byte defaults share one loop; deffrom has a 40-byte width and
    // is checked on its own.
    const QString TPackageInfo::*defaults[] = {&TPackageInfo::DefStyle, &TPackageInfo::DefTime,
                                               &TPackageInfo::DefStype, &TPackageInfo::DefCtype,
                                               &TPackageInfo::DefSeason, &TPackageInfo::DefTaste};
    for (const auto member : defaults)
        check.fits(QStringLiteral("a default"), info.*member, 8); // goes into an 8-byte column
    check.fits(QStringLiteral("deffrom"), info.DefFrom, 40);

    RecipeTable table(RecipeTable::recipeFields());
    // The table is opened before any row is appended.
    table.open();
    for (const RecipeSourceEntry &recipe : source.recipes) {
        QStringList row;
        for (const FieldDef &f : table.fields()) {
            // The "name" column comes from the recipe heading. Other columns come from the
            // recipe's fields, and a missing field becomes empty.
            QString value = f.name == QLatin1String("name") ? recipe.name : recipe.fields.value(f.name);
            // Memo fields get CR LF endings and no width check; every other field is checked
            // against its column size, labelled "recipe/field".
            if (f.type == FieldType::Memo)
                value = crlf(value);
            else
                check.fits(recipe.name + QLatin1Char('/') + f.name, value, f.size);
            row.append(value);
        }
        // Rows are appended even after problems are found, because the file is only written if the
        // problem list stays empty.
        table.appendRow(row);
    }

    if (!check.problems.isEmpty()) {
        for (const QString &p : std::as_const(check.problems))
            std::fprintf(stderr, "mkpackage: %s\n", qPrintable(p));
        return 1;
    }

    // Creates the output folder if needed; a failure here shows up as a write failure below.
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    PackageError packError;
    if (!WritePackageFile(info, outPath, table, info.Version, &packError)) {
        std::fprintf(stderr, "mkpackage: %s: fault %d %s\n", qPrintable(outPath), int(packError.code),
                     qPrintable(packError.detail));
        return 1;
    }

    // Read it back: what ships must read exactly as written (a value with
    // trailing blanks, for one, would not).
    RecipeTable readTable;
    TPackageInfo readInfo;
    // Reads into fresh objects; on failure the written file is removed so no unverified package is
    // left behind.
    if (!ReadPackageFile(outPath, &readTable, &readInfo, &packError)) {
        std::fprintf(stderr, "mkpackage: %s does not read back: fault %d %s\n", qPrintable(outPath),
                     int(packError.code), qPrintable(packError.detail));
        QFile::remove(outPath);
        return 1;
    }
    // The comparison expects a 1.0 file, which was written without a language, to read back with
    // language "中文".
    TPackageInfo expected = info;
    if (info.Version == QLatin1String("1.0"))
        expected.Language = QStringLiteral("中文");
    // The written table is rewound to its first row before it is compared with the one read back.
    table.first();
    // Any difference from what was written removes the output and fails, so only packages that
    // read back exactly remain.
    if (readInfo != expected || readTable != table) {
        std::fprintf(stderr, "mkpackage: %s does not read back as written; check for trailing "
                             "blanks in %s\n",
                     qPrintable(outPath), qPrintable(sourcePath));
        QFile::remove(outPath);
        return 1;
    }
    return 0;
}
