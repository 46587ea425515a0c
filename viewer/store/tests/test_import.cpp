// The theme store and the package import, on a temporary library.
#include "libraryfixture.h"
#include "packagefixture.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <thread>

namespace {

// Lists recipe names in the order indexRows returns them for the "style" and "taste" grouping. The
// limit of 100000 is far above the size of these test libraries, so every recipe is listed and
// comparisons see the whole table.
QStringList recipeNames(const TMainDataModule &store)
{
    QStringList names;
    for (const IndexRow &row : store.indexRows("style", "taste", 100000))
        names << row.name;
    return names;
}

// Theme names in the order themes() returns them, so a check sees both which themes exist and how
// many share a title.
QStringList themeTitles(const TMainDataModule &store)
{
    QStringList titles;
    for (const ThemeRow &t : store.themes())
        titles << t.name;
    return titles;
}

// What the main window would show: set per test.
struct FakeWindow
{
    // What the store's shownTheme callback returns. An empty optional stands for no theme being
    // selected in the window.
    std::optional<ShownTheme> shown;
    void attach(TMainDataModule &store)
    {
        // The lambda captures this, so the FakeWindow must stay alive for as long as the store may
        // call shownTheme.
        store.shownTheme = [this] { return shown; };
    }
};

} // namespace

// --- theme list format and write-back ------------------------------------

TEST(ThemeStore, ListFormatReadsWholeEntriesUpToTheLastBar)
{
    // A bar ends each entry, so text after the last bar is dropped. Two bars in a row keep an
    // empty entry between them.
    const struct { const char *list; QStringList entries; } cases[] = {
        {"", {}},
        {"红烧鱼|", {"红烧鱼"}},
        {"红烧鱼|烧鱼|", {"红烧鱼", "烧鱼"}},
        {"红烧鱼|烧鱼", {"红烧鱼"}}, // no closing bar: the last name is no entry
        {"a||b|", {"a", "", "b"}},
    };
    // The raw list is streamed with any failure so the failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(ThemeList::split(QString::fromUtf8(c.list)), c.entries) << c.list;
    // join puts a bar after every name, which makes it the inverse of split on lists that end in a
    // bar. An empty list joins to an empty string, not to a lone bar.
    EXPECT_EQ(ThemeList::join({"红烧鱼", "烧鱼"}), QStringLiteral("红烧鱼|烧鱼|"));
    EXPECT_EQ(ThemeList::join({}), QString());
}

KS_ON_BOTH_ENGINES(ThemeStoreOnEngines);

TEST_P(ThemeStoreOnEngines, SaveCurThemeWritesWhatTheWindowShows)
{
    TempLibrary lib(GetParam());
    lib.open();
    TMainDataModule &store = *lib.store;
    // Two themes, so the checks can show that a save touches only the row of the theme on show.
    const RowLocator a = *store.appendTheme("早餐", "油条|豆浆|");
    const RowLocator b = *store.appendTheme("晚餐", "米饭|");
    FakeWindow window;
    window.attach(store);

    // Nothing selected, or a theme whose row is not made yet: nothing written.
    for (const std::optional<ShownTheme> &shown : {std::optional<ShownTheme>(), std::optional<ShownTheme>(ShownTheme{NoLocator, "新主题", {"x"}})}) {
        // Both cases must report success and leave theme a unchanged. An empty optional and a
        // ShownTheme whose locator is NoLocator both mean there is nothing to write.
        window.shown = shown;
        EXPECT_TRUE(store.SaveCurThemeExecute());
        EXPECT_EQ(store.theme(a)->themelist, QStringLiteral("油条|豆浆|"));
    }

    // With a real locator the save writes both the title and the joined entries into row a only,
    // while b keeps its list.
    window.shown = ShownTheme{a, "周末早餐", {"煎饼", "豆浆"}};
    ASSERT_TRUE(store.SaveCurThemeExecute());
    EXPECT_EQ(store.theme(a)->name, QStringLiteral("周末早餐"));
    EXPECT_EQ(store.theme(a)->themelist, QStringLiteral("煎饼|豆浆|"));
    EXPECT_EQ(store.theme(b)->themelist, QStringLiteral("米饭|"));

    // An empty entry list is saved as an empty themelist, matching ThemeList::join({}).
    window.shown = ShownTheme{a, "周末早餐", {}};
    ASSERT_TRUE(store.SaveCurThemeExecute());
    EXPECT_EQ(store.theme(a)->themelist, QString());

    // deleteTheme removes only the row it is given, leaving 晚餐.
    ASSERT_TRUE(store.deleteTheme(a));
    EXPECT_EQ(themeTitles(store), QStringList{"晚餐"});
}

