// Package import: the recipes of a package file enter the Cookbook table,
// the import is recorded in packageinfo and a theme lists what came in.
// A recipe belongs to its package through the package column, which holds
// the file name (folder dropped) it was imported from.
#include "DataAccess.h"

#include "LongWork.h"
#include "PinyinKeys.h"
#include "RecipeBatch.h"
#include "RecipeKeys.h"
#include "SearchGrams.h"
#include "StoreEngine.h"
#include "StoreQuery.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace {

using StoreQuery::errorText;
using StoreQuery::run;

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

PackageInfoRow packageInfoFromQuery(const QSqlQuery &q)
{
    PackageInfoRow r;
    r.locator = q.value(0).toLongLong();
    r.title = q.value(1).toString();
    r.intro = q.value(2).toString();
    r.filename = q.value(3).toString();
    r.inputtime = QDateTime::fromString(q.value(4).toString(), Qt::ISODate);
    r.arthor = q.value(5).toString();
    return r;
}

} // namespace

QString TMainDataModule::packageFieldLabel(const QString &field)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("name"), QStringLiteral("菜名")},
        {QStringLiteral("source"), QStringLiteral("食材")},
        {QStringLiteral("cooking"), QStringLiteral("做法")},
        {QStringLiteral("time"), QStringLiteral("烹调时间")},
        {QStringLiteral("ctype"), QStringLiteral("烹调类型")},
        {QStringLiteral("stype"), QStringLiteral("食材类型")},
        {QStringLiteral("taste"), QStringLiteral("味道")},
        {QStringLiteral("season"), QStringLiteral("适宜季节")},
        {QStringLiteral("style"), QStringLiteral("菜系")},
        {QStringLiteral("package"), QStringLiteral("菜谱包文件名")},
    };
    return labels.value(field.toLower(), field);
}

// One import as it was asked for, apart from the store: on a server
// library it runs on another thread while the window goes on, and a
// package chosen meanwhile changes nothing of it.
struct TMainDataModule::PackageImport
{
    QString fileName;
    TPackageInfo info;
    RecipeTable recipes;
    QString names; // the theme's list
    bool withKeys = false;
    bool withGrams = false;
};

