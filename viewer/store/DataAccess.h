#pragma once

#include "CookbookRow.h"
#include "PlanDish.h"
#include "RecipeRanges.h"
#include "ServerDeadline.h"
#include "recipetable.h"
#include "tpackageinfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace LongWork {
class Control;
}
class LiveReader;

// One recipe of the index: its locator and the texts its path is made of.
struct IndexRow
{
    RowLocator locator = NoLocator;
    QString first;  // value of the first grouping field
    QString second; // value of the second grouping field
    QString name;
};

// One pair of grouping values as the table holds them (a null value is
// kept apart from an empty one), with the first row that holds the pair.
struct IndexKey
{
    QVariant first;
    QVariant second;
    RowLocator firstRow = NoLocator;
};

// A page style of the style table.
struct StyleRow
{
    QString title;
    QString cssfile;
    QString backcolor;
};

// ---- themes (DataAccessThemes.cpp) ---------------------------------------

// A row of the themes table.
struct ThemeRow
{
    RowLocator locator = NoLocator;
    QString name;
    QString themelist;
};

// The theme selected in the main window, as the window shows it: the row
// it came from, the title on its node and the recipe names listed under it.
struct ShownTheme
{
    RowLocator locator = NoLocator;
    QString title;
    QStringList names;
};

// A theme's recipe list is stored as the names in order, each followed by
// "|". Text after the last "|" is no entry.
namespace ThemeList {
QStringList split(const QString &list);
QString join(const QStringList &names);
} // namespace ThemeList

// ---- imported packages (DataAccessPackages.cpp) --------------------------

// A row of the packageinfo table: one imported package file.
struct PackageInfoRow
{
    RowLocator locator = NoLocator;
    QString title;
    QString intro;
    QString filename;
    QDateTime inputtime;
    QString arthor;
};
// ---- end of themes and imported packages ---------------------------------

// The viewer's recipe store: the database file data/cookbook.mdb (SQLite)
// with its tables, and the current recipe row. All SQL of the viewer lives
// in this unit, with bound parameters only.
class TMainDataModule : public QObject
{
    Q_OBJECT

public:
    // The tables the store knows, in the order they are opened.
    enum Table { MainTable, PackagesInfoTable, SourceListTable, ThemeTable, StyleTable, CalenTable, TableCount };

    // Schema version this build writes; SchemaSteps.cpp holds one step for
    // each version after the first, and older files take them at open.
    static constexpr int SchemaVersion = 9;

    explicit TMainDataModule(const QString &appDir, QObject *parent = nullptr);
    ~TMainDataModule() override;

    // Shown for the one message the store gives itself ("找不到数据库。").
    std::function<void(const QString &)> showMessage;

    QString databasePath() const;

    // The library on a PostgreSQL server: a libpq connection string or the
    // name of a libpq service; empty (the default) for the local file.
    // Takes effect at the next OpenMDBExecute().
    void setServer(const QString &server) { m_server = server.trimmed(); }
    QString server() const { return m_server; }
    bool isServerLibrary() const { return !m_server.isEmpty(); }
    // The library as the user knows it, for messages: the file's path or
    // the server setting (without any secret).
    QString libraryName() const;
    // A server setting as messages show it: no secret, and cut short (a
    // setting may list a thousand hosts).
    static QString shownServer(const QString &server);
    // Connects to a server library without changing anything there; a
    // Chinese sentence in `report` either way: how many recipes it holds
    // and whether the role may change it, or why it cannot be reached.
    static bool TestServerConnection(const QString &server, QString *report);

    // How many reads of the server library failed so far: its connection
    // was lost, or the server did not answer within the read deadline
    // (ServerDeadline.h). A failed read answers as if the library held
    // nothing, which a window must never show as an empty library or a
    // search without results: it compares the count before and after the
    // read. Each burst of failures is also told once by connectionLost().
    // Always 0 for the local file.
    quint64 readFailures() const;
    static QString connectionLostText();

