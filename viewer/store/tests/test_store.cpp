/*
 * Exercises the library store: the fixed scrambling of stored texts, how opening reports a
 * missing, damaged or locked file, the character widths of the recipe fields, and how locators,
 * batched changes and index queries behave. Each test builds its own TempLibrary in a temporary
 * application directory and opens a TMainDataModule on it. Where the file itself matters, the test
 * checks it through a separate QSqlDatabase connection or raw statements. TEST_P tests repeat on
 * each engine, and the others work on the file under data/.
 */
#include "libraryfixture.h"
#include "testfiles.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using StringCryp::ScrambleText;
using StringCryp::UnscrambleText;

// --- scrambling -------------------------------------------------------------

TEST(Scramble, LengthsFollowTheBlockRule)
{
    // Each pair is input length and expected output length. The expected length is the input
    // rounded down to a multiple of 64, plus two more 64-byte blocks: 63 gives 128, while 64 and
    // 65 give 192.
    const struct { int in; int out; } cases[] = {{0, 128}, {1, 128}, {63, 128}, {64, 192}, {65, 192}, {128, 256}};
    for (const auto &c : cases)
        EXPECT_EQ(ScrambleText(QByteArray(c.in, 'x')).size(), c.out) << c.in;
    // Even empty input yields two blocks, all spaces, and unscrambling them gives an empty array
    // back, so the padding is dropped again.
    EXPECT_EQ(ScrambleText({}), QByteArray(128, ' '));
    EXPECT_EQ(UnscrambleText(ScrambleText({})), QByteArray());
}

TEST(Scramble, RoundTripTrimsOnlyTheEnds)
{
    const QByteArray inner = Gbk::encode(u"  \r\n鸡胸肉 300克\r\n花生米 50克\r\n\t葱 2根  \r\n");
    const QByteArray expected = Gbk::encode(u"鸡胸肉 300克\r\n花生米 50克\r\n\t葱 2根");
    EXPECT_EQ(UnscrambleText(ScrambleText(inner)), expected);

    // Every length around the block edges, with double-byte characters
    // landing on every offset.
    for (int n = 0; n < 200; ++n) {
        // The string is 2n + 2 bytes of GBK, so lengths run from 2 to 400. Each double-byte
        // character starts at an odd offset, so one straddles offsets 63 and 64 once n is large
        // enough. The plain letters at both ends keep the trimming away from the characters.
        QByteArray s = "a" + Gbk::encode(QString(n, QChar(0x83DC))) + "b"; // 菜
        EXPECT_EQ(UnscrambleText(ScrambleText(s)), s) << n;
    }
}

TEST(Scramble, ActuallyMovesBytes)
{
    // 64 distinct bytes, so each position of the scrambled block names exactly one source
    // position.
    QByteArray plain;
    for (int i = 0; i < 64; ++i)
        plain.append(char('0' + i % 64));
    const QByteArray scrambled = ScrambleText(plain);
    EXPECT_NE(scrambled.left(64), plain);
    // The stored form must stay as it is: a different permutation could not
    // read existing libraries.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(scrambled[i], plain[(37 * i + 11) % 64]) << i;
}

TEST(Scramble, UnscrambleIgnoresPartialBlocks)
{
    const QByteArray s = ScrambleText("hello");
    // Three stray bytes after the 128-byte scrambled form make an incomplete block, which is
    // dropped while the text still comes back.
    EXPECT_EQ(UnscrambleText(s + "xyz"), "hello");
    EXPECT_EQ(UnscrambleText(QByteArray(63, 'q')), QByteArray());
}

// --- opening ----------------------------------------------------------------

TEST(Store, MissingFileReportsAndLeavesTablesClosed)
{
    TempLibrary lib(false);
    QStringList messages;
    lib.store->showMessage = [&](const QString &m) { messages << m; };
    // A missing file does not make OpenMDBExecute fail. It returns true and reports once through
    // showMessage, every table stays closed, and the reads below answer zero, empty or false.
    EXPECT_TRUE(lib.store->OpenMDBExecute());
    EXPECT_EQ(messages, QStringList{QStringLiteral("找不到数据库。")});
    for (int t = 0; t < TMainDataModule::TableCount; ++t)
        EXPECT_FALSE(lib.store->isOpen(TMainDataModule::Table(t)));
    EXPECT_EQ(lib.store->recipeCount(), 0);
    EXPECT_TRUE(lib.store->indexRows("style", "taste", 499).isEmpty());
    EXPECT_FALSE(lib.store->moveTo(1));
}

