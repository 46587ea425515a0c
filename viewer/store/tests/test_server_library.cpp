// What only a library on a server has: clients that hear each other,
// roles that may only read, connections that break, a server that is not
// there, and a locale of the server's own.
#include "libraryfixture.h"
#include "LibraryCopy.h"
#include "ServerLibrary.h"
#include "packagefixture.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <thread>

#include <signal.h>

namespace {

struct ServerLibraryTest : testing::Test
{
    TempLibrary lib{Engine::Server};

    void SetUp() override { lib.open(); }

    // Loads a package file of the given recipes as the package manager does.
    void choosePackage(TMainDataModule &store, const QString &fileName, std::initializer_list<PackageRecipe> recipes)
    {
        const QString path = lib.appDir() + "packages/" + fileName;
        writePackage(path, packageHeader(QStringLiteral("家常菜")), packageRecipes(recipes));
        store.CurPackagePath = path;
        ASSERT_TRUE(ReadPackageFile(path, &store.PackageDataSet, &store.CurPackageInfo));
    }
};

} // namespace

TEST_F(ServerLibraryTest, AnotherClientHearsImportsRemovalsAndThemesButNotItself)
{
    const auto other = lib.newStore();
    ASSERT_TRUE(other->OpenMDBExecute());
    QSignalSpy heard(other.get(), &TMainDataModule::changedElsewhere);
    QSignalSpy added(other.get(), &TMainDataModule::recipesAddedElsewhere);
    QSignalSpy removed(other.get(), &TMainDataModule::recipesRemovedElsewhere);
    QSignalSpy self(lib.store.get(), &TMainDataModule::changedElsewhere);
    QSignalSpy selfAdded(lib.store.get(), &TMainDataModule::recipesAddedElsewhere);

    choosePackage(*lib.store, "a.cpk", {{"红烧肉", "五花肉 500克", "", ""}});
    QString error;
    ASSERT_TRUE(lib.store->AppendCurPackageExecute(&error)) << error.toStdString();
    // Well within the two seconds a kitchen screen may lag behind.
    ASSERT_TRUE(added.wait(2000));
    EXPECT_EQ(added.last()[0].value<QList<CookbookRow>>().first().name, QStringLiteral("红烧肉"));
    ASSERT_TRUE(heard.wait(2000));
    EXPECT_EQ(heard.last()[0].toInt(), int(TMainDataModule::ThemesChanged));
    EXPECT_EQ(other->recipeCount(), 1);

    heard.clear();
    const RowLocator pork = added.last()[0].value<QList<CookbookRow>>().first().locator;
    ASSERT_TRUE(lib.store->DeletePackageExecute(lib.store->packageInfos().first().locator, &error));
    ASSERT_TRUE(removed.wait(2000));
    EXPECT_TRUE(removed.last()[0].value<RecipeRanges>().contains(pork));
    EXPECT_EQ(other->recipeCount(), 0);

    // A theme written back unchanged is no news; a changed one is.
    heard.clear();
    const ThemeRow theme = lib.store->themes().first();
    ASSERT_TRUE(lib.store->SaveTheme({theme.locator, theme.name, ThemeList::split(theme.themelist)}));
    EXPECT_FALSE(heard.wait(500));
    ASSERT_TRUE(lib.store->SaveTheme({theme.locator, QStringLiteral("周末"), {}}));
    ASSERT_TRUE(heard.wait(2000));
    EXPECT_EQ(heard.last()[0].toInt(), int(TMainDataModule::ThemesChanged));
    EXPECT_EQ(other->themes().first().name, QStringLiteral("周末"));

    EXPECT_TRUE(self.isEmpty());
    EXPECT_TRUE(selfAdded.isEmpty());
}