    // False while the library refuses changes: a server role that may
    // only read it.
    bool isWritable() const { return m_writable; }

    // Opens the database file and every known table it holds. A missing
    // file, or one without any known table (an empty file), is reported
    // through showMessage and leaves every table closed
    // (true: the program goes on). An engine error returns false with its
    // text in `error`.
    bool OpenMDBExecute(QString *error = nullptr);

    // Start-up: opens the database, lets the main window fill its lists
    // from it, then marks the store ready. An engine error while opening
    // comes back in `error`; the window is filled all the same.
    bool DataModuleCreate(const std::function<void()> &fillWindow, QString *error = nullptr);

    bool isOpen(Table table) const { return m_open[table]; }
    // The sentence for a library file that is empty or lost its tables.
    static QString damagedLibraryMessage(const QString &path);
    // The engine's check of the whole file (PRAGMA quick_check); false with
    // the first problem found in `error`.
    bool CheckLibraryExecute(QString *error = nullptr) const;
    int schemaVersion() const;

    // Set by the start-up sequence once the window's lists are filled.
    bool StoreReady = false;

    // --- recipes -------------------------------------------------------
    int recipeCount() const;

    // The first `limit` recipes in table order with the values of the two
    // grouping fields (style, ctype, time, taste, stype, season).
    QList<IndexRow> indexRows(const QString &firstField, const QString &secondField, int limit) const;

    // Every pair of values of the two grouping fields, in the order of
    // their first rows. Costs the same on a library of any size: each pair
    // is found through the grouping's index (DataAccessIndex.cpp).
    QList<IndexKey> indexKeys(const QString &firstField, const QString &secondField) const;
    // The recipes holding one pair, in table order (name and locator only).
    QList<IndexRow> indexKeyRows(const QString &firstField, const QString &secondField, const IndexKey &key) const;
    // Whether any recipe still holds the pair (one index probe).
    bool indexKeyHasRows(const QString &firstField, const QString &secondField, const IndexKey &key) const;

    // Reads one row; nothing when the locator's row no longer exists.
    std::optional<CookbookRow> recipe(RowLocator locator) const;
    // The locators of every recipe there is, to check what windows still
    // show against the table after packages come and go.
    QSet<RowLocator> recipeLocators() const;

    // The current recipe row: the one on the page, which the output
    // commands act on. Moving to a removed row fails and leaves it as is.
    bool moveTo(RowLocator locator);
    // Moves to a recipe drawn at random, each existing one equally likely,
    // without reading the table through; false when the table is empty.
    bool moveToRandom(QRandomGenerator &random);
    RowLocator currentLocator() const { return m_current.locator; }
    const CookbookRow &currentRecipe() const { return m_current; }

    // Appends a recipe (texts already scrambled); its locator on success.
    std::optional<RowLocator> appendRecipe(const CookbookRow &row, QString *error = nullptr);
    bool deleteRecipe(RowLocator locator, QString *error = nullptr);

    // --- reference lists ---------------------------------------------------
    bool appendSourceName(const QString &name, QString *error = nullptr);
    bool appendStyle(const StyleRow &style, QString *error = nullptr);
    QList<StyleRow> styles() const;

    // --- file creation -------------------------------------------------
    // Creates an empty library with every table, for the build's sample
    // library and for tests. The viewer itself never creates its file.
    static bool CreateLibrary(const QString &path, QString *error = nullptr);

    // Runs several changes as one: all of them or none.
    bool beginChanges();
    bool commitChanges(QString *error = nullptr);
    void rollbackChanges();

    // ---- themes (DataAccessThemes.cpp) -----------------------------------
    // The store writes back the theme on show but does not know the
    // window: the window answers with what it shows, or nothing when no
    // theme is selected.
    std::function<std::optional<ShownTheme>()> shownTheme;

