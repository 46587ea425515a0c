#include "SchemaSteps.h"

#include "DataAccess.h"
#include "PlanTables.h"
#include "RecipeKeys.h"
#include "SchemaWideColumns.h"
#include "SearchGrams.h"
#include "StoreEngine.h"
#include "StoreQuery.h"

#include <QSqlQuery>

#include <initializer_list>
#include <vector>

namespace SchemaSteps {
namespace {

struct Step
{
    int toVersion;
    // Runs inside the step's transaction; returns false with the engine's
    // text to roll the step back.
    bool (*apply)(QSqlDatabase &database, QString *error);
};

bool runAll(QSqlDatabase &database, std::initializer_list<const char *> statements, QString *error)
{
    QSqlQuery q(database);
    for (const char *statement : statements) {
        if (!q.exec(QString::fromLatin1(statement))) {
            if (error)
                *error = StoreQuery::errorText(q);
            return false;
        }
    }
    return true;
}

// One package file is recorded once: two viewers importing it at the same
// moment would otherwise both record it. Libraries that already hold a
// file twice keep its first record; the later ones go, while the recipes
// and themes those imports brought stay untouched (they are the user's to
// remove). A library without the table has nothing to key.
bool uniquePackageFileNames(QSqlDatabase &database, QString *error)
{
    if (!StoreEngine::hasTable(database, QStringLiteral("packageinfo")))
        return true;
    return runAll(database,
                  {"DELETE FROM packageinfo WHERE filename IS NOT NULL AND id NOT IN "
                   "(SELECT min(id) FROM packageinfo WHERE filename IS NOT NULL GROUP BY filename)",
                   "CREATE UNIQUE INDEX IF NOT EXISTS packageinfo_filename ON packageinfo (filename)"},
                  error);
}

// The index's groupings (the one it starts with and the five of its
// commands) each get an index on their two fields, so
// that the groups are found by probes and a group's recipes without a
// table scan. The row id that ends every index entry keeps the rows of a
// group in table order.
bool addGroupingIndexes(QSqlDatabase &database, QString *error)
{
    static const char *const statements[] = {
        "CREATE INDEX IF NOT EXISTS groupstart ON Cookbook (style, taste)",
        "CREATE INDEX IF NOT EXISTS groupstyle ON Cookbook (style, ctype)",
        "CREATE INDEX IF NOT EXISTS grouptaste ON Cookbook (taste, ctype)",
        "CREATE INDEX IF NOT EXISTS groupstype ON Cookbook (stype, ctype)",
        "CREATE INDEX IF NOT EXISTS groupctype ON Cookbook (ctype, taste)",
        "CREATE INDEX IF NOT EXISTS groupseason ON Cookbook (season, ctype)",
    };
    // A file without the recipe table has nothing to index.
    if (!StoreEngine::hasTable(database, QStringLiteral("cookbook")))
        return true;
    QSqlQuery q(database);
    for (const char *statement : statements) {
        if (!q.exec(QString::fromLatin1(statement))) {
            if (error)
                *error = StoreQuery::errorText(q);
            return false;
        }
    }
    return true;
}

bool leaveToNextStep(QSqlDatabase &, QString *)
{
    return true;
}

// One entry per version after the first, in order; the last one is
// TMainDataModule::SchemaVersion.
const std::vector<Step> &steps()
{
    static const std::vector<Step> list = {
        {2, widenRecipeColumns},
        {3, uniquePackageFileNames},
        {4, RecipeKeysTable::addTo}, // the recipes' pinyin, for searching by sound
        {5, addGroupingIndexes},
        // Pairs of characters, so a search reads only the recipes that may
        // hold its key: built by the next step, which every file taken
        // through this one also takes.
        {6, leaveToNextStep},
        // The pairs built again from the recipes: libraries whose step 6
        // left them out or filled them by an older rule get today's.
        {7, SearchGrams::addTo},
        {8, addPlanTables}, // the week's plan and its shopping ticks
    };
    return list;
}

} // namespace

bool upgrade(QSqlDatabase &database, int fromVersion, QString *error)
{
    if (fromVersion < FirstVersion || fromVersion >= TMainDataModule::SchemaVersion)
        return true;
    QSqlQuery q(database);
    for (const Step &step : steps()) {
        if (step.toVersion <= fromVersion)
            continue;
        // The schema lock is taken first and the version read under it: a
        // second viewer opening the same old library waits for the first
        // and then finds the step done.
        if (!StoreEngine::beginSchemaChange(database, error))
            return false;
        const bool done = StoreEngine::version(database) >= step.toVersion;
        bool ok = done || (step.apply(database, error) && StoreEngine::setVersion(database, step.toVersion, error));
        if (ok && !q.exec(QStringLiteral("COMMIT"))) {
            ok = false;
            if (error)
                *error = StoreQuery::errorText(q);
        }
        if (!ok) {
            QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return true;
}

} // namespace SchemaSteps
