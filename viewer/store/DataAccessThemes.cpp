// Themes: named recipe lists kept in the themes table. A theme names its
// recipes, not their rows, so it survives the removal and re-import of a
// package.
#include "DataAccess.h"
#include "StoreQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QChar kBar = QLatin1Char('|');

using StoreQuery::run;

} // namespace

namespace ThemeList {

QStringList split(const QString &list)
{
    QStringList entries = list.split(kBar);
    entries.removeLast(); // what follows the last bar, often nothing
    return entries;
}

QString join(const QStringList &names)
{
    QString list;
    for (const QString &name : names)
        list += name + kBar;
    return list;
}

} // namespace ThemeList

QList<ThemeRow> TMainDataModule::themes() const
{
    const auto held = deadline();
    QList<ThemeRow> rows;
    if (!m_open[ThemeTable])
        return rows;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, name, themelist FROM themes ORDER BY id")))
        return rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}

std::optional<ThemeRow> TMainDataModule::theme(RowLocator locator) const
{
    const auto held = deadline();
    if (!m_open[ThemeTable])
        return std::nullopt;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, name, themelist FROM themes WHERE id = ?"));
    q.addBindValue(locator);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return ThemeRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

std::optional<RowLocator> TMainDataModule::insertTheme(QSqlDatabase &database, const QString &name,
                                                       const QString &themelist, QString *error)
{
    QSqlQuery q(database);
    q.prepare(QStringLiteral("INSERT INTO themes (name, themelist) VALUES (?, ?) RETURNING id"));
    q.addBindValue(name);
    q.addBindValue(themelist);
    if (!run(q, error))
        return std::nullopt;
    return StoreQuery::insertedId(q);
}

std::optional<RowLocator> TMainDataModule::appendTheme(const QString &name, const QString &themelist,
                                                       QString *error)
{
    const auto held = deadline();
    QSqlDatabase database = db();
    const std::optional<RowLocator> row = insertTheme(database, name, themelist, error);
    if (row)
        announce(ThemesChanged);
    return row;
}

bool TMainDataModule::deleteTheme(RowLocator locator, QString *error)
{
    const auto held = deadline();
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM themes WHERE id = ?"));
    q.addBindValue(locator);
    if (!run(q, error))
        return false;
    announce(ThemesChanged);
    return true;
}

bool TMainDataModule::SaveTheme(const ShownTheme &shown, QString *error)
{
    const auto held = deadline();
    QSqlQuery q(db());
    // A theme written back unchanged (as on every change of selection)
    // is no change for the other clients to hear of.
    const QString list = ThemeList::join(shown.names);
    q.prepare(QStringLiteral("UPDATE themes SET name = ?, themelist = ? WHERE id = ? AND NOT (%1 AND %2)")
                  .arg(StoreEngine::sameAs(db(), QStringLiteral("name")),
                       StoreEngine::sameAs(db(), QStringLiteral("themelist"))));
    q.addBindValue(shown.title);
    q.addBindValue(list);
    q.addBindValue(shown.locator);
    q.addBindValue(shown.title);
    q.addBindValue(list);
    if (!run(q, error))
        return false;
    if (q.numRowsAffected() > 0)
        announce(ThemesChanged);
    return true;
}

bool TMainDataModule::SaveCurThemeExecute(QString *error)
{
    const auto held = deadline();
    if (!shownTheme)
        return true;
    const std::optional<ShownTheme> shown = shownTheme();
    // A theme that is just being created has no row yet.
    if (!shown || shown->locator == NoLocator)
        return true;
    return SaveTheme(*shown, error);
}

bool TMainDataModule::AddToTheme(const QString &recipeName, const QString &themeTitle, QString *error)
{
    const auto held = deadline();
    // The theme may be the one on show under another node; what the window
    // shows must be in the table before the table is read.
    if (!SaveCurThemeExecute(error))
        return false;

    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT id, themelist FROM themes WHERE name = ? ORDER BY id LIMIT 1"));
    q.addBindValue(themeTitle);
    if (!run(q, error) || !q.next())
        return false;
    const RowLocator row = q.value(0).toLongLong();
    const QString list = q.value(1).toString();
    // Whole entries only: 烧鱼 is not listed because 红烧鱼 is.
    if (ThemeList::split(list).contains(recipeName))
        return false;

    // An unterminated tail is no entry (it is never shown); appending to it
    // would glue the new name onto it.
    const QString kept = list.left(list.lastIndexOf(kBar) + 1);
    QSqlQuery update(db());
    update.prepare(QStringLiteral("UPDATE themes SET themelist = ? WHERE id = ?"));
    update.addBindValue(kept + recipeName + kBar);
    update.addBindValue(row);
    if (!run(update, error))
        return false;
    announce(ThemesChanged);
    return true;
}

std::optional<RowLocator> TMainDataModule::appendPackageTheme(const QString &title, const QString &names,
                                                              QString *error)
{
    if (!SaveCurThemeExecute(error))
        return std::nullopt;
    return appendTheme(title, names, error);
}

bool TMainDataModule::AddPackageToThemeExecute(QString *error)
{
    const std::optional<RowLocator> row = appendPackageTheme(CurPackageInfo.Title, ImportedNames, error);
    if (!row)
        return false;
    emit themeAppended(CurPackageInfo.Title, *row);
    return true;
}

QHash<QString, RowLocator> TMainDataModule::firstRecipesNamed(const QStringList &names) const
{
    const auto held = deadline();
    QHash<QString, RowLocator> found;
    if (!m_open[MainTable] || names.isEmpty())
        return found;
    // One pass over the recipes however long the list: a package's theme
    // may name thousands of them.
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT name, min(id) FROM Cookbook "
                             "WHERE name IN (%1) GROUP BY name").arg(StoreEngine::jsonTexts(db())));
    q.addBindValue(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
    if (!q.exec())
        return found;
    while (q.next())
        found.insert(q.value(0).toString(), q.value(1).toLongLong());
    return found;
}