TEST_P(ThemeStoreOnEngines, AddToThemeAddsWholeNamesOnce)
{
    // Membership goes by whole entries, so 烧鱼 is not found inside 红烧鱼|. When the list is
    // rewritten, an unterminated tail such as 清蒸 is not kept: 红烧鱼|清蒸 plus 烧鱼 becomes 红烧鱼|烧鱼|.
    const struct { const char *list; const char *recipe; bool added; const char *after; } cases[] = {
        {"", "红烧鱼", true, "红烧鱼|"},
        {"红烧鱼|", "红烧鱼", false, "红烧鱼|"},
        {"红烧鱼|", "烧鱼", true, "红烧鱼|烧鱼|"}, // a tail of a listed name is another dish
        {"鱼|", "烧鱼", true, "鱼|烧鱼|"},
        {"红烧鱼|清蒸", "烧鱼", true, "红烧鱼|烧鱼|"}, // the unterminated tail was never an entry
    };
    for (const auto &c : cases) {
        // A fresh library for each case, so a theme row from one case cannot affect the next.
        TempLibrary lib(GetParam());
        lib.open();
        const RowLocator row = *lib.store->appendTheme("家宴", QString::fromUtf8(c.list));
        QString error;
        // The result is true only when the recipe was appended. A recipe already listed gives
        // false with no error text, as the next line checks.
        EXPECT_EQ(lib.store->AddToTheme(QString::fromUtf8(c.recipe), "家宴", &error), c.added) << c.list;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(lib.store->theme(row)->themelist, QString::fromUtf8(c.after)) << c.list;
    }
}

TEST_P(ThemeStoreOnEngines, AddToThemeChangesOnlyTheFirstOfTheTitleAndLeavesTheWindowAlone)
{
    TempLibrary lib(GetParam());
    lib.open();
    TMainDataModule &store = *lib.store;
    // The store is placed on a recipe so the test can show that AddToTheme leaves the current row
    // where it was.
    const RowLocator onPage = lib.add("宫保鸡丁");
    ASSERT_TRUE(store.moveTo(onPage));
    const RowLocator shownRow = *store.appendTheme("川菜", "宫保鸡丁|");
    // Two themes share the title 家宴. Only the first in table order may receive the recipe.
    const RowLocator first = *store.appendTheme("家宴", "");
    const RowLocator second = *store.appendTheme("家宴", "");
    FakeWindow window;
    window.attach(store);
    // The theme on show has a recipe not yet written back.
    window.shown = ShownTheme{shownRow, "川菜", {"宫保鸡丁", "水煮鱼"}};

    // The first add succeeds. Repeating it finds the whole name already listed and returns false.
    // An unknown title also returns false.
    EXPECT_TRUE(store.AddToTheme("红烧肉", "家宴"));
    EXPECT_FALSE(store.AddToTheme("红烧肉", "家宴"));
    EXPECT_FALSE(store.AddToTheme("红烧肉", "没有这个主题"));

    EXPECT_EQ(store.theme(first)->themelist, QStringLiteral("红烧肉|"));
    EXPECT_EQ(store.theme(second)->themelist, QString());
    // Written back before the table was read.
    EXPECT_EQ(store.theme(shownRow)->themelist, QStringLiteral("宫保鸡丁|水煮鱼|"));
    // The record the store is on is unchanged by the adds.
    EXPECT_EQ(store.currentLocator(), onPage);
}