TEST(Store, TablesMatchWithoutCaseAndMissingOnesStayClosed)
{
    TempLibrary lib(false);
    QDir().mkpath(lib.appDir() + "data");
    // Only the recipe table and the source list are created, under names whose case differs from
    // the store's own, so matching and absent tables are both covered.
    onLibraryFile(lib.appDir(),
                  {"CREATE TABLE COOKBOOK (id INTEGER PRIMARY KEY, name TEXT, source BLOB, cooking BLOB,"
                   " style TEXT, ctype TEXT, time TEXT, taste TEXT, stype TEXT, season TEXT, package TEXT)",
                   "INSERT INTO COOKBOOK (name, style) VALUES ('x', 'y')", "CREATE TABLE sourcelist (name TEXT)"});
    lib.open();
    EXPECT_TRUE(lib.store->isOpen(TMainDataModule::MainTable));
    EXPECT_TRUE(lib.store->isOpen(TMainDataModule::SourceListTable));
    EXPECT_FALSE(lib.store->isOpen(TMainDataModule::ThemeTable));
    EXPECT_FALSE(lib.store->isOpen(TMainDataModule::StyleTable));
    EXPECT_EQ(lib.store->recipeCount(), 1);
}

TEST(Store, DamagedFileIsAnEngineError)
{
    TempLibrary lib(false);
    QDir().mkpath(lib.appDir() + "data");
    QFile f(lib.appDir() + "data/cookbook.mdb");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file is present but is not a database, so unlike the missing file, opening returns false
    // and fills in the error text.
    f.write(QByteArray(4096, 'Z'));
    f.close();
    QString error;
    EXPECT_FALSE(lib.store->OpenMDBExecute(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(lib.store->isOpen(TMainDataModule::MainTable));
}

// Each damaged library names its real cause, not a text about a query
// that was never run.
TEST(Store, DamagedLibraryReportsTheEnginesReason)
{
    TempLibrary good;
    good.open();
    good.store->beginChanges();
    // 300 recipes with 200- and 400-character texts push the file past 100000 bytes, so both
    // truncations below cut away real content.
    for (int i = 0; i < 300; ++i)
        good.add(QStringLiteral("菜%1").arg(i), "川菜", "麻辣", QString(200, QChar(0x8089)), QString(400, QChar(0x7092)));
    ASSERT_TRUE(good.store->commitChanges());
    good.store.reset();
    const QByteArray whole = readFile(good.appDir() + "data/cookbook.mdb");
    ASSERT_GT(whole.size(), 100000);

    QByteArray flipped = whole;
    // SQLite files start with a fixed header string, so changing its fourth byte makes the engine
    // reject the file.
    flipped[3] = 'X'; // "SQLite format 3" no more
    const struct {
        const char *name;
        QByteArray bytes;
        const char *cause;
    } cases[] = {
        {"truncated at half", whole.left(whole.size() / 2), "malformed"},
        {"truncated at 1000 bytes", whole.left(1000), "malformed"},
        {"flipped header byte", flipped, "not a database"},
        {"text file", QByteArray("家常菜谱\r\n").repeated(500), "not a database"},
    };
    // Each case writes its bytes into a fresh library with no file and expects the engine's own
    // wording: malformed for a truncated file, not a database for a broken header or plain text.
    for (const auto &c : cases) {
        TempLibrary lib(false);
        writeFile(lib.appDir() + "data/cookbook.mdb", c.bytes);
        QString error;
        EXPECT_FALSE(lib.store->OpenMDBExecute(&error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.cause))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(lib.store->isOpen(TMainDataModule::MainTable)) << c.name;
    }
}

TEST(Store, LockedLibraryReportsTheLock)
{
    TempLibrary lib;
    {
        // A second connection holds an exclusive transaction on the same file, so the store's open
        // fails and its error must mention the lock.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
        other.setDatabaseName(lib.appDir() + "data/cookbook.mdb");
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        QString error;
        EXPECT_FALSE(lib.store->OpenMDBExecute(&error));
        EXPECT_TRUE(error.contains("locked")) << error.toStdString();
        // The rollback and the end of this scope come before removeDatabase, because Qt expects no
        // query or database object of that connection to be alive when it is removed.
        q.exec("ROLLBACK");
    }
    QSqlDatabase::removeDatabase("locker");
}

TEST(Store, CreatedFileCarriesVersionAndIngredientIndex)
{
    TempLibrary lib;
    lib.open();
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
    db.setDatabaseName(lib.appDir() + "data/cookbook.mdb");
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        // sqlite_master keeps each index's SQL, and namelength must index the name length in
        // descending order.
        ASSERT_TRUE(q.exec("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'namelength'"));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toString().contains("length(name) DESC"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("inspect");
}

// --- widths and locators ------------------------------------------------------

KS_ON_BOTH_ENGINES(StoreOnEngines);

TEST_P(StoreOnEngines, WidthsAreEnforcedByTheFileAndNamed)
{
    TempLibrary lib(GetParam());
    lib.open();
    // Limits in characters per field: package 255, name 60, every other category field 10.
    const struct { const char *field; int width; } widths[] = {
        {"name", 60}, {"style", 10}, {"ctype", 10}, {"time", 10}, {"taste", 10}, {"stype", 10}, {"season", 10}, {"package", 255},
    };
    for (const auto &w : widths) {
        for (int extra : {0, 1}) {
            CookbookRow row;
            row.name = "n";
            // Widths count characters, not bytes: a Chinese text fills them too.
            const QString value(w.width + extra, QChar(0x6C64)); // 汤
            if (QLatin1String(w.field) == QLatin1String("name")) row.name = value;
            if (QLatin1String(w.field) == QLatin1String("style")) row.style = value;
            if (QLatin1String(w.field) == QLatin1String("ctype")) row.ctype = value;
            if (QLatin1String(w.field) == QLatin1String("time")) row.time = value;
            if (QLatin1String(w.field) == QLatin1String("taste")) row.taste = value;
            if (QLatin1String(w.field) == QLatin1String("stype")) row.stype = value;
            if (QLatin1String(w.field) == QLatin1String("season")) row.season = value;
            if (QLatin1String(w.field) == QLatin1String("package")) row.package = value;
            QString error;
            // At the width the value must be stored and read back unchanged. One character more,
            // for name 61, must be refused with an error that names the field.
            const auto locator = lib.store->appendRecipe(row, &error);
            if (extra == 0) {
                EXPECT_TRUE(locator.has_value()) << w.field << " " << error.toStdString();
                if (locator) {
                    ASSERT_TRUE(lib.store->moveTo(*locator));
                    EXPECT_EQ(lib.store->currentRecipe().field(w.field), value);
                }
            } else {
                EXPECT_FALSE(locator.has_value()) << w.field;
                EXPECT_TRUE(error.contains(QLatin1String(w.field))) << error.toStdString();
            }
        }
    }
}

// A library written by the first release: the narrow recipe table, at
// version 1, holding rows, a gap left by a deleted recipe, a theme and a
// package record.
TEST(Store, NarrowLibraryIsWidenedKeepingRowsAndLocators)
{
    // Swaps in the old narrow table, where name allows 50 characters and time 4. Row 9 is inserted
    // and deleted so AUTOINCREMENT has already used id 9. user_version 1 marks the old schema for
    // the upgrade that runs on open.
    TempLibrary lib;
    onLibraryFile(lib.appDir(), {
        "DROP TABLE Cookbook",
        R"(CREATE TABLE Cookbook (id INTEGER PRIMARY KEY AUTOINCREMENT,
            name TEXT DEFAULT '' CONSTRAINT name CHECK (length(name) <= 50), source BLOB, cooking BLOB,
            style TEXT DEFAULT '' CONSTRAINT style CHECK (length(style) <= 10),
            ctype TEXT DEFAULT '' CONSTRAINT ctype CHECK (length(ctype) <= 10),
            time TEXT DEFAULT '' CONSTRAINT time CHECK (length(time) <= 4),
            taste TEXT DEFAULT '' CONSTRAINT taste CHECK (length(taste) <= 10),
            stype TEXT DEFAULT '' CONSTRAINT stype CHECK (length(stype) <= 10),
            season TEXT DEFAULT '' CONSTRAINT season CHECK (length(season) <= 10),
            package TEXT DEFAULT '' CONSTRAINT package CHECK (length(package) <= 255)) STRICT)",
        "INSERT INTO Cookbook (id, name, time, package) VALUES (3, '红烧肉', '30分', 'a.cpk'), (7, '清蒸鱼', '', 'b.cpk')",
        "INSERT INTO Cookbook (id, name) VALUES (9, '已删除')",
        "DELETE FROM Cookbook WHERE id = 9",
        "INSERT INTO themes (name, themelist) VALUES ('家常', '红烧肉|')",
        "INSERT INTO packageinfo (title, filename) VALUES ('甲', 'a.cpk')",
        "PRAGMA user_version = 1",
    });

    lib.open();
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
    const auto kept = lib.store->recipe(3);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->name, QStringLiteral("红烧肉"));
    EXPECT_EQ(kept->time, QStringLiteral("30分"));
    EXPECT_EQ(kept->package, QStringLiteral("a.cpk"));
    ASSERT_TRUE(lib.store->recipe(7).has_value());
    EXPECT_EQ(lib.store->themes().size(), 1);
    EXPECT_EQ(lib.store->packageInfos().size(), 1);

    // Now wide enough for a package's longest values, and the deleted
    // recipe's id is not handed out again.
    const RowLocator added = lib.add(QString(60, QLatin1Char('n')));
    EXPECT_GT(added, 9);
    CookbookRow longTime;
    longTime.time = QStringLiteral("120分钟以上");
    QString error;
    EXPECT_TRUE(lib.store->appendRecipe(longTime, &error).has_value()) << error.toStdString();
}

