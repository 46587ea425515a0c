#include "DataAccess.h"

#include "PinyinKeys.h"
#include "RecipeKeys.h"
#include "SchemaSteps.h"
#include "ServerLibrary.h"
#include "StoreEngine.h"
#include "SearchGrams.h"
#include "StoreQuery.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// Widths of the text columns are enforced by the file itself; each check
// is named after its column so a refusal names the field.
const char *const kSchema[] = {
    R"(CREATE TABLE Cookbook (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT DEFAULT '' CONSTRAINT name CHECK (length(name) <= 50),
        source BLOB,
        cooking BLOB,
        style TEXT DEFAULT '' CONSTRAINT style CHECK (length(style) <= 10),
        ctype TEXT DEFAULT '' CONSTRAINT ctype CHECK (length(ctype) <= 10),
        time TEXT DEFAULT '' CONSTRAINT time CHECK (length(time) <= 4),
        taste TEXT DEFAULT '' CONSTRAINT taste CHECK (length(taste) <= 10),
        stype TEXT DEFAULT '' CONSTRAINT stype CHECK (length(stype) <= 10),
        season TEXT DEFAULT '' CONSTRAINT season CHECK (length(season) <= 10),
        package TEXT DEFAULT '' CONSTRAINT package CHECK (length(package) <= 255)
    ) STRICT)",
    R"(CREATE TABLE packageinfo (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        title TEXT DEFAULT '' CONSTRAINT title CHECK (length(title) <= 50),
        intro TEXT DEFAULT '',
        filename TEXT DEFAULT '' CONSTRAINT filename CHECK (length(filename) <= 255),
        inputtime TEXT,
        arthor TEXT DEFAULT '' CONSTRAINT arthor CHECK (length(arthor) <= 50)
    ) STRICT)",
    R"(CREATE TABLE sourcelist (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT DEFAULT '' CONSTRAINT name CHECK (length(name) <= 50)
    ) STRICT)",
    // Longest names first: the ingredient list relies on this order.
    "CREATE INDEX namelength ON sourcelist (length(name) DESC, name)",
    R"(CREATE TABLE themes (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT DEFAULT '' CONSTRAINT name CHECK (length(name) <= 50),
        themelist TEXT DEFAULT ''
    ) STRICT)",
    R"(CREATE TABLE style (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        title TEXT DEFAULT '' CONSTRAINT title CHECK (length(title) <= 20),
        cssfile TEXT DEFAULT '' CONSTRAINT cssfile CHECK (length(cssfile) <= 255),
        backcolor TEXT DEFAULT '' CONSTRAINT backcolor CHECK (length(backcolor) <= 50)
    ) STRICT)",
    R"(CREATE TABLE DateMenu (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        menudate TEXT,
        dishes TEXT
    ) STRICT)",
};

// Table names as the store looks for them; a file's own spelling may
// differ in case.
const char *const kTableNames[] = {"cookbook", "packageinfo", "SourceList", "themes", "style", "DateMenu"};

using StoreQuery::groupColumn;

using StoreQuery::errorText;

using StoreQuery::run;

CookbookRow rowFromQuery(const QSqlQuery &q)
{
    CookbookRow r;
    r.locator = q.value(0).toLongLong();
    r.name = q.value(1).toString();
    r.source = q.value(2).toByteArray();
    r.cooking = q.value(3).toByteArray();
    r.style = q.value(4).toString();
    r.ctype = q.value(5).toString();
    r.time = q.value(6).toString();
    r.taste = q.value(7).toString();
    r.stype = q.value(8).toString();
    r.season = q.value(9).toString();
    r.package = q.value(10).toString();
    return r;
}

} // namespace