TEST_P(ThemeStoreOnEngines, FirstRecipesNamedFindsTheFirstRowOfEachName)
{
    TempLibrary lib(GetParam());
    lib.open();
    // The name appears twice, and the first appended row is the one expected back.
    const RowLocator a = lib.add("红烧鱼");
    lib.add("红烧鱼");
    // A name holding a double quote and a backslash checks that names are matched literally.
    const RowLocator odd = lib.add(R"(鱼"头\汤)");
    lib.add("烧鱼");
    // 没有 has no recipe, and 鱼 only matches part of 烧鱼 and 红烧鱼, so neither is in the hash. That
    // leaves two keys.
    const QHash<QString, RowLocator> found = lib.store->firstRecipesNamed({"红烧鱼", R"(鱼"头\汤)", "没有", "鱼"});
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(found.value("红烧鱼"), a);
    EXPECT_EQ(found.value(R"(鱼"头\汤)"), odd);
}

// --- package import -----------------------------------------------------

namespace {

// Opens the library and attaches the window as soon as it is built, so each import test starts
// with an open store whose shownTheme reports window.shown. The engine defaults to Local.
struct ImportLibrary : TempLibrary
{
    FakeWindow window;
    explicit ImportLibrary(Engine engine = Engine::Local)
        : TempLibrary(engine)
    {
        open();
        window.attach(*store);
    }

    // Reads a package file as the package manager does.
    void select(const QString &path)
    {
        // The path is set on the store before the read, and the store looks up by it later.
        // ReadPackageFile fills PackageDataSet with the recipe rows and info with the package
        // header.
        store->CurPackagePath = path;
        TPackageInfo info;
        PackageError error;
        ASSERT_TRUE(ReadPackageFile(path, &store->PackageDataSet, &info, &error)) << error.detail.toStdString();
        // Reached only after a successful read, since the ASSERT above returns from this helper on
        // failure.
        store->CurPackageInfo = info;
    }

    void importFile(const QString &path, const TPackageInfo &info, const RecipeTable &recipes)
    {
        // Writes the package, selects it and imports it. Any refusal fails the test with the
        // store's own error text.
        writePackage(path, info, recipes);
        select(path);
        QString error;
        ASSERT_TRUE(store->AppendCurPackageExecute(&error)) << error.toStdString();
    }

    // Package files go under appDir()/packages/, the folder the lookups below pass in.
    QString packagePath(const QString &fileName) const { return appDir() + "packages/" + fileName; }
};

} // namespace

KS_ON_BOTH_ENGINES(PackageImportOnEngines);

TEST_P(PackageImportOnEngines, RecipesInfoRowAndThemeInPackageOrder)
{
    ImportLibrary lib(GetParam());
    TMainDataModule &store = *lib.store;
    // A theme on show holds a recipe that has not been saved, to check that the import writes the
    // window back before it adds its theme.
    const RowLocator shownRow = *store.appendTheme("我的", "");
    lib.window.shown = ShownTheme{shownRow, "我的", {"拍黄瓜"}};
    // Records each themeAppended emission. Argument 0 is the title and argument 1 the new theme's
    // locator.
    QSignalSpy appended(&store, &TMainDataModule::themeAppended);

    // Lower bound for the recorded import time, one second early so a time rounded down still
    // passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The first recipe has surrounding spaces and CRLF line ends around its text. The second has
    // every field empty.
    lib.importFile(lib.packagePath("xiaochao.cpk"), packageHeader("家常小炒"),
                   packageRecipes({{"鱼香肉丝", "  \r\n猪里脊 200克\r\n木耳 30克\r\n", "1. 切丝。\r\n2. 炒。  ", "20分钟"},
                                   {"番茄炒蛋", "", "", ""},
                                   {"地三鲜", "茄子", "炸。", "15分钟"}}));

    EXPECT_EQ(recipeNames(store), (QStringList{"鱼香肉丝", "番茄炒蛋", "地三鲜"}));
    // Each imported row records the package's file name without its folder, plus the style and
    // taste that packageHeader supplies.
    for (const IndexRow &row : store.indexRows("style", "taste", 10)) {
        const CookbookRow r = *store.recipe(row.locator);
        EXPECT_EQ(r.package, QStringLiteral("xiaochao.cpk"));
        EXPECT_EQ(r.style, QStringLiteral("川菜"));
        EXPECT_EQ(r.taste, QStringLiteral("麻辣"));
    }
    const CookbookRow first = *store.recipe(store.indexRows("style", "taste", 1).first().locator);
    EXPECT_EQ(first.time, QStringLiteral("20分钟"));
    // Source and cooking are stored GBK-encoded and scrambled. Once unscrambled, they hold the
    // text trimmed at both ends with the inner CRLF kept.
    EXPECT_EQ(StringCryp::UnscrambleText(first.source), Gbk::encode(u"猪里脊 200克\r\n木耳 30克"));
    EXPECT_EQ(StringCryp::UnscrambleText(first.cooking), Gbk::encode(u"1. 切丝。\r\n2. 炒。"));
    // The second row in index order is 番茄炒蛋, the recipe with empty fields. Its source is stored as
    // the scramble of empty text.
    const CookbookRow empty = *store.recipe(store.indexRows("style", "taste", 2).last().locator);
    EXPECT_EQ(empty.source, StringCryp::ScrambleText({}));

    // Exactly one packageinfo row is written, carrying the file name, the header's title, author
    // (column arthor) and intro, and the import time.
    const QList<PackageInfoRow> infos = store.packageInfos();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].filename, QStringLiteral("xiaochao.cpk"));
    EXPECT_EQ(infos[0].title, QStringLiteral("家常小炒"));
    EXPECT_EQ(infos[0].arthor, QStringLiteral("老王"));
    EXPECT_EQ(infos[0].intro, QStringLiteral("家里常做的菜。\r\n第二行。"));
    EXPECT_GE(infos[0].inputtime, before);
    EXPECT_LE(infos[0].inputtime, QDateTime::currentDateTime());

    // ImportedNames lists the recipes in package order in theme-list format. The same string
    // becomes the new theme's themelist.
    EXPECT_EQ(store.ImportedNames, QStringLiteral("鱼香肉丝|番茄炒蛋|地三鲜|"));
    const QList<ThemeRow> themes = store.themes();
    ASSERT_EQ(themes.size(), 2);
    EXPECT_EQ(themes[1].name, QStringLiteral("家常小炒"));
    EXPECT_EQ(themes[1].themelist, QStringLiteral("鱼香肉丝|番茄炒蛋|地三鲜|"));
    // Only one theme is added, and the signal carries the locator of the row just added.
    ASSERT_EQ(appended.size(), 1);
    EXPECT_EQ(appended[0][0].toString(), QStringLiteral("家常小炒"));
    EXPECT_EQ(appended[0][1].value<RowLocator>(), themes[1].locator);
    // The theme on show was written back first.
    EXPECT_EQ(themes[0].themelist, QStringLiteral("拍黄瓜|"));

    // A package without recipes, titled like an existing theme, still
    // records itself and adds a second, empty theme of that title.
    lib.importFile(lib.packagePath("empty.cpk"), packageHeader("家常小炒"), packageRecipes({}));
    // The empty package is still recorded, and a second theme titled 家常小炒 is allowed. The recipe
    // count stays at 3.
    EXPECT_EQ(store.packageInfos().size(), 2);
    EXPECT_EQ(themeTitles(store), (QStringList{"我的", "家常小炒", "家常小炒"}));
    EXPECT_EQ(store.themes().last().themelist, QString());
    EXPECT_EQ(store.recipeCount(), 3);
}

