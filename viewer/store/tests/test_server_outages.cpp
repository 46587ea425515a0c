// A server library whose network fails under a running store: the server
// gone while the store sits idle, a server that stops answering with the
// connection up, a slow network that changes come in over, a role that
// may not make the tables, and a setting of a thousand hosts. The faults
// come from a proxy of the test's own (serverproxy.h).
#include "libraryfixture.h"
#include "packagefixture.h"
#include "ServerLibrary.h"
#include "serverproxy.h"

#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

struct ServerOutageTest : testing::Test
{
    ServerDatabase server;
    ServerProxy proxy{TestServer::running().port};
    QTemporaryDir dir;

    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    // A store reaching the library through the proxy, or straight.
    std::unique_ptr<TMainDataModule> openStore(bool throughProxy = true)
    {
        auto store = std::make_unique<TMainDataModule>(appDir());
        store->setServer(throughProxy ? proxy.connection(server.name()) : server.connection());
        QString error;
        EXPECT_TRUE(store->OpenMDBExecute(&error)) << error.toStdString();
        return store;
    }

    static RowLocator add(TMainDataModule &store, const QString &name, const QString &style = {})
    {
        CookbookRow row;
        row.name = name;
        row.style = style;
        return store.appendRecipe(row).value_or(NoLocator);
    }

    void choosePackage(TMainDataModule &store, const QString &fileName, std::initializer_list<PackageRecipe> recipes)
    {
        const QString path = appDir() + "packages/" + fileName;
        writePackage(path, packageHeader(QStringLiteral("家常菜")), packageRecipes(recipes));
        store.CurPackagePath = path;
        ASSERT_TRUE(ReadPackageFile(path, &store.PackageDataSet, &store.CurPackageInfo));
    }
};

QStringList names(const QList<CookbookRow> &rows)
{
    QStringList list;
    for (const CookbookRow &row : rows)
        list << row.name;
    return list;
}

} // namespace

// The server goes while the store sits idle: every kind of read the
// windows make then counts as failed and the store says the connection is
// lost, never an empty library; once the server is back the next read
// connects anew and finds everything.
TEST_F(ServerOutageTest, AServerGoneWhileIdleFailsEveryReadInsteadOfLookingEmpty)
{
    const auto store = openStore();
    const RowLocator pork = add(*store, QStringLiteral("宫保鸡丁"), QStringLiteral("川菜"));
    store->CurPackagePath = appDir() + "packages/a.cpk";
    store->CurPackageInfo = packageHeader(QStringLiteral("甲"));
    ASSERT_TRUE(store->AddPackageInfoExecute());
    QSignalSpy lost(store.get(), &TMainDataModule::connectionLost);

    proxy.setMode(ServerProxy::Mode::Gone);
    const std::pair<const char *, std::function<void()>> reads[] = {
        {"name search", [&] { QList<TMainDataModule::SearchHit> hits; store->SearchCookBookName(QStringLiteral("宫保鸡丁"), hits); }},
        {"package record", [&] { store->SearchPackageInfo(store->CurPackagePath); }},
        {"package list", [&] { store->packageInfos(); }},
        {"index keys", [&] { store->indexKeys(QStringLiteral("style"), QStringLiteral("taste")); }},
        {"recipe ids", [&] { store->recipeLocators(); }},
        {"recipe", [&] { store->recipe(pork); }},
    };
    for (const auto &[what, read] : reads) {
        const quint64 before = store->readFailures();
        read();
        EXPECT_NE(store->readFailures(), before) << what;
    }
    ASSERT_TRUE(lost.wait(1000));
    EXPECT_EQ(TMainDataModule::connectionLostText(), QStringLiteral("和共享菜谱库的连接断了，请检查网络后再试一次。"));

    proxy.setMode(ServerProxy::Mode::Forward);
    const quint64 before = store->readFailures();
    QList<TMainDataModule::SearchHit> hits;
    store->SearchCookBookName(QStringLiteral("宫保鸡丁"), hits);
    // The first read back may still meet the lost connection's end.
    if (hits.isEmpty())
        store->SearchCookBookName(QStringLiteral("宫保鸡丁"), hits);
    EXPECT_EQ(hitNames(hits), QStringList{"宫保鸡丁"});
    const quint64 after = store->readFailures();
    EXPECT_TRUE(store->SearchPackageInfo(store->CurPackagePath));
    EXPECT_EQ(store->readFailures(), after);
    EXPECT_GE(after, before);
}

// The connection stays up but nothing comes back: the read is cut within
// its deadline and counts as failed, and the store works again once the
// network does.
TEST_F(ServerOutageTest, AServerThatStopsAnsweringFailsTheReadWithinItsDeadline)
{
    const auto store = openStore();
    add(*store, QStringLiteral("宫保鸡丁"));
    proxy.setMode(ServerProxy::Mode::Silent);
    const quint64 before = store->readFailures();
    QElapsedTimer clock;
    clock.start();
    QList<TMainDataModule::SearchHit> hits;
    store->SearchCookBookName(QStringLiteral("宫保鸡丁"), hits);
    // Not a timing goal: a read that never came back would hang here.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_NE(store->readFailures(), before);

    proxy.setMode(ServerProxy::Mode::Forward);
    hits.clear();
    store->SearchCookBookName(QStringLiteral("宫保鸡丁"), hits);
    EXPECT_EQ(hitNames(hits), QStringList{"宫保鸡丁"});
}

