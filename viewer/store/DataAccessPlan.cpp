// The week's plan: dishes on days and meals, kept in DateMenu, and the
// ticks of the shopping lists made from it. Every change is announced to
// the other clients of a server library.
#include "DataAccess.h"
#include "StoreQuery.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace {

using StoreQuery::run;

// Dates are stored as this text both when written and when read back, so parsing round-trips, and
// the zero-padded year-month-day order lets the text comparisons in planDishes select days in
// calendar order.
const QString kDay = QStringLiteral("yyyy-MM-dd");

QString dayText(QDate date)
{
    return date.toString(kDay);
}

// Meals are indexes from 0 up to but not including PlanDish::MealCount, so -1 and MealCount itself
// are both rejected.
bool validMeal(int meal)
{
    return meal >= 0 && meal < PlanDish::MealCount;
}

// Writes the reason only when the caller passed somewhere to put it, and always yields false, so
// callers can return it directly.
bool refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Old ticks go after this many days: a list is shopped within the week.
constexpr int TickDays = 60;

// planKey yields the hex of a SHA-256 digest, 32 bytes as 64 characters, so no longer key can have
// come from it.
constexpr int MaxPlanKeyLength = 64;

} // namespace

// Returns nothing when the plan table is absent, either date is invalid, or the range is reversed;
// from equal to to gives a single day. Dishes come back ordered by day, meal, then position.
QList<PlanDish> TMainDataModule::planDishes(QDate from, QDate to) const
{
    const auto held = deadline();
    QList<PlanDish> dishes;
    if (!m_hasPlan || !from.isValid() || !to.isValid() || to < from)
        return dishes;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // The join leaves out any row whose recipe went by a way that did not
    // take its plan rows along (an older program on a shared library).
    q.prepare(QStringLiteral("SELECT d.id, d.menudate, d.meal, d.position, d.recipe, c.name, d.factor, d.note "
                             "FROM DateMenu d JOIN Cookbook c ON c.id = d.recipe "
                             "WHERE d.menudate >= ? AND d.menudate <= ? ORDER BY d.menudate, d.meal, d.position, d.id"));
    q.addBindValue(dayText(from));
    q.addBindValue(dayText(to));
    if (!q.exec())
        return dishes;
    while (q.next()) {
        PlanDish dish;
        dish.id = q.value(0).toLongLong();
        dish.date = QDate::fromString(q.value(1).toString(), kDay);
        dish.meal = q.value(2).toInt();
        dish.position = q.value(3).toInt();
        dish.recipe = q.value(4).toLongLong();
        dish.name = q.value(5).toString();
        // A factor left null in the table counts as one portion.
        dish.factor = q.value(6).isNull() ? 1 : q.value(6).toDouble();
        dish.note = q.value(7).toString();
        // Rows whose stored date fails to parse or whose meal is out of range are dropped rather
        // than shown.
        if (dish.date.isValid() && validMeal(dish.meal))
            dishes.append(dish);
    }
    return dishes;
}

// The new dish goes last in its meal: with positions 0, 1, 2 already taken it gets 3, and in an
// empty meal the coalesce gives 0.
std::optional<qint64> TMainDataModule::addPlanDish(QDate date, int meal, RowLocator recipe, double factor,
                                                   const QString &note, QString *error)
{
    const auto held = deadline();
    if (!m_hasPlan || !date.isValid() || !validMeal(meal) || !PlanDish::validFactor(factor)) {
        refuse(error, QStringLiteral("这道菜没有放进一周菜单：日期、餐次或份量不对。"));
        return std::nullopt;
    }
    QSqlQuery q(db());
    // Only a recipe that exists is planned, checked in the same statement
    // that plans it, so a package removed meanwhile leaves no stray row.
    q.prepare(QStringLiteral(
        "INSERT INTO DateMenu (menudate, meal, position, recipe, factor, note) "
        "SELECT CAST(? AS TEXT), CAST(? AS INTEGER), "
        "(SELECT coalesce(max(position) + 1, 0) FROM DateMenu WHERE menudate = ? AND meal = ?), "
        "id, CAST(? AS DOUBLE PRECISION), CAST(? AS TEXT) FROM Cookbook WHERE id = ? RETURNING id"));
    q.addBindValue(dayText(date));
    q.addBindValue(meal);
    q.addBindValue(dayText(date));
    q.addBindValue(meal);
    q.addBindValue(factor);
    // The note is cut to MaxTickItemLength characters before it is stored.
    q.addBindValue(note.left(MaxTickItemLength));
    q.addBindValue(recipe);
    if (!run(q, error))
        return std::nullopt;
    const std::optional<qint64> id = StoreQuery::insertedId(q);
    // No id comes back when the recipe id matched no Cookbook row, because the SELECT then
    // produced nothing to insert.
    if (!id) {
        refuse(error, QStringLiteral("这道菜已经不在菜谱库里了，没有放进一周菜单。"));
        return std::nullopt;
    }
    announce(PlanChanged);
    return id;
}