TMainDataModule::TMainDataModule(const QString &appDir, QObject *parent)
    : QObject(parent)
    , m_appDir(appDir)
    , m_connection(QStringLiteral("store-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TMainDataModule::~TMainDataModule()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QSqlDatabase TMainDataModule::db() const
{
    QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    // The action after one that lost the server connects anew; what
    // others changed meanwhile reaches the window as their changes do.
    if (m_serverReached && StoreEngine::connectionBroken(database)) {
        auto *self = const_cast<TMainDataModule *>(this);
        database.close();
        if (self->connectServer(database, nullptr)) {
            self->listenForChanges(database);
            QMetaObject::invokeMethod(self, [self] { emit self->changedElsewhere(RecipesChanged | ThemesChanged | PlanChanged); },
                                      Qt::QueuedConnection);
        }
    }
    return database;
}

QString TMainDataModule::databasePath() const
{
    return QDir(m_appDir).filePath(QStringLiteral("data/cookbook.mdb"));
}

QString TMainDataModule::libraryName() const
{
    return isServerLibrary() ? ServerLibrary::displayName(m_server) : QDir::toNativeSeparators(databasePath());
}

namespace {

// The store's connection with the given driver, made anew when it had
// another one.
QSqlDatabase connectionFor(const QString &name, const QString &driver)
{
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase existing = QSqlDatabase::database(name, false);
            existing.close();
            if (existing.driverName() == driver)
                return existing;
        }
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(driver, name);
}

} // namespace

bool TMainDataModule::OpenMDBExecute(QString *error)
{
    for (bool &open : m_open)
        open = false;
    m_hasRecipeKeys = false;
    m_writable = true;
    m_serverReached = false;
    m_hasSearchGrams = false;
    m_hasPlan = false;
    m_current = {};
    if (isServerLibrary())
        return openServer(error);

    const QString path = databasePath();
    if (!QFileInfo(path).isFile()) {
        if (showMessage)
            showMessage(QStringLiteral("找不到数据库。"));
        return true;
    }

    QSqlDatabase database = connectionFor(m_connection, QStringLiteral("QSQLITE"));
    database.setDatabaseName(path);
    // Other processes may hold the file too; wait for them instead of failing.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open()) {
        if (error)
            *error = StoreQuery::failure(StoreQuery::Step::Open, errorText(database.lastError()));
        return false;
    }
    // Refusals are then told apart by their codes (StoreEngine.h).
    if (sqlite3 *engine = StoreEngine::handle(database))
        sqlite3_extended_result_codes(engine, 1);
    QString listError;
    const QStringList present = StoreEngine::tableNames(database, &listError);
    if (!listError.isEmpty()) {
        if (error)
            *error = StoreQuery::failure(StoreQuery::Step::Exec, listError);
        database.close();
        return false;
    }
    return openTables(database, present, error);
}

bool TMainDataModule::openServer(QString *error)
{
    if (ServerLibrary::holdsPassword(m_server)) {
        if (error)
            *error = QStringLiteral("共享菜谱库的设置里写着密码。本程序不保存密码，请把密码放进 libpq 的密码文件，"
                                    "再从设置里去掉它。");
        return false;
    }
    // Few statements, each a round trip: connecting tells what the library
    // holds and whether this role may change it, then comes the version.
    QSqlDatabase database = connectionFor(m_connection, QStringLiteral("QPSQL"));
    ServerLibrary::Facts facts;
    if (!ServerLibrary::connect(database, m_server, error, &facts))
        return false;
    // A new database gets its tables first.
    if (!facts.tables.contains(QLatin1String("libraryversion"))
        && (!ServerLibrary::createTables(database, error) || !ServerLibrary::look(database, &facts, error))) {
        database.close();
        return false;
    }
    if (!openTables(database, facts.tables, error))
        return false;
    listenForChanges(database);
    m_serverReached = true;
    // A role that may only read sees the commands that change the library
    // disabled, instead of being refused one at a time.
    m_writable = facts.writable;
    return true;
}