namespace {

// The progress of an import is told once per this many recipes.
constexpr int ProgressStep = RecipeBatch::Size;

bool recordPackage(QSqlDatabase &database, const QString &fileName, const TPackageInfo &info, QSqlError *refusal,
                   QString *error)
{
    QSqlQuery q(database);
    q.prepare(QStringLiteral("INSERT INTO packageinfo (filename, title, arthor, intro, inputtime) "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(fileName);
    q.addBindValue(info.Title);
    q.addBindValue(info.Author);
    q.addBindValue(info.Intro);
    q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
    const bool ok = run(q, error);
    if (refusal)
        *refusal = q.lastError();
    return ok;
}

// Deletes every recipe whose package is exactly `fileName`; how many in
// `removed`.
// The planned dishes of a package's recipes, which go with them; how
// many in `removed`.
bool deletePlanDishesOf(const QSqlDatabase &database, const QString &fileName, int *removed, QString *error)
{
    QSqlQuery q(database);
    q.prepare(QStringLiteral("DELETE FROM DateMenu WHERE recipe IN (SELECT id FROM Cookbook WHERE package = ?)"));
    q.addBindValue(fileName);
    if (!run(q, error))
        return false;
    *removed += q.numRowsAffected();
    return true;
}

bool deleteRecipesOf(const QSqlDatabase &database, const QString &fileName, bool withGrams, int *removed,
                     QString *error)
{
    if (withGrams && !SearchGrams::removePackage(database, fileName, error))
        return false;
    QSqlQuery q(database);
    // = compares byte for byte: a file name differing only in case is
    // another package.
    q.prepare(QStringLiteral("DELETE FROM Cookbook WHERE package = ?"));
    q.addBindValue(fileName);
    if (!run(q, error))
        return false;
    if (removed)
        *removed = q.numRowsAffected();
    return true;
}

} // namespace

bool TMainDataModule::AddPackageInfoExecute(QString *error)
{
    QSqlDatabase database = db();
    return recordPackage(database, fileNameOf(CurPackagePath), CurPackageInfo, &m_lastRefusal, error);
}

bool TMainDataModule::AppendCurPackageExecute(QString *error)
{
    m_lastCancelled = false;
    if (!PackageDataSet.isOpen())
        return true;
    const QString library = libraryName();
    if (!m_open[MainTable]) {
        if (error)
            *error = QStringLiteral("菜谱库文件“%1”不存在、是空的或已经损坏，菜谱包没有导入。").arg(library);
        return false;
    }
    // Writing into a damaged file can spread the damage to what is still
    // sound: the file is checked first.
    QString damage;
    if (!CheckLibraryExecute(&damage)) {
        if (error)
            *error = QStringLiteral("菜谱库文件“%1”已经损坏（%2），菜谱包没有导入。请先用备份的菜谱库文件替换它。")
                         .arg(library, damage);
        return false;
    }

    PackageImport job{fileNameOf(CurPackagePath), CurPackageInfo, PackageDataSet, {}, m_hasRecipeKeys,
                      m_hasSearchGrams};
    const int nameColumn = job.recipes.fieldIndex(QStringLiteral("name"));
    for (int row = 0; row < job.recipes.rowCount(); ++row)
        job.names += (nameColumn < 0 ? QString() : job.recipes.value(row, nameColumn)) + QLatin1Char('|');
    // What the window shows of its theme is stored before the theme list
    // grows by one.
    QString engineError;
    if (!SaveCurThemeExecute(&engineError)) {
        if (error)
            *error = QStringLiteral("无法建立主题“%1”：%2").arg(job.info.Title, engineError);
        return false;
    }

    RowLocator theme = NoLocator;
    bool imported = false;
    if (isServerLibrary()) {
        const LongWork::Outcome outcome = LongWork::onServer(
            m_server,
            [&job, &theme](QSqlDatabase &database, LongWork::Control &control, QString *reason) {
                return importPackage(database, job, control, &theme, reason);
            },
            progress, error);
        imported = outcome == LongWork::Outcome::Done;
        m_lastCancelled = outcome == LongWork::Outcome::Cancelled;
    } else {
        LongWork::Control control(progress);
        QSqlDatabase database = db();
        imported = importPackage(database, job, control, &theme, error);
        m_lastCancelled = control.cancelled();
    }
    if (m_lastCancelled) {
        if (error)
            *error = QStringLiteral("导入已经取消，菜谱包“%1”没有导入，菜谱库“%2”没有任何改变。")
                         .arg(job.fileName, library);
        return false;
    }
    if (!imported)
        return false;
    announce(RecipesChanged | ThemesChanged);
    ImportedNames = job.names;
    emit themeAppended(job.info.Title, theme);
    return true;
}

bool TMainDataModule::importPackage(QSqlDatabase &database, const PackageImport &job, LongWork::Control &control,
                                    RowLocator *theme, QString *error)
{
    const QString &fileName = job.fileName;
    const RecipeTable &pkg = job.recipes;
    const int total = pkg.rowCount();
    // Columns by name: a package may order them differently or lack some,
    // and a missing one is imported as empty text.
    enum { Name, Source, Cooking, Style, Ctype, Time, Taste, Stype, Season, FieldCount };
    static const char *const fieldNames[FieldCount] = {"name", "source", "cooking", "style", "ctype",
                                                        "time", "taste", "stype", "season"};
    int column[FieldCount];
    for (int f = 0; f < FieldCount; ++f)
        column[f] = pkg.fieldIndex(QString::fromLatin1(fieldNames[f]));
    auto value = [&](int row, int f) { return column[f] < 0 ? QString() : pkg.value(row, column[f]); };

    if (!StoreQuery::begin(database, error))
        return false;
    auto fail = [&](const QString &message) {
        // A connection lost on the way is the whole story: the server
        // dropped the transaction with it.
        const bool lost = StoreEngine::connectionBroken(database);
        if (!lost)
            database.rollback();
        if (error)
            *error = lost ? StoreQuery::connectionLostText() : message;
        return false;
    };
    const QString cancelled; // the caller says it in its own words

    // The record goes first: its unique file name is what keeps a second
    // viewer importing the same file at the same moment from storing it
    // twice. That viewer waits for this transaction and is then refused.
    QString engineError;
    QSqlError refusal;
    if (!recordPackage(database, fileName, job.info, &refusal, &engineError)) {
        if (control.cancelled())
            return fail(cancelled);
        if (StoreEngine::isUniqueViolation(refusal))
            return fail(QStringLiteral("菜谱包“%1”已经导入过了，这次没有再导入。").arg(fileName));
        if (const QString refused = StoreQuery::refusalText(refusal); !refused.isEmpty())
            return fail(refused);
        return fail(QStringLiteral("无法记录菜谱包“%1”：%2").arg(fileName, engineError));
    }

    // The server takes the recipes in batches, each under a savepoint: one
    // round trip per hundred recipes instead of three per recipe. A batch
    // it refuses is taken back, and the rows from there on go one at a time
    // below, so that the refusal names its recipe as the local file does.
    std::optional<SearchGrams::Writer> grams;
    if (job.withGrams)
        grams.emplace(database);
    int firstSingleRow = 0;
    if (StoreEngine::isServer(database)) {
        const auto batchRow = [&](int row) {
            return RecipeBatch::Row{value(row, Name),
                                    StringCryp::ScrambleText(Gbk::encode(value(row, Source))),
                                    StringCryp::ScrambleText(Gbk::encode(value(row, Cooking))),
                                    {value(row, Style), value(row, Ctype), value(row, Time), value(row, Taste),
                                     value(row, Stype), value(row, Season)},
                                    value(row, Source)};
        };
        QSqlQuery savepoint(database);
        for (; firstSingleRow < total; firstSingleRow += RecipeBatch::Size) {
            if (!control.proceed(firstSingleRow, total))
                return fail(cancelled);
            QList<RecipeBatch::Row> batch;
            for (int row = firstSingleRow; row < qMin(total, firstSingleRow + RecipeBatch::Size); ++row)
                batch.append(batchRow(row));
            if (!savepoint.exec(QStringLiteral("SAVEPOINT recipes")))
                return fail(StoreQuery::failure(StoreQuery::Step::Exec, savepoint));
            if (RecipeBatch::insert(database, batch, fileName, job.withKeys, grams ? &*grams : nullptr)) {
                savepoint.exec(QStringLiteral("RELEASE SAVEPOINT recipes"));
                continue;
            }
            if (control.cancelled())
                return fail(cancelled);
            if (StoreEngine::connectionBroken(database) || !savepoint.exec(QStringLiteral("ROLLBACK TO SAVEPOINT recipes")))
                return fail(StoreQuery::connectionLostText());
            break;
        }
    }

    QSqlQuery insert(database);
    if (!insert.prepare(QStringLiteral("INSERT INTO Cookbook (name, source, cooking, style, ctype, time, taste, "
                                       "stype, season, package) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")))
        return fail(StoreQuery::failure(StoreQuery::Step::Prepare, errorText(insert)));
    insert.bindValue(9, fileName);
    std::optional<RecipeKeysTable::Writer> keys;
    if (job.withKeys)
        keys.emplace(database);
    QByteArray unscrambled;
    for (int row = firstSingleRow; row < total; ++row) {
        if (row % ProgressStep == 0 && !control.proceed(row, total))
            return fail(cancelled);
        const QString name = value(row, Name);
        insert.bindValue(0, name);
        const QByteArray scrambledSource = StringCryp::ScrambleText(Gbk::encode(value(row, Source)));
        insert.bindValue(1, scrambledSource);
        insert.bindValue(2, StringCryp::ScrambleText(Gbk::encode(value(row, Cooking))));
        insert.bindValue(3, value(row, Style));
        insert.bindValue(4, value(row, Ctype));
        insert.bindValue(5, value(row, Time));
        insert.bindValue(6, value(row, Taste));
        insert.bindValue(7, value(row, Stype));
        insert.bindValue(8, value(row, Season));
        if (insert.exec()) {
            const std::optional<RowLocator> id = StoreQuery::insertedId(insert);
            // The pinyin worked out once, for its own tables and for the pairs.
            const RecipeKeys spelled = keys ? PinyinReader::shared().keysFor(name, value(row, Source)) : RecipeKeys();
            if (keys && (!id || !keys->write(*id, spelled, &engineError)))
                return fail(QStringLiteral("无法导入第 %1 个菜谱“%2”：%3").arg(row + 1).arg(name, engineError));
            // The text as the search sees it: unscrambled from what is stored.
            if (grams && id)
                grams->add(*id, name, StringCryp::UnscrambleInto(scrambledSource, unscrambled), spelled.namePinyin,
                           spelled.sourcePinyin);
            continue;
        }
        if (control.cancelled())
            return fail(cancelled);
        const QString refusedField = StoreEngine::refusedConstraint(insert.lastError());
        if (refusedField.isEmpty()) {
            const QString refused = StoreQuery::refusalText(insert.lastError());
            return fail(refused.isEmpty()
                            ? QStringLiteral("无法导入第 %1 个菜谱“%2”：%3").arg(row + 1).arg(name, errorText(insert))
                            : refused);
        }
        QString refused = fileName; // the package column holds the file name
        for (int f = 0; f < FieldCount; ++f) {
            if (refusedField == QLatin1String(fieldNames[f]))
                refused = value(row, f);
        }
        return fail(QStringLiteral("无法导入第 %1 个菜谱“%2”：%3“%4”太长，菜谱库里放不下。整个菜谱包都没有导入。")
                        .arg(row + 1)
                        .arg(name, packageFieldLabel(refusedField), refused));
    }
    insert.finish();
    if (grams && !grams->flush(&engineError))
        return fail(control.cancelled() ? cancelled
                                        : QStringLiteral("无法记录菜谱包“%1”的搜索索引：%2").arg(fileName, engineError));

    // Every recipe is in; what is left is quick unless the server stalls.
    if (!control.proceed(total, total))
        return fail(cancelled);
    const std::optional<RowLocator> row = insertTheme(database, job.info.Title, job.names, &engineError);
    if (!row)
        return fail(control.cancelled() ? cancelled
                                        : QStringLiteral("无法建立主题“%1”：%2").arg(job.info.Title, engineError));
    if (!control.mayCommit())
        return fail(cancelled);
    if (!database.commit())
        return fail(StoreQuery::failure(StoreQuery::Step::Commit, database.lastError()));
    *theme = *row;
    return true;
}

bool TMainDataModule::SearchPackageInfo(const QString &path, RowLocator *row) const
{
    // Before any package file was chosen there is nothing to look up.
    if (CurPackagePath.isEmpty() || !m_open[PackagesInfoTable])
        return false;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM packageinfo WHERE filename = ? ORDER BY id LIMIT 1"));
    q.addBindValue(fileNameOf(path));
    if (!q.exec() || !q.next())
        return false;
    if (row)
        *row = q.value(0).toLongLong();
    return true;
}

QList<PackageInfoRow> TMainDataModule::packageInfos() const
{
    QList<PackageInfoRow> rows;
    if (!m_open[PackagesInfoTable])
        return rows;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, title, intro, filename, inputtime, arthor FROM packageinfo ORDER BY id")))
        return rows;
    while (q.next())
        rows.append(packageInfoFromQuery(q));
    return rows;
}

std::optional<PackageInfoRow> TMainDataModule::packageInfo(RowLocator locator) const
{
    if (!m_open[PackagesInfoTable])
        return std::nullopt;
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, title, intro, filename, inputtime, arthor FROM packageinfo WHERE id = ?"));
    q.addBindValue(locator);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return packageInfoFromQuery(q);
}

bool TMainDataModule::DeletePackageExecute(RowLocator packageRow, QString *error)
{
    m_lastCancelled = false;
    const std::optional<PackageInfoRow> info = packageInfo(packageRow);
    if (!info)
        return true;
    if (!isServerLibrary()) {
        QSqlDatabase database = db();
        database.transaction();
        QSqlQuery q(database);
        q.prepare(QStringLiteral("DELETE FROM packageinfo WHERE id = ?"));
        q.addBindValue(packageRow);
        m_removingPackage = true;
        const bool removed = run(q, error) && DeletePackageByName(info->filename, error);
        m_removingPackage = false;
        if (!removed) {
            m_planRemoved = 0;
            database.rollback();
            return false;
        }
        if (!StoreQuery::commit(database, error)) {
            m_planRemoved = 0;
            return false;
        }
        tellPlanRemoved();
        return true;
    }

    // On a server the package's recipes go in one statement that may take
    // long; it runs on a connection of its own and may be cancelled.
    const bool withGrams = m_hasSearchGrams;
    const bool withPlan = m_hasPlan;
    int planRemoved = 0;
    const LongWork::Outcome outcome = LongWork::onServer(
        m_server,
        [&](QSqlDatabase &database, LongWork::Control &control, QString *reason) {
            if (!StoreQuery::begin(database, reason))
                return false;
            QSqlQuery q(database);
            q.prepare(QStringLiteral("DELETE FROM packageinfo WHERE id = ?"));
            q.addBindValue(packageRow);
            planRemoved = 0;
            if (run(q, reason) && (!withPlan || deletePlanDishesOf(database, info->filename, &planRemoved, reason))
                && deleteRecipesOf(database, info->filename, withGrams, nullptr, reason)
                && control.mayCommit())
                return StoreQuery::commit(database, reason);
            if (!StoreEngine::connectionBroken(database))
                database.rollback();
            return false;
        },
        progress, error);
    if (outcome == LongWork::Outcome::Cancelled) {
        m_lastCancelled = true;
        if (error)
            *error = QStringLiteral("删除已经取消，菜谱包“%1”还在，菜谱库“%2”没有任何改变。")
                         .arg(info->title, libraryName());
        return false;
    }
    if (outcome != LongWork::Outcome::Done)
        return false;
    announce(RecipesChanged);
    m_planRemoved = planRemoved;
    tellPlanRemoved();
    if (m_current.package == info->filename && m_current.locator != NoLocator && !recipe(m_current.locator))
        m_current = {};
    return true;
}

bool TMainDataModule::DeletePackageByName(const QString &fileName, QString *error)
{
    int removed = 0;
    int planRemoved = 0;
    if ((m_hasPlan && !deletePlanDishesOf(db(), fileName, &planRemoved, error))
        || !deleteRecipesOf(db(), fileName, m_hasSearchGrams, &removed, error))
        return false;
    if (removed > 0)
        announce(RecipesChanged);
    m_planRemoved += planRemoved;
    // Inside a package's removal it is told once that is committed.
    if (!m_removingPackage)
        tellPlanRemoved();
    if (m_current.package == fileName && m_current.locator != NoLocator && !recipe(m_current.locator))
        m_current = {};
    return true;
}
