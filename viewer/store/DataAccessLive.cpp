// Clients of one server library hear each other's changes: every change
// is announced on the library's channel (LISTEN/NOTIFY), and each store
// passes on what others announced, so windows bring themselves up to date
// as they do after their own changes.
//
// An announcement is a kind of change, and for recipes added or removed
// the package and the recipes' ids: "added\t家常菜.cpk\t", "removed\t\t5-10004".
// Recipes added are read by a reader of their own (LiveReader.h), one
// statement sized by the change, away from the window's thread; recipes
// removed need no statement at all.
#include "DataAccess.h"

#include "LiveReader.h"
#include "ServerLibrary.h"
#include "StoreEngine.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Every kind of change with its word on the channel: a new kind is one
// more line here (and its flag in TMainDataModule::Change).
const struct
{
    int change;
    QLatin1StringView word;
} kKinds[] = {
    {TMainDataModule::RecipesChanged, QLatin1StringView("recipes")},
    {TMainDataModule::RecipesAdded, QLatin1StringView("added")},
    {TMainDataModule::RecipesRemoved, QLatin1StringView("removed")},
    {TMainDataModule::ThemesChanged, QLatin1StringView("themes")},
    {TMainDataModule::PlanChanged, QLatin1StringView("plan")},
};

QLatin1StringView wordOf(int change)
{
    for (const auto &kind : kKinds) {
        if (kind.change == change)
            return kind.word;
    }
    return kKinds[0].word;
}

// What a word stands for; a word of a newer program is any change.
int changeOf(QStringView word)
{
    for (const auto &kind : kKinds) {
        if (word == kind.word)
            return kind.change;
    }
    return TMainDataModule::everyChange();
}

// The server refuses announcements of 8,000 bytes and more.
constexpr qsizetype LongestPayload = 7000;

// Announcements heard within this time reach the window as one.
constexpr int GatherMs = 150;

} // namespace

int TMainDataModule::everyChange()
{
    int every = 0;
    for (const auto &kind : kKinds)
        every |= kind.change;
    // Told in detail or not at all.
    return every & ~(RecipesAdded | RecipesRemoved);
}

void TMainDataModule::announce(int changes)
{
    for (const auto &kind : kKinds) {
        if (changes & kind.change)
            announceChange(kind.change, {}, {});
    }
}

void TMainDataModule::announceChange(int change, const QString &package, const QList<RowLocator> &ids)
{
    const auto held = deadline();
    const QSqlDatabase database = db();
    if (!StoreEngine::isServer(database) || !database.isOpen())
        return;
    QString payload = wordOf(change) + QLatin1Char('\t') + package + QLatin1Char('\t') + RecipeRanges(ids).text();
    // Too much to tell: the others look at everything again.
    if (payload.toUtf8().size() > LongestPayload)
        payload = wordOf(RecipesChanged);
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
    q.addBindValue(ServerLibrary::changeChannel());
    q.addBindValue(payload);
    // A lost announcement costs the others an up-to-date window until
    // their next change, never the change itself.
    q.exec();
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
    const QString text = payload.toString();
    const QStringList parts = text.split(QLatin1Char('\t'));
    const int change = changeOf(parts.first());
    // The package's name may hold any character but the last tab parts
    // it from the ids.
    const QString package = parts.size() >= 3 ? parts.mid(1, parts.size() - 2).join(QLatin1Char('\t')) : QString();
    const RecipeRanges ids = parts.size() >= 3 ? RecipeRanges::fromText(parts.last()) : RecipeRanges();
    if (change == RecipesAdded && (!package.isEmpty() || !ids.isEmpty())) {
        if (!m_liveReader)
            m_liveReader = std::make_unique<LiveReader>(m_server);
        m_liveReader->read(package, ids, this, [this](bool ok, const QList<CookbookRow> &rows) {
            if (!ok)
                gatherChange(RecipesChanged);
            else if (!rows.isEmpty())
                emit recipesAddedElsewhere(rows);
        });
        return;
    }
    if (change == RecipesRemoved && !ids.isEmpty()) {
        // After the recipes added before, in order.
        if (!m_liveReader)
            m_liveReader = std::make_unique<LiveReader>(m_server);
        m_liveReader->read({}, {}, this, [this, ids](bool, const QList<CookbookRow> &) {
            emit recipesRemovedElsewhere(ids);
        });
        return;
    }
    gatherChange(change == RecipesAdded || change == RecipesRemoved ? RecipesChanged : change);
}

void TMainDataModule::gatherChange(int change)
{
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
