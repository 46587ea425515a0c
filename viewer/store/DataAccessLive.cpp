// Clients of one server library hear each other's changes: every change
// is announced on the library's channel (LISTEN/NOTIFY), and each store
// passes on what others announced, so windows bring themselves up to date
// as they do after their own changes.
#include "DataAccess.h"

#include "ServerLibrary.h"
#include "StoreEngine.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>

namespace {

const QString kRecipes = QStringLiteral("recipes");
const QString kThemes = QStringLiteral("themes");
const QString kPlan = QStringLiteral("plan");

// Announcements heard within this time reach the window as one.
constexpr int GatherMs = 150;

} // namespace

void TMainDataModule::announce(int changes)
{
    const QSqlDatabase database = db();
    if (!StoreEngine::isServer(database) || !database.isOpen())
        return;
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
    for (const auto &[flag, payload] : {std::pair{int(RecipesChanged), kRecipes}, std::pair{int(ThemesChanged), kThemes},
                                        std::pair{int(PlanChanged), kPlan}}) {
        if (!(changes & flag))
            continue;
        q.addBindValue(ServerLibrary::changeChannel());
        q.addBindValue(payload);
        // A lost announcement costs the others an up-to-date window until
        // their next change, never the change itself.
        q.exec();
    }
}

void TMainDataModule::listenForChanges(QSqlDatabase &database)
{
    QSqlDriver *driver = database.driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return;
    driver->subscribeToNotification(ServerLibrary::changeChannel());
    connect(driver, &QSqlDriver::notification, this, &TMainDataModule::heardChange, Qt::UniqueConnection);
}

void TMainDataModule::heardChange(const QString &channel, QSqlDriver::NotificationSource source,
                                  const QVariant &payload)
{
    if (channel != ServerLibrary::changeChannel() || source == QSqlDriver::SelfSource)
        return;
    const QString what = payload.toString();
    const int change = what == kThemes    ? ThemesChanged
        : what == kRecipes                    ? RecipesChanged
        : what == kPlan                       ? PlanChanged
                                              : RecipesChanged | ThemesChanged | PlanChanged;
    const bool first = m_heardChanges == 0;
    m_heardChanges |= change;
    if (!first)
        return;
    QTimer::singleShot(GatherMs, this, [this] {
        const int changes = m_heardChanges;
        m_heardChanges = 0;
        emit changedElsewhere(changes);
    });
}