bool TMainDataModule::TestServerConnection(const QString &server, QString *report)
{
    const auto say = [report](const QString &text) {
        if (report)
            *report = text;
    };
    if (server.trimmed().isEmpty()) {
        say(QStringLiteral("没有填写服务器。"));
        return false;
    }
    if (ServerLibrary::holdsPassword(server)) {
        say(QStringLiteral("设置里写着密码。本程序不保存密码，请把密码放进 libpq 的密码文件，再从设置里去掉它。"));
        return false;
    }
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        database.setConnectOptions(ServerLibrary::connectOptions(server));
        if (!database.open()) {
            say(QStringLiteral("连不上服务器“%1”：%2")
                    .arg(ServerLibrary::displayName(server), errorText(database.lastError()).trimmed()));
        } else {
            ok = true;
            QSqlQuery q(database);
            if (!StoreEngine::hasTable(database, QStringLiteral("cookbook"))) {
                say(QStringLiteral("连接成功。这个数据库里还没有菜谱库，第一次打开时会建好。"));
            } else {
                const qint64 recipes = q.exec(QStringLiteral("SELECT count(*) FROM cookbook")) && q.next()
                    ? q.value(0).toLongLong()
                    : 0;
                const bool writable = q.exec(QStringLiteral("SELECT has_table_privilege('cookbook', 'INSERT')"))
                    && q.next() && q.value(0).toBool();
                say(QStringLiteral("连接成功。共享菜谱库里有 %1 个菜谱%2。")
                        .arg(recipes)
                        .arg(writable ? QString() : QStringLiteral("，这个用户只能查看")));
            }
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool TMainDataModule::connectServer(QSqlDatabase &database, QString *error)
{
    return ServerLibrary::connect(database, m_server, error);
}

bool TMainDataModule::openTables(QSqlDatabase &database, QStringList present, QString *error)
{
    bool anyKnown = false;
    for (int t = 0; t < TableCount; ++t) {
        m_open[t] = present.contains(QLatin1String(kTableNames[t]), Qt::CaseInsensitive);
        anyKnown = anyKnown || m_open[t];
    }
    if (!anyKnown && !StoreEngine::isServer(database)) {
        // An empty file (or one that lost every table) opens as an empty
        // database; saying nothing would leave every command dead without
        // a reason. A server library always has its tables.
        database.close();
        if (showMessage)
            showMessage(damagedLibraryMessage(databasePath()));
        return true;
    }
    int version = StoreEngine::version(database, present);
    if (version < SchemaVersion) {
        if (!SchemaSteps::upgrade(database, version, error)) {
            for (bool &open : m_open)
                open = false;
            database.close();
            return false;
        }
        // The steps may have brought tables.
        present = StoreEngine::tableNames(database);
        version = StoreEngine::version(database, present);
    }
    // The recipes' pinyin (RecipeKeys.h), read from the list in hand.
    m_hasRecipeKeys = present.contains(QLatin1String("recipekeys")) && present.contains(QLatin1String("sourcekeys"));
    m_hasPlan = m_open[CalenTable] && m_open[MainTable] && version >= 8;
    // The search pairs (SearchGrams.h), made again when lost.
    m_hasSearchGrams = m_open[MainTable] && version >= 6
        && (present.contains(QLatin1String("searchgrams"), Qt::CaseInsensitive) || restoreSearchGrams(database));
    return true;
}

QString TMainDataModule::damagedLibraryMessage(const QString &path)
{
    return QStringLiteral("菜谱库文件“%1”是空的或已经损坏，里面没有可用的菜谱。请用备份的菜谱库文件替换它，然后重新启动程序。")
        .arg(QDir::toNativeSeparators(path));
}

bool TMainDataModule::CheckLibraryExecute(QString *error) const
{
    // A server keeps its own pages whole; its faults come back as errors
    // of the statements themselves.
    if (StoreEngine::isServer(db()))
        return true;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    QStringList problems;
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        problems << errorText(q);
    } else {
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line != QLatin1String("ok"))
                problems << line;
        }
    }
    if (problems.isEmpty())
        return true;
    if (error)
        *error = problems.first();
    return false;
}

