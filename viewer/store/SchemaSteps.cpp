#include "SchemaSteps.h"

#include "DataAccess.h"
#include "SchemaWideColumns.h"
#include "StoreQuery.h"

#include <QSqlError>
#include <QSqlQuery>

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

// One entry per version after the first, in order; the last one is
// TMainDataModule::SchemaVersion.
const std::vector<Step> &steps()
{
    static const std::vector<Step> list = {
        {2, widenRecipeColumns},
    };
    return list;
}

bool setVersion(QSqlDatabase &database, int version, QString *error)
{
    QSqlQuery q(database);
    // PRAGMA takes no bound parameters; the value is our own integer.
    if (q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
        return true;
    if (error)
        *error = StoreQuery::errorText(q);
    return false;
}

} // namespace

bool upgrade(QSqlDatabase &database, int fromVersion, QString *error)
{
    if (fromVersion < FirstVersion || fromVersion >= TMainDataModule::SchemaVersion)
        return true;
    for (const Step &step : steps()) {
        if (step.toVersion <= fromVersion)
            continue;
        if (!database.transaction()) {
            if (error)
                *error = database.lastError().text();
            return false;
        }
        if (!step.apply(database, error) || !setVersion(database, step.toVersion, error)) {
            database.rollback();
            return false;
        }
        if (!database.commit()) {
            if (error)
                *error = database.lastError().text();
            database.rollback();
            return false;
        }
    }
    return true;
}

} // namespace SchemaSteps