    QList<ThemeRow> themes() const; // in table order
    std::optional<ThemeRow> theme(RowLocator locator) const;
    std::optional<RowLocator> appendTheme(const QString &name, const QString &themelist = {},
                                          QString *error = nullptr);
    bool deleteTheme(RowLocator locator, QString *error = nullptr);

    // Writes a theme's title and list into its row.
    bool SaveTheme(const ShownTheme &theme, QString *error = nullptr);
    // Writes back the theme on show; nothing when none is selected.
    bool SaveCurThemeExecute(QString *error = nullptr);
    // Adds a recipe name to the first theme titled `themeTitle` unless it
    // lists it already; true when it was added. Engine errors answer false
    // with `error` set.
    bool AddToTheme(const QString &recipeName, const QString &themeTitle, QString *error = nullptr);
    // Stores the theme of the last import (CurPackageInfo.Title,
    // ImportedNames) and announces it with themeAppended.
    bool AddPackageToThemeExecute(QString *error = nullptr);

    // The first recipe row (in table order) of each given name that has
    // one; names without a row are absent.
    QHash<QString, RowLocator> firstRecipesNamed(const QStringList &names) const;

    // ---- imported packages (DataAccessPackages.cpp) ----------------------
    // The package file chosen in the package manager, as read from disk.
    RecipeTable PackageDataSet;
    QString CurPackagePath;
    TPackageInfo CurPackageInfo;
    // Names of the recipes of the last import, each followed by "|".
    QString ImportedNames;

    // Column title of a package or recipe field ("name" -> "菜名").
    static QString packageFieldLabel(const QString &field);

    // Long work on the library (importing or removing a package) tells
    // this how far it got (`total` 0 while it cannot tell) and asks whether
    // to go on; an answer of false cancels it, and nothing of it stays. On
    // a server library the work runs on a connection of its own and this
    // is asked every few tens of milliseconds meanwhile, so that the
    // window stays alive however slow the network; a cancel stops even a
    // statement in flight.
    std::function<bool(qint64 done, qint64 total)> progress;
    // Whether the last import or removal ended because it was cancelled
    // (its `error` then says that nothing changed).
    bool lastWorkCancelled() const { return m_lastCancelled; }

    // Imports PackageDataSet as the package at CurPackagePath: its recipes
    // (texts scrambled), its packageinfo row and its theme, all or nothing.
    // Does nothing when no package is loaded; refused, with a sentence
    // naming the library file, when there is no recipe table or the file
    // fails its integrity check.
    // On failure nothing of the import stays and `error` says which recipe
    // and which value was refused.
    bool AppendCurPackageExecute(QString *error = nullptr);
    // Records CurPackagePath / CurPackageInfo in packageinfo.
    bool AddPackageInfoExecute(QString *error = nullptr);
    // Whether a package file of the same file name (folder ignored) was
    // imported, or, when `path` is the package loaded (CurPackagePath),
    // a package of the same content under any name (PackageIdentity.h);
    // its packageinfo row in `row`.
    bool SearchPackageInfo(const QString &path, RowLocator *row = nullptr) const;
    QList<PackageInfoRow> packageInfos() const; // in table order
    std::optional<PackageInfoRow> packageInfo(RowLocator locator) const;
    // Removes an imported package: its packageinfo row and every recipe
    // imported from its file. Its theme stays.
    bool DeletePackageExecute(RowLocator packageRow, QString *error = nullptr);
    // Deletes every recipe whose package is exactly `fileName`.
    bool DeletePackageByName(const QString &fileName, QString *error = nullptr);

    // ---- changes made elsewhere (DataAccessLive.cpp) ---------------------
    // What another client changed in a shared library. Recipes added or
    // removed with their ids come as recipesAddedElsewhere() and
    // recipesRemovedElsewhere(); any other change as changedElsewhere().
    enum Change { RecipesChanged = 1, ThemesChanged = 2, RecipesAdded = 4, RecipesRemoved = 8,
                  PlanChanged = 16 };
    // Every kind changedElsewhere() may carry.
    static int everyChange();

