// Writes the editor's blank package template, the eleven recipe columns
// without rows in data-packet form: mkblankpackage <out>
#include "datapacket.h"
#include "recipetable.h"
#include "savefile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mkblankpackage <out>\n");
        return 1;
    }
    RecipeTable blank(RecipeTable::recipeFields());
    blank.open();
    QByteArray bytes;
    PackageError error;
    if (!DataPacket::save(blank, &bytes, &error)) {
        std::fprintf(stderr, "mkblankpackage: %s\n", qPrintable(error.detail));
        return 1;
    }
    QString reason;
    if (!SaveWholeFile(args[1], bytes, &reason)) {
        std::fprintf(stderr, "mkblankpackage: %s: %s\n", qPrintable(args[1]), qPrintable(reason));
        return 1;
    }
    return 0;
}