bool TMainDataModule::restoreSearchGrams(QSqlDatabase &database)
{
    if (SearchGrams::exists(database))
        return true;
    // A library of this version without the table lost it (a tool of the
    // user's, a damaged file mended by dropping it): built again from the
    // recipes. When that fails (a role that may only read) the searches
    // read every recipe instead. On a server under the schema lock: a
    // second client opening the library meanwhile waits and finds it.
    QSqlQuery q(database);
    QString ignored;
    if (StoreEngine::isServer(database) ? !StoreEngine::beginSchemaChange(database, &ignored)
                                        : !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (SearchGrams::exists(database) || SearchGrams::addTo(database, &ignored))
        return q.exec(QStringLiteral("COMMIT"));
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool TMainDataModule::DataModuleCreate(const std::function<void()> &fillWindow, QString *error)
{
    StoreReady = false;
    const bool ok = OpenMDBExecute(error);
    if (fillWindow)
        fillWindow();
    StoreReady = true;
    return ok;
}

int TMainDataModule::schemaVersion() const
{
    return StoreEngine::version(db());
}

int TMainDataModule::recipeCount() const
{
    if (!m_open[MainTable])
        return 0;
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM Cookbook")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

QSet<RowLocator> TMainDataModule::recipeLocators() const
{
    QSet<RowLocator> locators;
    if (!m_open[MainTable])
        return locators;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id FROM Cookbook")))
        return locators;
    while (q.next())
        locators.insert(q.value(0).toLongLong());
    return locators;
}

QList<IndexRow> TMainDataModule::indexRows(const QString &firstField, const QString &secondField, int limit) const
{
    QList<IndexRow> rows;
    const QString first = groupColumn(firstField);
    const QString second = groupColumn(secondField);
    if (!m_open[MainTable] || first.isEmpty() || second.isEmpty() || limit <= 0)
        return rows;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // Column names come from the fixed list above, never from outside.
    q.prepare(QStringLiteral("SELECT id, name, %1, %2 FROM Cookbook ORDER BY id LIMIT ?").arg(first, second));
    q.addBindValue(limit);
    if (!q.exec())
        return rows;
    rows.reserve(limit);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(2).toString(), q.value(3).toString(), q.value(1).toString()});
    return rows;
}

std::optional<CookbookRow> TMainDataModule::recipe(RowLocator locator) const
{
    if (!m_open[MainTable])
        return std::nullopt;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, name, source, cooking, style, ctype, time, taste, stype, season, package "
                             "FROM Cookbook WHERE id = ?"));
    q.addBindValue(locator);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return rowFromQuery(q);
}

bool TMainDataModule::moveTo(RowLocator locator)
{
    const std::optional<CookbookRow> row = recipe(locator);
    if (!row)
        return false;
    m_current = *row;
    return true;
}

bool TMainDataModule::moveToRandom(QRandomGenerator &random)
{
    if (!m_open[MainTable])
        return false;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // An id from 1 to the largest (read from the row id's tree, so at any
    // size) is drawn and kept when its row exists: every row is equally
    // likely, and the few gaps removals leave cost a draw or two. One
    // statement per draw reads the row as moveTo() does.
    q.prepare(QStringLiteral("SELECT id, name, source, cooking, style, ctype, time, taste, stype, season, package "
                             "FROM Cookbook WHERE id = 1 + CAST(? AS BIGINT) % (SELECT max(id) FROM Cookbook)"));
    for (int draw = 0; draw < 64; ++draw) {
        // 62 bits: the remainder's bias is far below anything measurable.
        q.bindValue(0, qint64(random.generate64() >> 2));
        if (!q.exec())
            return false;
        if (q.next()) {
            m_current = rowFromQuery(q);
            return true;
        }
    }
    // A table that is mostly gaps: count and step, still uniform.
    const int count = recipeCount();
    if (count <= 0)
        return false;
    const std::optional<RowLocator> row = locatorAt(int(random.bounded(count)));
    return row && moveTo(*row);
}