    // Tells the other clients of a server library what this one changed;
    // inside a transaction they hear it when it commits, never before.
    // Nothing for the local file.
    void announce(int changes);
    // The same for one kind of change with what it touched: the package of
    // the recipes, their ids.
    void announceChange(int change, const QString &package, const QList<RowLocator> &ids);

    // ---- the week's plan (DataAccessPlan.cpp) -----------------------------
    // Whether the library keeps a plan (the DateMenu table has its columns).
    bool hasPlan() const { return m_hasPlan; }
    // The dishes planned from `from` to `to`, both included, by day, meal
    // and place. A dish whose recipe is gone is never listed.
    QList<PlanDish> planDishes(QDate from, QDate to) const;
    // Appends a dish to a meal of a day; its plan row. Refused (with a
    // sentence in `error`) for a recipe that no longer exists, a meal out
    // of range or a factor outside PlanDish's limits.
    std::optional<qint64> addPlanDish(QDate date, int meal, RowLocator recipe, double factor,
                                      const QString &note = {}, QString *error = nullptr);
    // Moves a dish to a meal of a day, at `position` there (the end when
    // negative or past it).
    bool movePlanDish(qint64 id, QDate date, int meal, int position = -1, QString *error = nullptr);
    // A copy of a dish (recipe, factor, note) at the end of another meal.
    std::optional<qint64> copyPlanDish(qint64 id, QDate date, int meal, QString *error = nullptr);
    bool removePlanDish(qint64 id, QString *error = nullptr);
    bool setPlanFactor(qint64 id, double factor, QString *error = nullptr);
    // A digest of the days from `from` to `to` and what is planned on
    // them: any change of the plan there gives another key.
    QString planKey(QDate from, QDate to) const;

    // The ticked items of a shopping list made for the plan of `planKey`,
    // shared by every window (and phone) on the library.
    QSet<QString> shoppingTicks(const QString &planKey) const;
    // Ticks or unticks an item; false when refused (a key or item too long,
    // too many ticks for one list, a library that may only be read).
    bool setShoppingTick(const QString &planKey, const QString &item, bool ticked, QString *error = nullptr);
    static constexpr int MaxTickItemLength = 200;
    static constexpr int MaxTicksPerList = 2000;

signals:
    // Removing a package took `count` planned dishes with it.
    void planDishesRemoved(int count);
    // An item of the list of `planKey` was ticked or unticked through this
    // store (a window or a phone this viewer serves); other clients of a
    // server library hear it as a plan change.
    void shoppingTicksChanged(const QString &planKey);
    // Reads of the server library failed (readFailures()); the window says
    // connectionLostText(). A burst of failures comes as one signal.
    void connectionLost();
    // A theme row was added by an import; the main window lists it.
    void themeAppended(const QString &title, RowLocator locator);
    // Another client of the server library changed it (Change flags); a
    // burst of changes comes as one signal.
    void changedElsewhere(int changes);
    // Another client added recipes: their rows without texts, in id order.
    void recipesAddedElsewhere(const QList<CookbookRow> &rows);
    // Another client removed these recipes.
    void recipesRemovedElsewhere(const RecipeRanges &ids);

private:
    std::optional<RowLocator> appendPackageTheme(const QString &title, const QString &names,
                                                 QString *error);
    static std::optional<RowLocator> insertTheme(QSqlDatabase &database, const QString &name,
                                                 const QString &themelist, QString *error);
    // PackageIdentity::of the package loaded; empty when none is.
    QString currentDigest() const;
    struct PackageImport;
    static bool importPackage(QSqlDatabase &database, const PackageImport &job, LongWork::Control &control,
                              RowLocator *theme, QString *error);

public:
    // ---- end of themes and imported packages -----------------------------