TEST_P(StoreOnEngines, LocatorsAreNeverReused)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator a = lib.add("红烧肉");
    const RowLocator b = lib.add("糖醋排骨");
    ASSERT_TRUE(lib.store->moveTo(a));
    ASSERT_TRUE(lib.store->deleteRecipe(b));
    const RowLocator c = lib.add("清蒸鱼");
    EXPECT_NE(c, b);
    EXPECT_FALSE(lib.store->recipe(b).has_value());
    EXPECT_FALSE(lib.store->moveTo(b));
    EXPECT_EQ(lib.store->currentLocator(), a); // a failed move keeps the page's row
    EXPECT_EQ(lib.store->currentRecipe().name, QStringLiteral("红烧肉"));

    // Removing the last row and reopening must not hand its key out again.
    ASSERT_TRUE(lib.store->deleteRecipe(c));
    // A new store reads the key sequence from the file, so a d greater than c shows that the freed
    // largest key stays used after reopening.
    const auto reopened = lib.newStore();
    ASSERT_TRUE(reopened->OpenMDBExecute());
    CookbookRow row;
    row.name = "新菜";
    const auto d = reopened->appendRecipe(row);
    ASSERT_TRUE(d.has_value());
    EXPECT_GT(*d, c);
}

// Changes begun together end together: a recipe added or removed inside
// them neither commits them early nor survives their rollback.
TEST_P(StoreOnEngines, ChangesRollBackWhole)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator kept = lib.add("红烧肉");
    // Inside beginChanges, lib.add and deleteRecipe join the open batch instead of committing
    // alone, and rollbackChanges undoes all three.
    ASSERT_TRUE(lib.store->beginChanges());
    lib.add("糖醋排骨");
    ASSERT_TRUE(lib.store->deleteRecipe(kept));
    lib.add("清蒸鱼");
    lib.store->rollbackChanges();

    EXPECT_EQ(lib.sql({QStringLiteral("SELECT count(*) FROM Cookbook")}).toInt(), 1);
    EXPECT_TRUE(lib.store->recipe(kept).has_value());
    QList<TMainDataModule::SearchHit> hits;
    // The name search must also forget the rolled-back recipe while still finding the kept one.
    EXPECT_FALSE(lib.store->SearchCookBookName(QStringLiteral("排骨"), hits));
    EXPECT_TRUE(lib.store->SearchCookBookName(QStringLiteral("红烧"), hits));

    // And a single change on its own still commits.
    lib.add("清蒸鱼");
    EXPECT_EQ(lib.sql({QStringLiteral("SELECT count(*) FROM Cookbook")}).toInt(), 2);
}

TEST_P(StoreOnEngines, IndexRowsFollowTableOrderAndLimit)
{
    TempLibrary lib(GetParam());
    lib.open();
    ASSERT_TRUE(lib.store->beginChanges());
    for (int i = 0; i < 600; ++i)
        lib.add(QStringLiteral("菜%1").arg(i), QStringLiteral("川菜"), i % 2 ? QStringLiteral("麻辣") : QString());
    ASSERT_TRUE(lib.store->commitChanges());
    // The upper-case field still matches. The limit of 499 cuts the 600 rows in insertion order,
    // so the last row is 菜498 and rows[1], with i = 1, carries 麻辣.
    const QList<IndexRow> rows = lib.store->indexRows("STYLE", "taste", 499);
    ASSERT_EQ(rows.size(), 499);
    EXPECT_EQ(rows.first().name, QStringLiteral("菜0"));
    EXPECT_EQ(rows.last().name, QStringLiteral("菜498"));
    EXPECT_EQ(rows[1].second, QStringLiteral("麻辣"));
    // Only known category fields reach the query.
    EXPECT_TRUE(lib.store->indexRows("name; DROP TABLE Cookbook", "taste", 499).isEmpty());
    EXPECT_EQ(lib.store->recipeCount(), 600);
}