bool TMainDataModule::movePlanDish(qint64 id, QDate date, int meal, int position, QString *error)
{
    const auto held = deadline();
    if (!m_hasPlan || !date.isValid() || !validMeal(meal))
        return refuse(error, QStringLiteral("这道菜没有移动：日期或餐次不对。"));
    QSqlDatabase database = db();
    // A transaction of its own is opened only when none is already open for the caller; if
    // starting one fails, the steps run without one and failed() rolls nothing back.
    const bool own = !m_changesOpen && database.transaction();
    const auto failed = [&] {
        if (own)
            database.rollback();
        return false;
    };
    QSqlQuery q(database);
    q.prepare(QStringLiteral("SELECT count(*) FROM DateMenu WHERE menudate = ? AND meal = ? AND id <> ?"));
    q.addBindValue(dayText(date));
    q.addBindValue(meal);
    q.addBindValue(id);
    if (!run(q, error) || !q.next())
        return failed();
    const int count = q.value(0).toInt();
    // An out-of-range position puts the dish last: with three other dishes, 7 or -1 becomes 3.
    if (position < 0 || position > count)
        position = count;
    // The meal's other dishes are numbered 0, 1, … anew around the gap
    // the moved one takes, so the order stays whole however often dishes
    // come and go.
    QSqlQuery others(database);
    others.prepare(QStringLiteral("SELECT id FROM DateMenu WHERE menudate = ? AND meal = ? AND id <> ? "
                                  "ORDER BY position, id"));
    others.addBindValue(dayText(date));
    others.addBindValue(meal);
    others.addBindValue(id);
    if (!run(others, error))
        return failed();
    QList<qint64> order;
    while (others.next())
        order.append(others.value(0).toLongLong());
    // With others A, B, C and position 1 the order becomes A, moved, B, C, and the loop below
    // writes positions 0 to 3.
    order.insert(position, id);
    QSqlQuery update(database);
    update.prepare(QStringLiteral("UPDATE DateMenu SET menudate = ?, meal = ?, position = ? WHERE id = ?"));
    int moved = 0;
    for (int i = 0; i < order.size(); ++i) {
        update.addBindValue(dayText(date));
        update.addBindValue(meal);
        update.addBindValue(i);
        update.addBindValue(order[i]);
        if (!run(update, error))
            return failed();
        // Only the moved dish's own update tells whether it still exists; if another client
        // deleted it, this stays 0 and everything is rolled back.
        if (order[i] == id)
            moved = update.numRowsAffected();
    }
    if (moved == 0) {
        refuse(error, QStringLiteral("这道菜已经不在一周菜单里了。"));
        return failed();
    }
    // A failed commit returns without announcing, since nothing changed for other clients.
    if (own && !StoreQuery::commit(database, error))
        return false;
    announce(PlanChanged);
    return true;
}

std::optional<qint64> TMainDataModule::copyPlanDish(qint64 id, QDate date, int meal, QString *error)
{
    const auto held = deadline();
    // Without a plan table this returns no id and leaves error untouched.
    if (!m_hasPlan)
        return std::nullopt;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT recipe, factor, note FROM DateMenu WHERE id = ?"));
    q.addBindValue(id);
    if (!run(q, error))
        return std::nullopt;
    if (!q.next()) {
        refuse(error, QStringLiteral("这道菜已经不在一周菜单里了。"));
        return std::nullopt;
    }
    const RowLocator recipe = q.value(0).toLongLong();
    const double factor = q.value(1).isNull() ? 1 : q.value(1).toDouble();
    const QString note = q.value(2).toString();
    // The read is finished before addPlanDish runs its own statement on the same connection; that
    // call puts the copy last in the target meal and checks again that the recipe still exists.
    q.finish();
    return addPlanDish(date, meal, recipe, factor, note, error);
}

bool TMainDataModule::removePlanDish(qint64 id, QString *error)
{
    const auto held = deadline();
    if (!m_hasPlan)
        return false;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM DateMenu WHERE id = ?"));
    q.addBindValue(id);
    if (!run(q, error))
        return false;
    // Deleting an id that is already gone still succeeds, but nothing is announced.
    if (q.numRowsAffected() > 0)
        announce(PlanChanged);
    return true;
}

bool TMainDataModule::setPlanFactor(qint64 id, double factor, QString *error)
{
    const auto held = deadline();
    if (!m_hasPlan || !PlanDish::validFactor(factor))
        return refuse(error, QStringLiteral("份量没有改：只能在 ×¼ 到 ×20 之间。"));
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE DateMenu SET factor = ? WHERE id = ?"));
    q.addBindValue(factor);
    q.addBindValue(id);
    if (!run(q, error))
        return false;
    // An unknown id succeeds silently, as in removePlanDish.
    if (q.numRowsAffected() > 0)
        announce(PlanChanged);
    return true;
}