TEST_F(ServerLibraryTest, ARoleThatMayOnlyReadSeesTheLibraryAndChangesNothing)
{
    lib.add(QStringLiteral("红烧肉"));
    lib.server->exec({"DROP ROLE IF EXISTS reader", "CREATE ROLE reader LOGIN",
                      "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"});
    EXPECT_TRUE(lib.store->isWritable());

    TMainDataModule child(lib.appDir());
    child.setServer(lib.server->connection(QStringLiteral("reader")));
    QString error;
    ASSERT_TRUE(child.OpenMDBExecute(&error)) << error.toStdString();
    EXPECT_FALSE(child.isWritable());
    EXPECT_EQ(child.recipeCount(), 1);
    QList<TMainDataModule::SearchHit> hits;
    EXPECT_TRUE(child.SearchCookBookName(QStringLiteral("hongshao"), hits));

    const QString readOnly = QStringLiteral("这个共享菜谱库只允许查看");
    CookbookRow row;
    row.name = QStringLiteral("清蒸鱼");
    EXPECT_FALSE(child.appendRecipe(row, &error));
    EXPECT_EQ(error, readOnly);
    EXPECT_FALSE(child.appendTheme(QStringLiteral("早餐"), {}, &error));
    EXPECT_EQ(error, readOnly);
    choosePackage(child, "a.cpk", {{"鱼香肉丝", "", "", ""}});
    EXPECT_FALSE(child.AppendCurPackageExecute(&error));
    EXPECT_EQ(error, readOnly);
    EXPECT_EQ(lib.store->recipeCount(), 1);
    EXPECT_TRUE(lib.store->packageInfos().isEmpty());
    lib.server->exec({"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM reader"});
}

// The connection is cut under the store (as when the server restarts or the
// network drops): the action that meets the cut fails and says so, the next
// one connects anew, and an import cut in the middle left nothing behind.
TEST_F(ServerLibraryTest, ACutConnectionLosesNothingAndTheNextActionReconnects)
{
    lib.add(QStringLiteral("红烧肉"));
    QSignalSpy refreshed(lib.store.get(), &TMainDataModule::changedElsewhere);
    choosePackage(*lib.store, "a.cpk", {{"鱼香肉丝", "", "", ""}, {"地三鲜", "", "", ""}});

    // The import is held at its theme, after its recipes, while another
    // client keeps the theme table; then its connection is cut.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
    holder.setConnectOptions(lib.server->connection());
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery hold(holder);
        ASSERT_TRUE(hold.exec("BEGIN"));
        ASSERT_TRUE(hold.exec("LOCK TABLE themes IN ACCESS EXCLUSIVE MODE"));
        std::thread cutter([connection = lib.server->connection()] {
            // Waits until the import waits for the lock, then cuts every
            // connection of the store, as a network gone down would.
            for (int tries = 0; tries < 200; ++tries) {
                const QVariant cut = onServer(connection,
                                              {"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                               "WHERE datname = current_database() AND application_name = 'kitchenshelf' "
                                               "AND EXISTS (SELECT 1 FROM pg_stat_activity WHERE "
                                               "datname = current_database() AND wait_event_type = 'Lock')"});
                if (cut.toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Until the server has ended them all.
            for (int tries = 0; tries < 200; ++tries) {
                if (onServer(connection, {"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND application_name = 'kitchenshelf'"})
                        .toInt()
                    == 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        QString error;
        EXPECT_FALSE(lib.store->AppendCurPackageExecute(&error));
        cutter.join();
        EXPECT_TRUE(error.contains(QStringLiteral("连接断了"))) << error.toStdString();
        ASSERT_TRUE(hold.exec("ROLLBACK"));
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));

    // The next action works on a new connection and finds no trace of the
    // cut import; the window is told to look again.
    EXPECT_EQ(lib.store->recipeCount(), 1);
    EXPECT_TRUE(lib.store->packageInfos().isEmpty());
    EXPECT_TRUE(lib.store->themes().isEmpty());
    EXPECT_TRUE(refreshed.wait(2000));
    QString error;
    EXPECT_TRUE(lib.store->AppendCurPackageExecute(&error)) << error.toStdString();
    EXPECT_EQ(lib.store->recipeCount(), 3);
}

// Work cancelled while one of its statements is in flight: the server is
// asked to stop the statement, or, when the server has stopped answering
// altogether, the work's connection is cut. Either way the library stays
// exactly as it was, and the same work goes through afterwards.
TEST_F(ServerLibraryTest, WorkCancelledInFlightLeavesTheLibraryAsItWas)
{
    lib.add(QStringLiteral("红烧肉"), {}, {}, QStringLiteral("五花肉 500克"));
    choosePackage(*lib.store, "a.cpk", {{"鱼香肉丝", "猪里脊 200克", "", ""}, {"地三鲜", "茄子 1个", "", ""}});
    QString error;
    ASSERT_TRUE(lib.store->AppendCurPackageExecute(&error)) << error.toStdString();
    const RowLocator imported = lib.store->packageInfos().first().locator;
    choosePackage(*lib.store, "b.cpk", {{"回锅肉", "五花肉 300克", "", ""}});

    enum Work { Import, Removal };
    const struct
    {
        Work work;
        const char *lock; // held by another client: the work waits on it
        bool stall;       // the server then stops answering
    } cases[] = {
        {Import, "LOCK TABLE themes IN ACCESS EXCLUSIVE MODE", false},
        {Import, "LOCK TABLE themes IN ACCESS EXCLUSIVE MODE", true},
        {Removal, "LOCK TABLE cookbook IN SHARE MODE", false},
        {Removal, "LOCK TABLE cookbook IN SHARE MODE", true},
    };
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
    holder.setConnectOptions(lib.server->connection());
    ASSERT_TRUE(holder.open());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.work == Import ? "import" : "removal") << (c.stall ? ", stalled" : ""));
        const QStringList before = libraryContents(lib);
        QSqlQuery hold(holder);
        ASSERT_TRUE(hold.exec("BEGIN"));
        ASSERT_TRUE(hold.exec(QString::fromLatin1(c.lock)));
        qint64 stopped = 0;
        lib.store->progress = [&](qint64, qint64) {
            const qint64 waiting = onServer(lib.server->connection(),
                                            {"SELECT coalesce(max(pid), 0) FROM pg_stat_activity WHERE datname = "
                                             "current_database() AND wait_event_type = 'Lock'"})
                                       .toLongLong();
            if (waiting == 0)
                return true;
            if (c.stall && ::kill(pid_t(waiting), SIGSTOP) == 0)
                stopped = waiting;
            return false;
        };
        const bool done = c.work == Import ? lib.store->AppendCurPackageExecute(&error)
                                           : lib.store->DeletePackageExecute(imported, &error);
        lib.store->progress = {};
        if (stopped)
            ::kill(pid_t(stopped), SIGCONT);
        EXPECT_EQ(stopped != 0, c.stall);
        EXPECT_FALSE(done);
        EXPECT_TRUE(lib.store->lastWorkCancelled());
        EXPECT_TRUE(error.contains(QStringLiteral("没有任何改变"))) << error.toStdString();
        ASSERT_TRUE(hold.exec("ROLLBACK"));
        EXPECT_EQ(libraryContents(lib), before);
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));

    ASSERT_TRUE(lib.store->AppendCurPackageExecute(&error)) << error.toStdString();
    ASSERT_TRUE(lib.store->DeletePackageExecute(imported, &error)) << error.toStdString();
    EXPECT_EQ(lib.store->recipeCount(), 2);
    QStringList files;
    for (const PackageInfoRow &info : lib.store->packageInfos())
        files << info.filename;
    EXPECT_EQ(files, QStringList{"b.cpk"});
}

