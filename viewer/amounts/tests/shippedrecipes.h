/*
 * Collects every shipped recipe's ingredient source by scanning the sample text files in name
 * order. A "=== " line opens a new recipe. A lowercase "key:" line turns source mode on only when
 * it is exactly "source:". Each non-blank source line is trimmed and appended with a newline.
 */
#pragma once

// The ingredient lists of every recipe shipped (sampledata/recipes and
// sampledata/packages), read from their text sources.

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QList>
#include <QString>

struct ShippedRecipe
{
    QString name;
    QString source;
};

inline QList<ShippedRecipe> shippedRecipes()
{
    QList<ShippedRecipe> recipes;
    for (const char *folder : {"recipes", "packages"}) {
        const QDir dir(QStringLiteral(KS_SOURCE_DIR "/sampledata/") + QLatin1String(folder));
        for (const QString &file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(file));
            // One unreadable file makes the whole result empty.
            if (!f.open(QIODevice::ReadOnly))
                return {};
            bool inSource = false;
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                if (line.startsWith(QStringLiteral("=== "))) {
                    recipes.append({line.mid(4).trimmed(), {}});
                    inSource = false;
                    continue;
                }
                if (line.contains(QRegularExpression(QStringLiteral("^[a-z]+:")))) {
                    inSource = line.trimmed() == QStringLiteral("source:");
                    continue;
                }
                // Source lines that come before the first recipe heading are ignored.
                if (inSource && !recipes.isEmpty() && !line.trimmed().isEmpty())
                    recipes.last().source += line.trimmed() + QLatin1Char('\n');
            }
        }
    }
    return recipes;
}
