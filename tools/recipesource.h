#pragma once

#include <QList>
#include <QMap>
#include <QString>

// Reader of the team's plain-text recipe sources (sampledata/README.md),
// from which the build makes the sample library and packages.
struct RecipeSourceEntry
{
    QString name;
    QMap<QString, QString> fields; // lower-case ASCII keys
};

struct RecipeSourceFile
{
    QMap<QString, QString> header;
    QList<RecipeSourceEntry> recipes;
};

namespace RecipeSource {

RecipeSourceFile parse(const QString &text, QString *error);
RecipeSourceFile parseFile(const QString &path, QString *error);

} // namespace RecipeSource