TEST(PackageImport, NothingLoadedOrNoRecipeTableImportsNothing)
{
    ImportLibrary lib;
    QSignalSpy appended(lib.store.get(), &TMainDataModule::themeAppended);
    // A path is set but no package was read, so there is nothing to write. The import reports
    // success and records no package.
    lib.store->CurPackagePath = lib.packagePath("a.cpk");
    EXPECT_TRUE(lib.store->AppendCurPackageExecute());
    EXPECT_TRUE(lib.store->packageInfos().isEmpty());

    // Without a library the import is refused in words naming the file.
    TempLibrary missing(false);
    // The result of opening is not checked. What is checked is that the import then refuses with
    // an error naming cookbook.mdb.
    missing.store->OpenMDBExecute();
    missing.store->PackageDataSet = packageRecipes({{"鱼香肉丝", "", "", ""}});
    QString error;
    EXPECT_FALSE(missing.store->AppendCurPackageExecute(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("cookbook.mdb"))) << error.toStdString();
    // The spy watches the first store, so this shows its empty import emitted no themeAppended.
    EXPECT_EQ(appended.size(), 0);
}

// A library file that is empty or whose pages are damaged is named when it
// opens or when an import is asked of it, and the import writes nothing.
TEST(PackageImport, EmptyOrDamagedLibraryIsNamedAndTakesNoImport)
{
    // Replaces the open store with a new TMainDataModule on the same app dir, then writes to the
    // library file directly.
    const auto damagePages = [](TempLibrary &lib) {
        // Enough recipes for the table to span many pages; then one page in
        // the middle is overwritten, as a failing disk would.
        lib.store = std::make_unique<TMainDataModule>(lib.appDir());
        // A recursive CTE inserts 300 rows, each with 400 random bytes of source, so the table
        // spans many pages.
        onLibraryFile(lib.appDir(), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                     "INSERT INTO Cookbook (name, source, cooking) "
                                     "SELECT 'dish' || i, randomblob(400), randomblob(64) FROM n"});
        QFile file(lib.appDir() + "data/cookbook.mdb");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file must be larger than 12 pages of 4096 bytes, so the page at offset 10 × 4096
        // lies inside the data.
        ASSERT_GT(file.size(), 12 * 4096);
        file.seek(10 * 4096);
        // Fills that whole page with the byte 0xA5.
        file.write(QByteArray(4096, '\xA5'));
    };
    const struct
    {
        const char *name;
        std::function<void(TempLibrary &)> spoil;
        // Whether OpenMDBExecute should already report through showMessage. The zero-byte file is
        // reported at open, while damaged pages show only when the import touches them.
        bool saidAtOpen;
    } cases[] = {
        {"zero bytes", [](TempLibrary &lib) { QFile(lib.appDir() + "data/cookbook.mdb").resize(0); }, true},
        {"damaged pages", damagePages, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempLibrary lib;
        lib.open();
        c.spoil(lib);
        QStringList messages;
        lib.store->showMessage = [&](const QString &m) { messages << m; };
        QString error;
        // Opening still returns true in both cases. The damage is reported, not treated as a
        // failure.
        EXPECT_TRUE(lib.store->OpenMDBExecute(&error)) << error.toStdString();
        EXPECT_EQ(messages.size(), c.saidAtOpen ? 1 : 0);
        if (c.saidAtOpen) {
            EXPECT_TRUE(messages.value(0).contains(QStringLiteral("cookbook.mdb")));
            EXPECT_TRUE(messages.value(0).contains(QStringLiteral("损坏")));
        }

        const QString path = lib.appDir() + "packages/a.cpk";
        writePackage(path, packageHeader("杭帮菜"), packageRecipes({{"西湖醋鱼", "", "", ""}}));
        lib.store->CurPackagePath = path;
        TPackageInfo info;
        ASSERT_TRUE(ReadPackageFile(path, &lib.store->PackageDataSet, &info));
        lib.store->CurPackageInfo = info;
        // The library's bytes are taken before the import and compared after it, to show that
        // nothing was written. An unreadable file gives empty bytes.
        const QFileInfo before(lib.appDir() + "data/cookbook.mdb");
        const QByteArray bytes = [&] {
            QFile f(before.filePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The refusal names the file, says it is damaged (损坏) and says nothing was imported
        // (没有导入).
        EXPECT_FALSE(lib.store->AppendCurPackageExecute(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("cookbook.mdb"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("损坏"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("没有导入"))) << error.toStdString();
        QFile after(before.filePath());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll() == bytes);
    }
}

TEST_P(PackageImportOnEngines, LookupGoesByFileNameOnly)
{
    ImportLibrary lib(GetParam());
    // Imported from an old/ folder. Only the file name is stored, so a lookup under packages/
    // finds the record.
    lib.importFile(lib.appDir() + "old/xiaochao.cpk", packageHeader("家常小炒"), packageRecipes({}));
    RowLocator row = NoLocator;
    // When the lookup succeeds, row receives the locator of the matching packageinfo row.
    EXPECT_TRUE(lib.store->SearchPackageInfo(lib.packagePath("xiaochao.cpk"), &row));
    EXPECT_EQ(row, lib.store->packageInfos().first().locator);
    // File names are compared case-sensitively, so XiaoChao.cpk is not a match.
    EXPECT_FALSE(lib.store->SearchPackageInfo(lib.packagePath("XiaoChao.cpk")));
    EXPECT_FALSE(lib.store->SearchPackageInfo(lib.packagePath("other.cpk")));
    // Before any file was chosen nothing counts as imported.
    lib.store->CurPackagePath.clear();
    // With CurPackagePath cleared, the lookup fails even for a file name that is recorded.
    EXPECT_FALSE(lib.store->SearchPackageInfo(lib.packagePath("xiaochao.cpk")));
}

TEST_P(PackageImportOnEngines, RemovalTakesExactlyThatPackagesRecipes)
{
    ImportLibrary lib(GetParam());
    TMainDataModule &store = *lib.store;
    // A recipe from no package. Together with the imports this gives 1 + 2 + 1 + 1 = 5 recipes.
    // a.cpk and A.cpk differ only in case and are kept as two packages.
    const RowLocator own = lib.add("鱼香肉丝"); // typed in, from no package
    lib.importFile(lib.packagePath("a.cpk"), packageHeader("甲"),
                   packageRecipes({{"鱼香肉丝", "", "", ""}, {"地三鲜", "", "", ""}}));
    lib.importFile(lib.packagePath("b.cpk"), packageHeader("乙"), packageRecipes({{"鱼香肉丝", "", "", ""}}));
    lib.importFile(lib.packagePath("A.cpk"), packageHeader("丙"), packageRecipes({{"回锅肉", "", "", ""}}));
    ASSERT_EQ(store.recipeCount(), 5);

    RowLocator row = NoLocator;
    ASSERT_TRUE(store.SearchPackageInfo(lib.packagePath("a.cpk"), &row));
    // Deleting by a.cpk's locator removes its two recipes and its info row. The typed-in row,
    // b.cpk's 鱼香肉丝 and A.cpk's 回锅肉 stay.
    ASSERT_TRUE(store.DeletePackageExecute(row));

    EXPECT_EQ(recipeNames(store), (QStringList{"鱼香肉丝", "鱼香肉丝", "回锅肉"}));
    EXPECT_TRUE(store.recipe(own).has_value());
    QStringList files;
    for (const PackageInfoRow &info : store.packageInfos())
        files << info.filename;
    EXPECT_EQ(files, (QStringList{"b.cpk", "A.cpk"}));
    // Removing a package leaves its theme in place.
    EXPECT_EQ(themeTitles(store), (QStringList{"甲", "乙", "丙"}));

    // An unrecorded file name still reports success and removes nothing.
    EXPECT_TRUE(store.DeletePackageByName("nothing.cpk"));
    EXPECT_EQ(store.recipeCount(), 3);
}

// A package is known by its title and recipes, whatever its file is
// called: a renamed copy is refused naming the file it came in first, and
// shows as imported; other content under the same title is another package.
TEST_P(PackageImportOnEngines, APackageIsKnownByItsContentNotItsFileName)
{
    // The same two recipes, the same two in reverse order, and a copy with one time changed from 5
    // to 6 minutes.
    const RecipeTable sucai =
        packageRecipes({{"清炒时蔬", "青菜 300克", "大火快炒。", "5分钟"}, {"地三鲜", "茄子", "炸。", "15分钟"}});
    const RecipeTable reordered =
        packageRecipes({{"地三鲜", "茄子", "炸。", "15分钟"}, {"清炒时蔬", "青菜 300克", "大火快炒。", "5分钟"}});
    const RecipeTable changed =
        packageRecipes({{"清炒时蔬", "青菜 300克", "大火快炒。", "6分钟"}, {"地三鲜", "茄子", "炸。", "15分钟"}});
    struct Case
    {
        const char *file;
        const char *title;
        const RecipeTable *recipes;
        // Whether the copy should be recognised as the package imported first.
        bool sameAsFirst;
    };
    const Case cases[] = {
        {"jiachang-sucai.cpk", "家常素菜", &sucai, true},
        {"jiachang-sucai (1).cpk", "家常素菜", &sucai, true}, // a browser's second download
        {"新 菜谱.cpk", "家常素菜", &reordered, true},
        {"changed.cpk", "家常素菜", &changed, false},
        {"retitled.cpk", "素菜", &sucai, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ImportLibrary lib(GetParam());
        TMainDataModule &store = *lib.store;
        // Each case starts from a fresh library that already holds the first package, imported as
        // 家常素菜.cpk.
        lib.importFile(lib.packagePath("家常素菜.cpk"), packageHeader("家常素菜"), sucai);

        const QString copy = lib.packagePath(QString::fromUtf8(c.file));
        writePackage(copy, packageHeader(QString::fromUtf8(c.title)), *c.recipes);
        lib.select(copy);
        // A matching title and recipe set counts as imported under any file name, and row order
        // does not matter. A changed field or a new title does not match.
        EXPECT_EQ(store.SearchPackageInfo(copy), c.sameAsFirst);
        QString error;
        // The import returns false exactly when the copy is recognised. That leaves 2 recipes and
        // 1 info row, against 4 and 2 otherwise.
        EXPECT_NE(store.AppendCurPackageExecute(&error), c.sameAsFirst) << error.toStdString();
        EXPECT_EQ(store.recipeCount(), c.sameAsFirst ? 2 : 4);
        EXPECT_EQ(store.packageInfos().size(), c.sameAsFirst ? 1 : 2);
        if (!c.sameAsFirst)
            continue;
        // The refusal names the title, the copy's file name and the file name recorded at the
        // first import.
        EXPECT_EQ(error, QStringLiteral("菜谱包“家常素菜”已经导入过了：“%1”和当时导入的“家常素菜.cpk”内容相同，这次没有再导入。")
                             .arg(QString::fromUtf8(c.file)));

        // Once the first is removed the copy is a package like any other.
        RowLocator row = NoLocator;
        // The first record is found by its own file name and deleted. Afterwards the copy no
        // longer matches anything and imports, bringing the count back to 2.
        ASSERT_TRUE(store.SearchPackageInfo(lib.packagePath("家常素菜.cpk"), &row));
        ASSERT_TRUE(store.DeletePackageExecute(row));
        EXPECT_FALSE(store.SearchPackageInfo(copy));
        EXPECT_TRUE(store.AppendCurPackageExecute(&error)) << error.toStdString();
        EXPECT_EQ(store.recipeCount(), 2);
    }
}

TEST_P(PackageImportOnEngines, ARefusedRecipeLeavesNothingAndTheFixedFileImports)
{
    // Every value of an editor's package fits the table; a package whose
    // columns another program made wider can still hold one that does not.
    const struct { PackageRecipe bad; const char *field; const char *value; } cases[] = {
        {{QString(70, QLatin1Char('x')), "", "", ""}, "菜名", ""},
        {{"东坡肉", "", "", "小火慢慢炖上两个小时以上"}, "烹调时间", "小火慢慢炖上两个小时以上"},
    };
    // Copies the table's field definitions and enlarges name (field 0) to 100 and time (field 4)
    // to 40. It then copies every row and appends the bad one, with field 3 left blank.
    const auto widened = [](const RecipeTable &recipes, const PackageRecipe &added) {
        QList<FieldDef> fields = recipes.fields();
        fields[0].size = 100; // name
        fields[4].size = 40;  // time
        RecipeTable wide(fields);
        wide.open();
        for (int r = 0; r < recipes.rowCount(); ++r)
            wide.appendRow(recipes.row(r));
        wide.appendRow({added.name, added.source, added.cooking, {}, added.time});
        return wide;
    };
    for (const auto &c : cases) {
        ImportLibrary lib(GetParam());
        TMainDataModule &store = *lib.store;
        const RowLocator shownRow = *store.appendTheme("我的", "");
        lib.window.shown = ShownTheme{shownRow, "我的", {}};
        QSignalSpy appended(&store, &TMainDataModule::themeAppended);
        const QString path = lib.packagePath("dongpo.cpk");
        writePackage(path, packageHeader("杭帮菜"), widened(packageRecipes({{"西湖醋鱼", "", "", ""}}), c.bad));
        lib.select(path);

        QString error;
        // The bad value is refused, and the error names the recipe, the field and the value.
        EXPECT_FALSE(store.AppendCurPackageExecute(&error));
        EXPECT_TRUE(error.contains(c.bad.name)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.field))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.value))) << error.toStdString();
        // The refusal keeps nothing: no recipe, no info row, no new theme and no signal. The file
        // is not seen as imported, so it can be fixed and imported again.
        EXPECT_EQ(store.recipeCount(), 0);
        EXPECT_TRUE(store.packageInfos().isEmpty());
        EXPECT_EQ(themeTitles(store), QStringList{"我的"});
        EXPECT_EQ(appended.size(), 0);
        EXPECT_FALSE(store.SearchPackageInfo(path));

        // The same path is rewritten with values that fit the table, and the import then succeeds
        // with one new theme.
        lib.importFile(path, packageHeader("杭帮菜"), packageRecipes({{"西湖醋鱼", "", "", ""}, {"东坡肉", "", "", "20分钟"}}));
        EXPECT_EQ(recipeNames(store), (QStringList{"西湖醋鱼", "东坡肉"}));
        EXPECT_TRUE(store.SearchPackageInfo(path));
        EXPECT_EQ(appended.size(), 1);
    }
}

