#pragma once

#include "CookbookRow.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// One recipe of the index: its locator and the texts its path is made of.
struct IndexRow
{
    RowLocator locator = NoLocator;
    QString first;  // value of the first grouping field
    QString second; // value of the second grouping field
    QString name;
};

// A page style of the style table.
struct StyleRow
{
    QString title;
    QString cssfile;
    QString backcolor;
};

// The viewer's recipe store: the database file data/cookbook.mdb (SQLite)
// with its tables, and the current recipe row. All SQL of the viewer lives
// in this unit, with bound parameters only.
class TMainDataModule : public QObject
{
    Q_OBJECT

public:
    // The tables the store knows, in the order they are opened.
    enum Table { MainTable, PackagesInfoTable, SourceListTable, ThemeTable, StyleTable, CalenTable, TableCount };

    // Schema version written into files this build creates.
    static constexpr int SchemaVersion = 1;

    explicit TMainDataModule(const QString &appDir, QObject *parent = nullptr);
    ~TMainDataModule() override;

    // Shown for the one message the store gives itself ("找不到数据库。").
    std::function<void(const QString &)> showMessage;

    QString databasePath() const;

    // Opens the database file and every known table it holds. A missing
    // file is reported through showMessage and leaves every table closed
    // (true: the program goes on). An engine error returns false with its
    // text in `error`.
    bool OpenMDBExecute(QString *error = nullptr);

    // Start-up: opens the database, lets the main window fill its lists
    // from it, then marks the store ready. An engine error while opening
    // comes back in `error`; the window is filled all the same.
    bool DataModuleCreate(const std::function<void()> &fillWindow, QString *error = nullptr);

    bool isOpen(Table table) const { return m_open[table]; }
    int schemaVersion() const;

    // Set by the start-up sequence once the window's lists are filled.
    bool StoreReady = false;

    // --- recipes -------------------------------------------------------
    int recipeCount() const;

    // The first `limit` recipes in table order with the values of the two
    // grouping fields (style, ctype, time, taste, stype, season).
    QList<IndexRow> indexRows(const QString &firstField, const QString &secondField, int limit) const;

    // Reads one row; nothing when the locator's row no longer exists.
    std::optional<CookbookRow> recipe(RowLocator locator) const;

    // The current recipe row: the one on the page, which the output
    // commands act on. Moving to a removed row fails and leaves it as is.
    bool moveTo(RowLocator locator);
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

private:
    QSqlDatabase db() const;

    QString m_appDir;
    QString m_connection;
    bool m_open[TableCount] = {};
    CookbookRow m_current;
};