    // --- search and ingredient list (DataAccessSearch.cpp) ---------------
    // A key occurs in a text when its characters appear there in a row:
    // whole characters only, case counts, nothing is trimmed, and the empty
    // key occurs nowhere. None of these moves the current recipe row.
    // The two searches also find by sound (PinyinKeys.h): a key holding
    // Latin letters finds the recipes whose pinyin or initials it matches,
    // listed after those its characters find, and a key in traditional
    // characters finds the texts written in simplified ones.

    // A recipe found by a search: the text and locator of its result node.
    struct SearchHit
    {
        RowLocator locator = NoLocator;
        QString name;
    };

    // Appends every recipe whose name contains `key`, in table order;
    // true when at least one was found.
    bool SearchCookBookName(const QString &key, QList<SearchHit> &found) const;
    // Appends every recipe whose ingredient text contains `key`, in table
    // order (the name is not searched). Always true.
    bool SearchCookBookSource(const QString &key, QList<SearchHit> &found) const;

    // Appends to `list` the names of the ingredient list (in the order of
    // its index `namelength`) that occur in the current recipe's ingredient
    // text and that `list` does not hold yet (compared without case). Each
    // name listed uses up its places in the text, so a shorter name that
    // is part of it is not found there again. Always true.
    bool GetCurSourceList(QStringList &list) const;
    // The same for the recipe at `locator`; false when its row is gone.
    bool GetSourceListOf(RowLocator locator, QStringList &list) const;

    // Locator of the row at `rowNumber` (from 0) in table order.
    std::optional<RowLocator> locatorAt(int rowNumber) const;

private:
    QStringList sourceNamesInIndexOrder() const;
    // --- end of search and ingredient list --------------------------------

private:
    QSqlDatabase db() const;
    // Held by every read and change the window's thread makes on a server
    // library: the time it may take (ServerDeadline.h).
    ServerDeadline::Scope deadline() const { return ServerDeadline::Scope(m_deadline.get()); }
    bool restoreSearchGrams(QSqlDatabase &database);

    bool openServer(QString *error);
    bool connectServer(QSqlDatabase &database, QString *error);
    void listenForChanges(QSqlDatabase &database);
    void heardChange(const QString &channel, QSqlDriver::NotificationSource source, const QVariant &payload);
    void gatherChange(int change);
    // `present`: the tables the library has.
    bool openTables(QSqlDatabase &database, QStringList present, QString *error);

    QString m_appDir;
    QString m_server;
    QString m_connection;
    bool m_writable = true;
    // The server library opened: a connection broken later is made anew.
    bool m_serverReached = false;
    std::unique_ptr<ServerDeadline> m_deadline;
    // Why the server library did not open.
    QString m_openFailure;
    // Reads that found the connection lost (readFailures()), and the
    // count last told by connectionLost().
    void countFailure() const;
    void countRunOuts() const;
    mutable quint64 m_readFailures = 0;
    mutable quint64 m_runOutsCounted = 0;
    mutable bool m_lossToTell = false;
    int m_heardChanges = 0;
    // Reads what others added (made when first needed).
    std::unique_ptr<LiveReader> m_liveReader;
    // Recipes added inside beginChanges(), announced as they commit.
    QList<RowLocator> m_addedInChanges;
    // The engine's refusal of the last package record, read by its code.
    QSqlError m_lastRefusal;
    bool m_lastCancelled = false;
    bool m_open[TableCount] = {};
    // Whether the file keeps the recipes' pinyin (RecipeKeys.h).
    bool m_hasRecipeKeys = false;
    // Whether the searches may narrow down through searchgrams
    // (SearchGrams.h); without it they read every recipe.
    bool m_hasSearchGrams = false;
    // Inside beginChanges(): a single change joins the caller's transaction.
    bool m_changesOpen = false;
    CookbookRow m_current;
    bool m_hasPlan = false;
    // Planned dishes removed with the package being removed, told once
    // its removal is committed.
    int m_planRemoved = 0;
    bool m_removingPackage = false;
    void tellPlanRemoved();
};