// Cancelled on its way, an import leaves the library exactly as it was, and
// the same package imports afterwards.
TEST_P(PackageImportOnEngines, ACancelledImportLeavesTheLibraryAsItWas)
{
    ImportLibrary lib(GetParam());
    TMainDataModule &store = *lib.store;
    lib.importFile(lib.packagePath("a.cpk"), packageHeader("甲"), packageRecipes({{"鱼香肉丝", "猪肉 200克", "", ""}}));
    // More recipes than the import takes between two looks at its progress.
    RecipeTable big = packageRecipes({});
    for (int i = 0; i < 1200; ++i)
        big.appendRow({QStringLiteral("家常豆腐%1").arg(i), QStringLiteral("豆腐 1块\r\n青蒜 2根"), QStringLiteral("煎。")});
    const QString path = lib.packagePath("big.cpk");
    writePackage(path, packageHeader("豆腐"), big);
    lib.select(path);
    // Snapshot of the whole library, compared after the cancel.
    const QStringList before = libraryContents(lib);
    QSignalSpy appended(&store, &TMainDataModule::themeAppended);

    // Told the first time it asks, whichever step it is at.
    store.progress = [](qint64, qint64) { return false; };
    QString error;
    EXPECT_FALSE(store.AppendCurPackageExecute(&error));
    EXPECT_TRUE(store.lastWorkCancelled());
    // lastWorkCancelled is true, and the error says nothing changed (没有任何改变). The snapshot
    // matches, and no signal was sent.
    EXPECT_TRUE(error.contains(QStringLiteral("没有任何改变"))) << error.toStdString();
    EXPECT_EQ(libraryContents(lib), before);
    EXPECT_FALSE(store.SearchPackageInfo(path));
    EXPECT_TRUE(appended.isEmpty());

    qint64 lastTotal = -1;
    // Never cancels. Each call must report done no greater than total, and when total is 0, done
    // must be 0 as well.
    store.progress = [&lastTotal](qint64 done, qint64 total) {
        EXPECT_LE(done, total == 0 ? 0 : total);
        lastTotal = total;
        return true;
    };
    ASSERT_TRUE(store.AppendCurPackageExecute(&error)) << error.toStdString();
    EXPECT_FALSE(store.lastWorkCancelled());
    // One recipe from a.cpk plus the 1200 from big.cpk.
    EXPECT_EQ(store.recipeCount(), 1201);
    EXPECT_TRUE(store.SearchPackageInfo(path));
    EXPECT_EQ(appended.size(), 1);
    // Checked only when not on a server: the last call reported a total of 1200, the number of
    // recipes.
    if (!lib.onServer()) {
        EXPECT_EQ(lastTotal, 1200); // asked between its steps, to the end
    }
}