// The name a library on a server goes by, which keys the viewer's single
// instance: one for every spelling of one library, another for any other,
// and never a password.
TEST(ServerLibrary, IdentityIsTheSameForEverySpellingOfOneLibraryOnly)
{
    // The port libpq takes when none is written.
    qunsetenv("PGPORT");
    const struct
    {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"host=/run/pg port=5432 dbname=kitchen user=mama", "  user=mama dbname=kitchen   host=/run/pg", true},
        {"host=/run/pg dbname=kitchen user=mama", "host='/run/pg' dbname=kitchen user=mama port=5432", true},
        {"host=/run/pg user=mama", "host=/run/pg user=mama dbname=mama", true},
        {"host=/run/pg dbname=kitchen user=mama password=secret", "host=/run/pg dbname=kitchen user=mama", true},
        {"host=/run/pg dbname=kitchen connect_timeout=3 sslmode=disable", "host=/run/pg dbname=kitchen", true},
        {"kitchen", "service=kitchen", true},
        {"host=/run/pg dbname=kitchen", "host=/run/pg dbname=study", false},
        {"host=192.168.1.10 dbname=kitchen", "host=192.168.1.11 dbname=kitchen", false},
        {"host=/run/pg dbname=kitchen port=5432", "host=/run/pg dbname=kitchen port=5433", false},
        {"host=/run/pg dbname=kitchen user=mama", "host=/run/pg dbname=kitchen user=papa", false},
        {"kitchen", "study", false},
        {"service=kitchen", "host=/run/pg dbname=kitchen", false},
    };
    for (const auto &c : cases) {
        const QString a = ServerLibrary::identity(QString::fromUtf8(c.a));
        const QString b = ServerLibrary::identity(QString::fromUtf8(c.b));
        EXPECT_FALSE(a.isEmpty()) << c.a;
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b << ": " << a.toStdString() << " / " << b.toStdString();
        EXPECT_FALSE(a.contains(QStringLiteral("secret"))) << a.toStdString();
    }
    EXPECT_TRUE(ServerLibrary::identity(QStringLiteral("  ")).isEmpty());
}