std::optional<RowLocator> TMainDataModule::appendRecipe(const CookbookRow &row, QString *error)
{
    // The recipe and what is kept beside it are one change, and one write
    // to disk, unless the caller's own transaction holds them already.
    QSqlDatabase database = db();
    // A server takes a second BEGIN with a mere warning, so the caller's
    // own transaction is known here rather than asked of the engine.
    const bool own = !m_changesOpen && database.transaction();
    const auto failed = [&] {
        if (own)
            database.rollback();
        return std::nullopt;
    };
    QSqlQuery q(database);
    q.prepare(QStringLiteral("INSERT INTO Cookbook (name, source, cooking, style, ctype, time, taste, stype, season, package) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    q.addBindValue(row.name);
    q.addBindValue(row.source);
    q.addBindValue(row.cooking);
    q.addBindValue(row.style);
    q.addBindValue(row.ctype);
    q.addBindValue(row.time);
    q.addBindValue(row.taste);
    q.addBindValue(row.stype);
    q.addBindValue(row.season);
    q.addBindValue(row.package);
    if (!run(q, error))
        return failed();
    const std::optional<RowLocator> inserted = StoreQuery::insertedId(q);
    if (!inserted)
        return failed();
    const RowLocator locator = *inserted;
    announce(RecipesChanged);
    // The pinyin worked out once, for its own tables and for the pairs.
    const RecipeKeys keys = m_hasRecipeKeys
        ? PinyinReader::shared().keysFor(row.name, Gbk::decode(StringCryp::UnscrambleText(row.source)))
        : RecipeKeys();
    if (m_hasSearchGrams) {
        SearchGrams::Writer grams(database);
        QByteArray buffer;
        grams.add(locator, row.name, StringCryp::UnscrambleInto(row.source, buffer), keys.namePinyin,
                  keys.sourcePinyin);
        if (!grams.flush(error))
            return failed();
    }
    if (m_hasRecipeKeys && !RecipeKeysTable::Writer(database).write(locator, keys, error))
        return failed();
    if (own && !StoreQuery::commit(database, error))
        return std::nullopt;
    return locator;
}

bool TMainDataModule::deleteRecipe(RowLocator locator, QString *error)
{
    QSqlDatabase database = db();
    const bool own = !m_changesOpen && database.transaction();
    QSqlQuery plan(database);
    plan.prepare(QStringLiteral("DELETE FROM DateMenu WHERE recipe = ?"));
    plan.addBindValue(locator);
    QSqlQuery q(database);
    q.prepare(QStringLiteral("DELETE FROM Cookbook WHERE id = ?"));
    q.addBindValue(locator);
    // The recipe's planned dishes go with it.
    if ((m_hasSearchGrams && !SearchGrams::removeRecipe(database, locator, error)) || (m_hasPlan && !run(plan, error))
        || !run(q, error)) {
        if (own)
            database.rollback();
        return false;
    }
    if (own && !StoreQuery::commit(database, error))
        return false;
    announce(RecipesChanged | (m_hasPlan && plan.numRowsAffected() > 0 ? PlanChanged : 0));
    if (m_current.locator == locator)
        m_current = {};
    return true;
}

bool TMainDataModule::appendSourceName(const QString &name, QString *error)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO sourcelist (name) VALUES (?)"));
    q.addBindValue(name);
    return run(q, error);
}

bool TMainDataModule::appendStyle(const StyleRow &style, QString *error)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO style (title, cssfile, backcolor) VALUES (?, ?, ?)"));
    q.addBindValue(style.title);
    q.addBindValue(style.cssfile);
    q.addBindValue(style.backcolor);
    return run(q, error);
}

QList<StyleRow> TMainDataModule::styles() const
{
    QList<StyleRow> result;
    if (!m_open[StyleTable])
        return result;
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT title, cssfile, backcolor FROM style ORDER BY id")))
        return result;
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return result;
}

bool TMainDataModule::CreateLibrary(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString connection = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        if (!database.open()) {
            ok = false;
            if (error)
                *error = database.lastError().text();
        } else {
            QSqlQuery q(database);
            database.transaction();
            for (const char *statement : kSchema) {
                if (!q.exec(QString::fromLatin1(statement))) {
                    ok = false;
                    if (error)
                        *error = errorText(q);
                    break;
                }
            }
            if (ok && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaSteps::FirstVersion))) {
                ok = false;
                if (error)
                    *error = errorText(q);
            }
            if (ok)
                database.commit();
            else
                database.rollback();
            // A new file is made as first shipped, then takes the same steps
            // an old one takes, so both end the same.
            if (ok)
                ok = SchemaSteps::upgrade(database, SchemaSteps::FirstVersion, error);
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        QFile::remove(path);
    return ok;
}

bool TMainDataModule::beginChanges()
{
    m_changesOpen = db().transaction();
    return m_changesOpen;
}

bool TMainDataModule::commitChanges(QString *error)
{
    m_changesOpen = false;
    QSqlDatabase database = db();
    return StoreQuery::commit(database, error);
}

void TMainDataModule::rollbackChanges()
{
    m_changesOpen = false;
    db().rollback();
}