// A library lacking one of the tables an import writes says which one,
// and keeps nothing of the import.
TEST(PackageImport, MissingTableIsNamed)
{
    // Each table is dropped from the library file before it opens. The error carries the SQLite
    // message naming the missing table.
    for (const char *table : {"packageinfo", "themes"}) {
        TempLibrary lib;
        onLibraryFile(lib.appDir(), {QStringLiteral("DROP TABLE %1").arg(table)});
        lib.open();
        const QString path = lib.appDir() + "packages/a.cpk";
        writePackage(path, packageHeader("杭帮菜"), packageRecipes({{"西湖醋鱼", "", "", ""}}));
        lib.store->CurPackagePath = path;
        TPackageInfo info;
        ASSERT_TRUE(ReadPackageFile(path, &lib.store->PackageDataSet, &info));
        lib.store->CurPackageInfo = info;

        QString error;
        EXPECT_FALSE(lib.store->AppendCurPackageExecute(&error)) << table;
        EXPECT_TRUE(error.contains(QStringLiteral("no such table: %1").arg(table))) << error.toStdString();
        // Cookbook is still present, yet no recipe from the failed import is kept.
        EXPECT_EQ(lib.store->recipeCount(), 0) << table;
    }
}

// Two viewers on one library import the same file at the same moment: one
// stores it, the other is told it is already imported.
TEST_P(PackageImportOnEngines, TwoViewersImportingOneFileStoreItOnce)
{
    TempLibrary lib(GetParam());
    const QString path = lib.appDir() + "packages/a.cpk";
    writePackage(path, packageHeader("杭帮菜"),
                 packageRecipes({{"西湖醋鱼", "", "", ""}, {"东坡肉", "", "", ""}}));

    // Each thread increments ready after its own lookup and then spins until both have done so.
    // Both lookups therefore happen before either import, and each sees the file as not yet
    // imported.
    std::atomic<int> ready{0};
    bool imported[2] = {};
    QString errors[2];
    auto viewer = [&](int i) {
        // Each thread uses its own store from newStore.
        const auto opened = lib.newStore();
        TMainDataModule &store = *opened;
        if (!store.OpenMDBExecute(&errors[i]))
            return;
        store.CurPackagePath = path;
        // The read's result is not checked. A failed read shows up in the later expectations.
        ReadPackageFile(path, &store.PackageDataSet, &store.CurPackageInfo);
        const bool before = store.SearchPackageInfo(path);
        ++ready;
        while (ready.load() < 2) {
        }
        // Only one of the two calls may succeed. The other must be refused with an error saying
        // the package is already imported (已经导入).
        imported[i] = !before && store.AppendCurPackageExecute(&errors[i]);
    };
    std::thread first(viewer, 0);
    std::thread second(viewer, 1);
    first.join();
    second.join();

    EXPECT_NE(imported[0], imported[1]) << errors[0].toStdString() << " / " << errors[1].toStdString();
    const QString refusal = imported[0] ? errors[1] : errors[0];
    EXPECT_TRUE(refusal.contains(QStringLiteral("已经导入"))) << refusal.toStdString();
    // A fresh store is opened after both threads finish, to check there is one info row, two
    // recipes and one theme.
    lib.open();
    EXPECT_EQ(lib.store->packageInfos().size(), 1);
    EXPECT_EQ(lib.store->recipeCount(), 2);
    EXPECT_EQ(themeTitles(*lib.store), QStringList{"杭帮菜"});
}

