/*
 * Parses the plain-text recipe source into a header map and a list of named recipes, each with its
 * own field map. A line "=== name" starts a recipe; until the first one, fields go to the header.
 * A "key: value" line with a known line key sets one value, and a known block key with no value
 * starts a block that collects the following lines until the next field or heading. Any error
 * stops parsing and returns an empty result with the line number in *error; parseFile reads the
 * file as UTF-8 and puts the path in front of the message.
 */
#include "recipesource.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// Keys taken from a single line. Any other lowercase key is not a field, so its line is treated as
// plain text.
const QSet<QString> kLineKeys = {
    "style", "ctype", "time", "taste", "stype", "season", "from",
    "title", "author", "version", "language",
    "defstyle", "deftime", "defstype", "defctype", "defseason", "deftaste", "deffrom",
};
const QSet<QString> kBlockKeys = {"source", "cooking", "tip", "intro"};

// Drops blank lines at the start and end only; blank lines and indentation inside the block are
// kept.
QString trimBlock(QStringList lines)
{
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.join('\n');
}

} // namespace

namespace RecipeSource {

RecipeSourceFile parse(const QString &text, QString *error)
{
    static const QRegularExpression fieldLine(QStringLiteral("^([a-z]+):\\s*(.*)$"));
    RecipeSourceFile file;
    // target points either at the header or at the fields of the last recipe, and it is reset
    // right after each append because appending may move the stored entries.
    QMap<QString, QString> *target = &file.header;
    QString blockKey;
    QStringList block;

    // Stores a pending block under its key, replacing any earlier value with that key. It must run
    // before target changes, or the block would land in the next recipe.
    auto closeBlock = [&] {
        if (!blockKey.isEmpty())
            target->insert(blockKey, trimBlock(block));
        blockKey.clear();
        block.clear();
    };

    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A trailing CR is stripped so CR LF files parse the same as LF files.
        if (line.endsWith('\r'))
            line.chop(1);
        // '#' marks a comment only outside a block; inside a block the line is kept as text.
        if (blockKey.isEmpty() && line.startsWith('#'))
            continue;
        // A space after the three equals signs is required; "===name" is not a heading.
        if (line.startsWith(QLatin1String("=== "))) {
            closeBlock();
            RecipeSourceEntry entry;
            entry.name = line.mid(4).trimmed();
            if (entry.name.isEmpty()) {
                if (error)
                    *error = QStringLiteral("line %1: recipe without a name").arg(i + 1);
                return {};
            }
            file.recipes.append(entry);
            target = &file.recipes.last().fields;
            continue;
        }
        const auto m = fieldLine.match(line);
        if (m.hasMatch()) {
            const QString key = m.captured(1);
            const QString value = m.captured(2).trimmed();
            // A block key only opens a block when nothing follows the colon. "tip: 少油" is neither
            // a block start nor a line key, so it becomes block text inside a block and an error
            // outside one.
            if (kBlockKeys.contains(key) && value.isEmpty()) {
                closeBlock();
                blockKey = key;
                continue;
            }
            if (kLineKeys.contains(key)) {
                closeBlock();
                target->insert(key, value);
                continue;
            }
        }
        // Inside a block every line is kept, blank or not; trimBlock removes blank lines at the
        // ends later.
        if (!blockKey.isEmpty()) {
            block.append(line);
        } else if (!line.trimmed().isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: text outside a field: %2").arg(i + 1).arg(line);
            return {};
        }
    }
    // Stores the block that is still open when the text ends.
    closeBlock();
    return file;
}

RecipeSourceFile parseFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return {};
    }
    QString parseError;
    RecipeSourceFile result = parse(QString::fromUtf8(f.readAll()), &parseError);
    // A local string catches the parse error, so *error is written only on failure, and then the
    // result is empty.
    if (!parseError.isEmpty() && error)
        *error = QStringLiteral("%1: %2").arg(path, parseError);
    return result;
}

} // namespace RecipeSource