TEST(ServerLibrary, UnreachableServerOrAPasswordInTheSettingIsRefusedNamingTheServer)
{
    QTemporaryDir dir;
    TMainDataModule store(dir.path());
    const QString nowhere = QStringLiteral("host=%1/nowhere dbname=kitchen").arg(dir.path());
    store.setServer(nowhere);
    QString error;
    EXPECT_FALSE(store.OpenMDBExecute(&error));
    EXPECT_TRUE(error.contains(nowhere)) << error.toStdString();
    EXPECT_EQ(store.libraryName(), nowhere);

    store.setServer(QStringLiteral("host=db.example password=secret dbname=kitchen"));
    EXPECT_FALSE(store.OpenMDBExecute(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("密码"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("secret")));
    EXPECT_FALSE(store.libraryName().contains(QStringLiteral("secret")));
}

// A server sorting Chinese by its pinyin still lists the ingredient names
// in the order of the local file (by code point within a length).
TEST(ServerLibrary, NamesSortAsLocallyWhateverTheServersLocale)
{
    QStringList lists[2];
    for (int i = 0; i < 2; ++i) {
        TempLibrary lib(i == 0 ? Engine::Local : Engine::Server);
        if (lib.server) {
            lib.server.reset();
            lib.server.emplace(QStringLiteral("LOCALE_PROVIDER icu ICU_LOCALE 'zh-CN' LOCALE 'C.UTF-8'"));
            lib.store->setServer(lib.server->connection());
        }
        lib.open();
        for (const char *n : {"葱", "白", "姜", "蒜", "盐"})
            ASSERT_TRUE(lib.store->appendSourceName(QString::fromUtf8(n)));
        ASSERT_TRUE(lib.store->moveTo(lib.add("菜", {}, {}, "盐 蒜 姜 白 葱")));
        lib.store->GetCurSourceList(lists[i]);
    }
    EXPECT_EQ(lists[0], (QStringList{"姜", "白", "盐", "葱", "蒜"}));
    EXPECT_EQ(lists[1], lists[0]);
}

// Two clients open an empty server database at the same moment: one makes
// the tables and takes every schema step, the other waits and finds them.
TEST(ServerLibrary, TwoClientsStartingOnANewDatabaseMakeItOnce)
{
    TempLibrary lib(Engine::Server);
    QString errors[2];
    bool opened[2] = {};
    auto client = [&](int i) {
        const auto store = lib.newStore();
        opened[i] = store->OpenMDBExecute(&errors[i]);
    };
    std::thread first(client, 0);
    std::thread second(client, 1);
    first.join();
    second.join();
    EXPECT_TRUE(opened[0]) << errors[0].toStdString();
    EXPECT_TRUE(opened[1]) << errors[1].toStdString();
    lib.open();
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
    EXPECT_EQ(lib.sql({"SELECT count(*) FROM libraryversion"}).toInt(), 1);
}

// The first copy of a local library: everything, under the same ids, with
// the search keys; a cancelled copy leaves the server empty, and a server
// library holding anything takes no copy.
TEST(ServerLibrary, TheLocalLibraryIsCopiedOnceIntoAnEmptyServerLibrary)
{
    TempLibrary local;
    local.open();
    const RowLocator pork = local.add(QStringLiteral("红烧肉"), QStringLiteral("本帮菜"), {}, QStringLiteral("五花肉 500克"));
    const RowLocator gone = local.add(QStringLiteral("删掉的菜"));
    const RowLocator fish = local.add(QStringLiteral("清蒸鱼"), {}, {}, QStringLiteral("鲈鱼 1条"));
    ASSERT_TRUE(local.store->deleteRecipe(gone));
    ASSERT_TRUE(local.store->appendTheme(QStringLiteral("家常"), QStringLiteral("红烧肉|清蒸鱼|")));
    ASSERT_TRUE(local.store->appendSourceName(QStringLiteral("五花肉")));
    ASSERT_TRUE(local.store->appendStyle({QStringLiteral("清爽"), QStringLiteral("style/fresh.css"), QStringLiteral("#FFFFFF")}));
    local.store->CurPackagePath = local.appDir() + "packages/a.cpk";
    local.store->CurPackageInfo = packageHeader(QStringLiteral("甲"));
    ASSERT_TRUE(local.store->AddPackageInfoExecute());

    ServerDatabase server;
    // Cancelled at the first report: nothing arrives.
    QString error;
    EXPECT_EQ(LibraryCopy::copyToServer(local.appDir(), server.connection(), [](qint64, qint64) { return false; }, &error),
              LibraryCopy::Outcome::Cancelled);
    EXPECT_EQ(server.exec({"SELECT count(*) FROM cookbook"}).toInt(), 0);
    EXPECT_EQ(server.exec({"SELECT count(*) FROM searchgrams"}).toInt(), 0);

    qint64 lastDone = -1, lastTotal = -1;
    ASSERT_EQ(LibraryCopy::copyToServer(local.appDir(), server.connection(),
                                        [&](qint64 done, qint64 total) {
                                            lastDone = done;
                                            lastTotal = total;
                                            return true;
                                        },
                                        &error),
              LibraryCopy::Outcome::Copied)
        << error.toStdString();
    EXPECT_EQ(lastDone, lastTotal);

    TMainDataModule shared(local.appDir());
    shared.setServer(server.connection());
    ASSERT_TRUE(shared.OpenMDBExecute(&error)) << error.toStdString();
    EXPECT_EQ(shared.recipeCount(), 2);
    EXPECT_EQ(shared.recipe(pork)->source, local.store->recipe(pork)->source);
    EXPECT_EQ(shared.recipe(fish)->name, QStringLiteral("清蒸鱼"));
    EXPECT_EQ(shared.themes().first().themelist, QStringLiteral("红烧肉|清蒸鱼|"));
    EXPECT_EQ(shared.packageInfos().first().filename, QStringLiteral("a.cpk"));
    EXPECT_EQ(shared.styles().first().cssfile, QStringLiteral("style/fresh.css"));
    ASSERT_TRUE(shared.moveTo(pork));
    QStringList ingredients;
    shared.GetCurSourceList(ingredients);
    EXPECT_EQ(ingredients, QStringList{"五花肉"});
    QList<TMainDataModule::SearchHit> hits;
    shared.SearchCookBookSource(QStringLiteral("wuhua"), hits);
    EXPECT_EQ(hitNames(hits), QStringList{"红烧肉"});
    // The search pairs arrive as the file holds them, under the same ids.
    const QString localPairs = local.sql({"SELECT group_concat(gram || ':' || id, ' ') FROM "
                                          "(SELECT gram, id FROM searchgrams ORDER BY gram, id)"})
                                   .toString();
    EXPECT_FALSE(localPairs.isEmpty());
    EXPECT_EQ(server.exec({"SELECT string_agg(gram || ':' || id, ' ' ORDER BY gram, id) FROM searchgrams"}).toString(),
              localPairs);
    hits.clear();
    shared.SearchCookBookName(QStringLiteral("清蒸"), hits);
    shared.SearchCookBookSource(QStringLiteral("鲈鱼"), hits);
    EXPECT_EQ(hitNames(hits), (QStringList{"清蒸鱼", "清蒸鱼"}));
    // New rows go after the copied ones, past the removed recipe's id too.
    CookbookRow row;
    row.name = QStringLiteral("新菜");
    EXPECT_GT(shared.appendRecipe(row).value_or(0), fish);

    EXPECT_EQ(LibraryCopy::copyToServer(local.appDir(), server.connection(), {}, &error),
              LibraryCopy::Outcome::ServerNotEmpty);
    EXPECT_EQ(shared.recipeCount(), 3);
}