// A library from before the key may hold a file twice: it keeps the first
// record and every recipe, and takes no further copy.
TEST(PackageImport, OlderLibraryWithAFileRecordedTwiceKeepsItsFirstRecord)
{
    TempLibrary lib;
    // The unique index is dropped so a.cpk can be recorded twice. user_version 2 makes the library
    // look older, so opening it upgrades the schema.
    onLibraryFile(lib.appDir(), {"DROP INDEX packageinfo_filename",
                                 "INSERT INTO packageinfo (filename, title) VALUES ('a.cpk', 'first')",
                                 "INSERT INTO packageinfo (filename, title) VALUES ('b.cpk', 'other')",
                                 "INSERT INTO packageinfo (filename, title) VALUES ('a.cpk', 'second')",
                                 "INSERT INTO Cookbook (name, package) VALUES ('x', 'a.cpk')",
                                 "INSERT INTO Cookbook (name, package) VALUES ('x', 'a.cpk')",
                                 "PRAGMA user_version = 2"}); // the version before the unique key

    lib.open();
    // Opening raises the schema to SchemaVersion. It keeps the first a.cpk record, drops the
    // second and keeps both recipes.
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
    QStringList titles;
    for (const PackageInfoRow &row : lib.store->packageInfos())
        titles << row.title;
    EXPECT_EQ(titles, (QStringList{"first", "other"}));
    EXPECT_EQ(lib.store->recipeCount(), 2);

    // Recording b.cpk again fails with a UNIQUE error, which shows the key is in place after the
    // upgrade.
    lib.store->CurPackagePath = lib.appDir() + "packages/b.cpk";
    QString error;
    EXPECT_FALSE(lib.store->AddPackageInfoExecute(&error));
    EXPECT_TRUE(error.contains("UNIQUE")) << error.toStdString();
}