// A change made on another client comes in as what changed: recipes added
// read in one statement on a connection of their own, recipes removed by
// their ids, with not a byte sent on the store's own connection.
TEST_F(ServerOutageTest, ChangesElsewhereComeInAsWhatChangedOffTheStoresConnection)
{
    const auto writer = openStore(false);
    add(*writer, QStringLiteral("红烧肉"));
    const auto reader = openStore();
    QSignalSpy added(reader.get(), &TMainDataModule::recipesAddedElsewhere);
    QSignalSpy removed(reader.get(), &TMainDataModule::recipesRemovedElsewhere);
    QSignalSpy other(reader.get(), &TMainDataModule::changedElsewhere);
    const int storeChunks = proxy.sentByClients().value(0);

    choosePackage(*writer, "a.cpk", {{"鱼香肉丝", "猪里脊 200克", "", ""}, {"地三鲜", "茄子 1个", "", ""}});
    QString error;
    ASSERT_TRUE(writer->AppendCurPackageExecute(&error)) << error.toStdString();
    ASSERT_TRUE(added.wait(2000));
    const auto rows = added.first()[0].value<QList<CookbookRow>>();
    EXPECT_EQ(names(rows), (QStringList{"鱼香肉丝", "地三鲜"}));
    EXPECT_EQ(rows.first().package, QStringLiteral("a.cpk"));
    // The theme's news may come before the recipes, which are read first.
    if (other.isEmpty()) {
        ASSERT_TRUE(other.wait(2000));
    }
    EXPECT_EQ(other.last()[0].toInt(), int(TMainDataModule::ThemesChanged));

    // One recipe on its own, then the package's removal.
    const RowLocator fish = add(*writer, QStringLiteral("清蒸鱼"));
    ASSERT_TRUE(added.wait(2000));
    EXPECT_EQ(names(added.last()[0].value<QList<CookbookRow>>()), QStringList{"清蒸鱼"});
    ASSERT_TRUE(writer->DeletePackageExecute(writer->packageInfos().first().locator, &error)) << error.toStdString();
    ASSERT_TRUE(removed.wait(2000));
    const auto gone = removed.first()[0].value<RecipeRanges>();
    for (const CookbookRow &row : rows)
        EXPECT_TRUE(gone.contains(row.locator)) << row.name.toStdString();
    EXPECT_FALSE(gone.contains(fish));

    EXPECT_EQ(proxy.sentByClients().value(0), storeChunks);
    EXPECT_EQ(reader->recipeCount(), 2);
}

TEST(RecipeRanges, RunsReadBackAsWritten)
{
    const RecipeRanges ranges({7, 5, 6, 10, 12, 11, 20});
    EXPECT_EQ(ranges.text(), QStringLiteral("5-7,10-12,20"));
    const RecipeRanges back = RecipeRanges::fromText(ranges.text());
    for (RowLocator id : {5, 6, 7, 10, 11, 12, 20})
        EXPECT_TRUE(back.contains(id)) << id;
    for (RowLocator id : {4, 8, 9, 13, 19, 21})
        EXPECT_FALSE(back.contains(id)) << id;
    for (const char *bad : {"5-", "x", "7-5", "1,,a"})
        EXPECT_TRUE(RecipeRanges::fromText(QString::fromLatin1(bad)).isEmpty()) << bad;
}

// A role that may only read opens an empty database: it is told the
// library has no tables and it may not make them, never that a file is
// damaged, and an import says the same.
TEST_F(ServerOutageTest, AReadOnlyRoleOnAnEmptyDatabaseIsToldItMayNotMakeTheTables)
{
    server.exec({"DROP ROLE IF EXISTS looker", "CREATE ROLE looker LOGIN", "REVOKE CREATE ON SCHEMA public FROM PUBLIC"});
    TMainDataModule store(appDir());
    store.setServer(server.connection(QStringLiteral("looker")));
    QString error;
    EXPECT_FALSE(store.OpenMDBExecute(&error));
    EXPECT_EQ(error, ServerLibrary::noTablesText(store.server()));
    EXPECT_TRUE(error.contains(QStringLiteral("没有建表的权限"))) << error.toStdString();
    choosePackage(store, "a.cpk", {{"鱼香肉丝", "", "", ""}});
    EXPECT_FALSE(store.AppendCurPackageExecute(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有建表的权限"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("文件"))) << error.toStdString();
    EXPECT_EQ(server.exec({"SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"}).toInt(), 0);
}

// A setting listing a thousand hosts that are all out of reach: messages
// name it cut short, and libpq's line for every host is cut too.
TEST(ServerLibrary, ASettingOfAThousandHostsIsCutInMessages)
{
    QTemporaryDir dir;
    QStringList hosts;
    for (int i = 0; i < 1000; ++i)
        hosts << QStringLiteral("%1/nowhere%2").arg(dir.path()).arg(i);
    const QString setting = QStringLiteral("host=%1 dbname=kitchen").arg(hosts.join(QLatin1Char(',')));
    TMainDataModule store(dir.path());
    store.setServer(setting);
    QString error;
    EXPECT_FALSE(store.OpenMDBExecute(&error));
    EXPECT_LE(store.libraryName().size(), ServerLibrary::DisplayLength);
    EXPECT_LT(error.size(), 1000) << error.size();
    EXPECT_LE(error.count(QLatin1Char('\n')), ServerLibrary::ReasonLines) << error.toStdString();
    QString report;
    EXPECT_FALSE(TMainDataModule::TestServerConnection(setting, &report));
    EXPECT_LT(report.size(), 1000);
}