// The key covers the range and each dish's day, meal, position, recipe and factor, but not its id
// or note. Editing a note therefore keeps the same tick list, while moving, adding or rescaling a
// dish gives a new key and an untouched list.
QString TMainDataModule::planKey(QDate from, QDate to) const
{
    const auto held = deadline();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QStringLiteral("%1|%2|").arg(dayText(from), dayText(to)).toUtf8());
    for (const PlanDish &dish : planDishes(from, to)) {
        // The factor as written to the table, exactly.
        hash.addData(QStringLiteral("%1 %2 %3 %4 %5;")
                         .arg(dayText(dish.date))
                         .arg(dish.meal)
                         .arg(dish.position)
                         .arg(dish.recipe)
                         .arg(dish.factor, 0, 'g', 17)
                         .toUtf8());
    }
    // 64 lowercase hex characters, within MaxPlanKeyLength.
    return QString::fromLatin1(hash.result().toHex());
}

QSet<QString> TMainDataModule::shoppingTicks(const QString &planKey) const
{
    const auto held = deadline();
    QSet<QString> ticks;
    // A malformed key or a failed query yields no ticks at all, never an error; at most
    // MaxTicksPerList come back.
    if (!m_hasPlan || planKey.isEmpty() || planKey.size() > MaxPlanKeyLength)
        return ticks;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT item FROM shoppingticks WHERE plankey = ? LIMIT %1").arg(MaxTicksPerList));
    q.addBindValue(planKey);
    if (!q.exec())
        return ticks;
    while (q.next())
        ticks.insert(q.value(0).toString());
    return ticks;
}

// Ticking inserts one row per key and item and unticking deletes it. Both report success when the
// row was already in the state asked for, and only an actual change is announced.
bool TMainDataModule::setShoppingTick(const QString &planKey, const QString &item, bool ticked, QString *error)
{
    const auto held = deadline();
    if (!m_hasPlan || planKey.isEmpty() || planKey.size() > MaxPlanKeyLength || item.isEmpty()
        || item.size() > MaxTickItemLength)
        return refuse(error, QStringLiteral("这一项没有记下：清单或名称不对。"));
    QSqlDatabase database = db();
    QSqlQuery q(database);
    // Every client of a server library and every window of this one.
    const auto tell = [this, &planKey] {
        announce(PlanChanged);
        emit shoppingTicksChanged(planKey);
    };
    if (!ticked) {
        q.prepare(QStringLiteral("DELETE FROM shoppingticks WHERE plankey = ? AND item = ?"));
        q.addBindValue(planKey);
        q.addBindValue(item);
        if (!run(q, error))
            return false;
        if (q.numRowsAffected() > 0)
            tell();
        return true;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Lists of old plans are cleared as new ticks come, a few at a time.
    q.prepare(QStringLiteral("DELETE FROM shoppingticks WHERE tickedat < ?"));
    // Both times are UTC ISO text written by this function, so the text comparison against the
    // cutoff follows time order; ticks older than TickDays go.
    q.addBindValue(now.addDays(-TickDays).toString(Qt::ISODate));
    if (!run(q, error))
        return false;
    // Bounded, so that no client can grow the table without end: the
    // count and the insert are one statement.
    q.prepare(QStringLiteral("INSERT INTO shoppingticks (plankey, item, tickedat) "
                             "SELECT CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT) "
                             "WHERE (SELECT count(*) FROM shoppingticks WHERE plankey = ?) < %1 "
                             "ON CONFLICT (plankey, item) DO NOTHING")
                  .arg(MaxTicksPerList));
    q.addBindValue(planKey);
    q.addBindValue(item);
    q.addBindValue(now.toString(Qt::ISODate));
    q.addBindValue(planKey);
    if (!run(q, error))
        return false;
    // One row means the item was newly recorded; zero means the conflict or the count limit
    // stopped it.
    if (q.numRowsAffected() > 0) {
        tell();
        return true;
    }
    // Nothing written: already ticked, or the list is full.
    return shoppingTicks(planKey).contains(item)
        || refuse(error, QStringLiteral("这张购物清单已经勾了太多项，没有再记下。"));
}

void TMainDataModule::tellPlanRemoved()
{
    // The counter is cleared before announcing, so a second call without new removals does
    // nothing; zero or a negative count sends no signal.
    const int removed = m_planRemoved;
    m_planRemoved = 0;
    if (removed <= 0)
        return;
    announce(PlanChanged);
    emit planDishesRemoved(removed);
}