// The packages shipped beside the sample library import into it whole: every
// recipe arrives, none is refused, and each package brings its own theme.
TEST(PackageImport, ShippedPackagesImportIntoTheShippedLibrary)
{
    TempLibrary lib(false);
    // The shipped library and packages are copied from KS_PROGRAM_DIR, so the copies are changed
    // and the shipped files are not.
    const QDir shipped(QStringLiteral(KS_PROGRAM_DIR));
    ASSERT_TRUE(QDir().mkpath(lib.appDir() + "data"));
    ASSERT_TRUE(QDir().mkpath(lib.appDir() + "packages"));
    ASSERT_TRUE(QFile::copy(shipped.filePath("data/cookbook.mdb"), lib.appDir() + "data/cookbook.mdb"));
    lib.open();
    FakeWindow window;
    window.attach(*lib.store);
    TMainDataModule &store = *lib.store;
    const int before = store.recipeCount();
    // The shipped library must already hold at least 320 recipes.
    ASSERT_GE(before, 320);

    // Packages are sorted by name, so they import in a fixed order.
    const QStringList packages = QDir(shipped.filePath("packages")).entryList({"*.cpk"}, QDir::Files, QDir::Name);
    ASSERT_GE(packages.size(), 4);
    int imported = 0;
    for (const QString &file : packages) {
        const QString path = lib.appDir() + "packages/" + file;
        ASSERT_TRUE(QFile::copy(shipped.filePath("packages/" + file), path));
        store.CurPackagePath = path;
        TPackageInfo info;
        PackageError error;
        ASSERT_TRUE(ReadPackageFile(path, &store.PackageDataSet, &info, &error)) << file.toStdString();
        store.CurPackageInfo = info;
        // Each shipped package must hold between 15 and 40 recipes.
        const int size = store.PackageDataSet.rowCount();
        EXPECT_GE(size, 15) << file.toStdString();
        EXPECT_LE(size, 40) << file.toStdString();
        QString importError;
        ASSERT_TRUE(store.AppendCurPackageExecute(&importError)) << file.toStdString() << ": " << importError.toStdString();
        imported += size;
        // The running total shows every recipe of every package arrived and none was refused.
        EXPECT_EQ(store.recipeCount(), before + imported) << file.toStdString();
        // The newest theme lists exactly that package's recipes and is titled with the package's
        // title.
        EXPECT_EQ(ThemeList::split(store.themes().last().themelist).size(), size) << file.toStdString();
        EXPECT_EQ(store.themes().last().name, info.Title);
    }
    // Every shipped package left exactly one packageinfo row.
    EXPECT_EQ(store.packageInfos().size(), packages.size());
}
