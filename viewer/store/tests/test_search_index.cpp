// The searches narrow down through searchgrams; what they find, and the
// order, must be what reading every recipe finds. The reference is the
// same store with the table taken away behind its back: it then reads
// every recipe, as it does when the table is damaged. Both engines: the
// local file and a library on the test server.
#include "libraryfixture.h"
#include "packagefixture.h"

#include <QRandomGenerator>

namespace {

using Hits = QList<TMainDataModule::SearchHit>;

struct Found
{
    QStringList byName;
    QStringList bySource;
    QList<RowLocator> locators;
};

Found search(TMainDataModule &store, const QString &key)
{
    Hits name, source;
    store.SearchCookBookName(key, name);
    store.SearchCookBookSource(key, source);
    Found f{hitNames(name), hitNames(source), {}};
    for (const Hits *hits : {&name, &source}) {
        for (const auto &h : *hits)
            f.locators << h.locator;
    }
    return f;
}

// Every key searched through the table, then by reading every recipe.
void expectSameAsFullRead(TempLibrary &lib, const QStringList &keys)
{
    QList<Found> indexed;
    for (const QString &key : keys)
        indexed << search(*lib.store, key);
    lib.sql({"DROP TABLE searchgrams"});
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Found read = search(*lib.store, keys[i]);
        const std::string shown = keys[i].toStdString();
        EXPECT_EQ(indexed[i].byName, read.byName) << shown;
        EXPECT_EQ(indexed[i].bySource, read.bySource) << shown;
        EXPECT_EQ(indexed[i].locators, read.locators) << shown;
    }
}

// The table's rows, to compare what imports and removals left with a
// table built afresh.
QString gramRows(const TempLibrary &lib)
{
    return lib
        .sql({lib.onServer() ? "SELECT string_agg(gram || ':' || id, ' ' ORDER BY gram, id) FROM searchgrams"
                             : "SELECT group_concat(gram || ':' || id, ' ') FROM "
                               "(SELECT gram, id FROM searchgrams ORDER BY gram, id)"})
        .toString();
}

QString rebuiltGramRows(TempLibrary &lib)
{
    lib.store.reset();
    lib.sql({"DROP TABLE searchgrams"});
    lib.store = lib.newStore();
    lib.open();
    return gramRows(lib);
}

bool import(TempLibrary &lib, const QString &file, std::initializer_list<PackageRecipe> recipes, QString *error)
{
    lib.store->CurPackagePath = lib.appDir() + "packages/" + file;
    lib.store->CurPackageInfo = packageHeader(file);
    lib.store->PackageDataSet = packageRecipes(recipes);
    return lib.store->AppendCurPackageExecute(error);
}

} // namespace

KS_ON_BOTH_ENGINES(SearchIndex);

TEST_P(SearchIndex, FindsWhatReadingEveryRecipeFinds)
{
    TempLibrary lib(GetParam());
    lib.open();
    const QString nul = QString(QChar(0));
    const struct { QString name; QString source; } recipes[] = {
        {"宫保鸡丁", "鸡胸肉 300克\r\n花生米 50克\r\n干辣椒 10个"},
        {"白切鸡", "三黄鸡 1只\r\n姜 3片"},
        {"鸡", "鸡"},
        {"雞湯", "雞 半只\r\n紅棗 5颗"},
        {"土豆炖牛腩", "土豆 2个\r\n牛腩 500克"},
        {"It's \"50%\" off_now", "糖 50% 盐 10%\r\nC:\\菜\\汤 _下划线_"},
        {"反斜杠\\与引号'", "'单引号' \"双引号\""},
        {QString::fromUtf8("煎蛋🍳"), QString::fromUtf8("鸡蛋 2个🍳")},
        {"ＡＢＣ全角", "ＡＢＣ 全角字母"},
        {"中文", "中文"}, // D6D0 CEC4: 形 (D0CE) straddles it
        {"丄", "丄 1个"}, // 81 41: its trail byte is "A"
        {"Apple派", "Apple 2个\r\n黄油 50克"},
        {"", ""},
        {"锅包肉", "猪里脊 300克\r\n土豆淀粉 100克"},
        {"床头装汤", "双手 撞"}, // syllables of six letters
        {"葱油拌面", "葱 2根\r\n面条 200克"},
        {"啊哦鹅安二", "阿胶 1块\r\n鹅肝 50克"}, // syllables that are vowels only
        {"西安凉皮", "面筋 1块\r\n黄瓜 半根"}, // xi an: read as "xian" too
        {"红烧肉 2人份 葱油饼", "五花肉 500克\r\n葱油 适量"}, // runs broken by a blank and digits
    };
    for (const auto &r : recipes)
        lib.add(r.name, {}, {}, r.source);
    // A server's text cannot hold a NUL character.
    if (!lib.onServer())
        lib.add("空" + nul + "字", {}, {}, "前" + nul + "后");

    expectSameAsFullRead(lib, {"鸡", "鸡丁", "雞", "雞湯", "紅棗", "土豆", "牛", "%", "50%", "_", "_下", "\\", "\\菜",
                               "'", "\"", "\"50%\"", nul, "空" + nul, nul + "后", QString::fromUtf8("🍳"),
                               QString::fromUtf8("蛋🍳"), "ＡＢＣ", "Ｂ", "形", "A", "Apple", "apple", "中文",
                               "gbjd", "tudou", "td", "guobaorou", "gbr", "ji", "宫保 JD", "个\r\n", " ", "克\r\n花",
                               "不存在的菜", "z",
                               "chuangtouzhuangtang", "chuangt", "zhuangtang", "ctzt", "chuan", "zhua", "shuang",
                               "gbaojd", "gongbjid", "tudo", "ctouzt", "chuangtouz",
                               // Full pinyin, initials and both mixed, cut every way the letters allow.
                               "congyoubanmian", "cybm", "congyoubm", "cyoubanm", "congy", "conyoub", "ybm",
                               "aoean", "aoeaner", "oea", "aoe", "eanr", "an", "er", "xian", "xianliangpi",
                               "xalp", "xanlp", "xiliang", "hongshaorou", "hsr", "shaorouc", "rcy", "congyoubing",
                               "wuhuarou", "whr", "jiaoe", "egan", "miantiao", "mt",
                               // One letter; letters no syllable starts with; a key no cut can use up.
                               "a", "e", "c", "i", "uv", "gbjdv", "vvvv", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
                               "chuangchuangchuangchuangchuangchuang"});
}

// A generated library over a few characters, so that keys of every length
// meet texts where their pairs occur apart, overlap or repeat.
TEST_P(SearchIndex, GeneratedLibraryFindsWhatReadingEveryRecipeFinds)
{
    TempLibrary lib(GetParam());
    lib.open();
    const QString alphabet = QStringLiteral("鸡蛋汤肉丁A a1%_\r\n");
    QRandomGenerator random(22);
    const auto text = [&](int most) {
        QString t;
        for (int n = int(random.bounded(most + 1)); n > 0; --n)
            t += alphabet[random.bounded(alphabet.size())];
        return t;
    };
    lib.store->beginChanges();
    for (int i = 0; i < 200; ++i)
        lib.add(text(8), {}, {}, text(30));
    lib.store->commitChanges();
    // Characters, and their sounds typed as pinyin and initials.
    QStringList keys = {"jidan", "jd", "tr", "roud", "dingj", "jdtr", "dantang", "rouding", "d", "ta",
                        "jdant", "jidtang", "dtro", "dantro", "jidanrouding", "jdantangro"};
    for (int i = 0; i < 60; ++i)
        keys << text(4);
    keys.removeAll(QString());
    expectSameAsFullRead(lib, keys);
}

// Keys typed as the starts of neighbouring syllables, drawn from names
// made of syllables that are vowels only, that continue into each other
// ("xi an" / "xian") or that are six letters long: each key can be cut
// into pieces in many ways, and every way must find its names.
TEST_P(SearchIndex, KeysCutManyWaysFindWhatReadingEveryRecipeFinds)
{
    TempLibrary lib(GetParam());
    lib.open();
    const QStringList characters = {"啊", "哦", "鹅", "安", "二", "西", "先", "装", "庄", "娘", "牛", "葱", "油"};
    const QList<QByteArray> syllables = {"a", "o", "e", "an", "er", "xi", "xian", "zhuang", "zhuang", "niang",
                                         "niu", "cong", "you"};
    QRandomGenerator random(7);
    lib.store->beginChanges();
    for (int i = 0; i < 150; ++i) {
        QString name;
        for (int n = 1 + int(random.bounded(6)); n > 0; --n)
            name += random.bounded(8) == 0 ? QStringLiteral(" ") : characters[random.bounded(characters.size())];
        lib.add(name, {}, {}, name + QStringLiteral(" 1个"));
    }
    lib.store->commitChanges();
    QStringList keys;
    for (int i = 0; i < 80; ++i) {
        QByteArray key;
        for (int n = 1 + int(random.bounded(5)); n > 0; --n) {
            const QByteArray &syllable = syllables[random.bounded(syllables.size())];
            key += syllable.left(1 + int(random.bounded(syllable.size())));
        }
        keys << QString::fromLatin1(key);
    }
    expectSameAsFullRead(lib, keys);
}

// A name spelled with a syllable off the list (as a reading of an older
// table could give) is read for every key; the rows are built again from
// the stored spelling when the table is lost.
TEST_P(SearchIndex, NameWithSyllableOffTheListIsStillFound)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator odd = lib.add("怪字", {}, {}, "怪 1个");
    lib.add("宫保鸡丁", {}, {}, "鸡丁 1份");
    lib.store.reset();
    // No v in it: a key's v is read as ü, which stored pinyin writes as u.
    lib.sql({QStringLiteral("UPDATE recipekeys SET namepinyin = 'xyzqwk zi', nameinitials = 'xz' WHERE id = %1")
                 .arg(odd),
             "DROP TABLE searchgrams"});
    lib.store = lib.newStore();
    lib.open();
    Hits hits;
    lib.store->SearchCookBookName(QStringLiteral("xyzqwkz"), hits);
    EXPECT_EQ(hitNames(hits), QStringList{"怪字"});
    expectSameAsFullRead(lib, {"xyzqwkz", "xyzq", "xz", "xyzqwkzi", "xyz", "gbjd", "zi"});
}

// A library whose step before the last filled the table by an older rule
// (here: without the rows of the names' sounds) gets today's rows when
// opened, and finds by sound what reading every recipe finds.
TEST_P(SearchIndex, OlderLibraryGetsTodaysRows)
{
    TempLibrary lib(GetParam());
    lib.open();
    lib.add("葱油拌面", {}, {}, "葱 2根");
    lib.add("宫保鸡丁", {}, {}, "鸡胸肉 300克");
    lib.add("西安凉皮", {}, {}, "面筋 1块");
    const QString today = gramRows(lib);
    lib.store.reset();
    if (lib.onServer())
        lib.sql({"DELETE FROM searchgrams WHERE gram >= (3::bigint << 44)", "UPDATE libraryversion SET version = 6"});
    else
        lib.sql({"DELETE FROM searchgrams WHERE gram >= 3 << 44", "PRAGMA user_version = 6"});
    lib.store = lib.newStore();
    lib.open();
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
    EXPECT_EQ(gramRows(lib), today);
    Hits hits;
    lib.store->SearchCookBookName(QStringLiteral("cybm"), hits);
    EXPECT_EQ(hitNames(hits), QStringList{"葱油拌面"});
    expectSameAsFullRead(lib, {"cybm", "congyoubanmian", "gbjd", "xian", "xalp", "liangpi"});
}

// Every search reads through the table where it has one, by name, by
// ingredient and by sound: a recipe whose rows are gone is not looked at
// (a search that quietly read every recipe would still find it, at many
// times the cost on a large library).
TEST_P(SearchIndex, SearchesReadOnlyTheRecipesTheTableNames)
{
    TempLibrary lib(GetParam());
    lib.open();
    lib.add("宫保鸡丁", {}, {}, "鸡胸肉 300克");
    const RowLocator hidden = lib.add("宫保鸡丁", {}, {}, "鸡胸肉 300克");
    lib.sql({QStringLiteral("DELETE FROM searchgrams WHERE id = %1").arg(hidden)});
    for (const char *key : {"宫保", "鸡胸", "gbjd", "gongbao"}) {
        const Found f = search(*lib.store, QString::fromUtf8(key));
        EXPECT_EQ(f.locators.size(), 1) << key;
        EXPECT_FALSE(f.locators.contains(hidden)) << key;
    }
}

// Recipes added and imported, a package and a recipe removed: the table
// holds exactly what building it afresh would. An import the library
// refuses halfway leaves no row of it behind.
TEST_P(SearchIndex, ImportAndRemovalKeepItExact)
{
    TempLibrary lib(GetParam());
    lib.open();
    const RowLocator fish = lib.add("清蒸鲈鱼", {}, {}, "鲈鱼 1条\r\n葱姜 适量");
    lib.add("麻婆豆腐", {}, {}, "豆腐 1块");
    QString error;
    for (const char *file : {"dongbei.cpk", "chuan.cpk"}) {
        ASSERT_TRUE(import(lib, file,
                           {{"锅包肉", "  猪里脊 300克\r\n土豆淀粉 100克  \r\n", "", ""},
                            {QString(file), "茄子 1个\r\n土豆 1个", "", ""}},
                           &error))
            << error.toStdString();
    }
    // The library refuses the second recipe: nothing of the package stays.
    lib.sql({lib.onServer() ? "ALTER TABLE cookbook ADD CONSTRAINT refused CHECK (name <> '坏菜')"
                            : "CREATE TRIGGER refused BEFORE INSERT ON Cookbook WHEN NEW.name = '坏菜' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    const QString beforeRefused = gramRows(lib);
    EXPECT_FALSE(import(lib, "refused.cpk", {{"拔丝地瓜", "地瓜 2个", "", ""}, {"坏菜", "土豆 3个", "", ""}}, &error));
    EXPECT_EQ(gramRows(lib), beforeRefused);
    ASSERT_TRUE(lib.store->DeletePackageExecute(lib.store->packageInfos().first().locator, &error))
        << error.toStdString();
    ASSERT_TRUE(lib.store->deleteRecipe(fish, &error)) << error.toStdString();

    const QString kept = gramRows(lib);
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept, rebuiltGramRows(lib));
    Hits hits;
    lib.store->SearchCookBookSource("土豆", hits);
    EXPECT_EQ(hitNames(hits), (QStringList{"锅包肉", "chuan.cpk"}));
}

// A library from before the table gets it when opened (the local file at
// version 5; a server library at 6, whose step kept no table there), and
// one that lost it gets it again, with the rows it had; one that holds
// something else under its name loses no recipe to a search, not even in
// the middle of a change, which goes on whole.
TEST_P(SearchIndex, OlderMissingOrDamagedTableLosesNoRecipe)
{
    const bool server = GetParam() == Engine::Server;
    const struct { const char *what; QStringList statements; bool reopen; } cases[] = {
        {"older library",
         {"DROP TABLE searchgrams", server ? "UPDATE libraryversion SET version = 6" : "PRAGMA user_version = 5"},
         true},
        {"table lost", {"DROP TABLE searchgrams"}, true},
        {"something else under its name", {"DROP TABLE searchgrams", "CREATE TABLE searchgrams (x TEXT)"}, false},
    };
    for (const auto &c : cases) {
        TempLibrary lib(GetParam());
        lib.open();
        lib.add("宫保鸡丁", {}, {}, "鸡胸肉 300克");
        lib.add("白切鸡", {}, {}, "三黄鸡 1只");
        const QString rows = gramRows(lib);
        if (c.reopen)
            lib.store.reset();
        lib.sql(c.statements);
        if (c.reopen) {
            lib.store = lib.newStore();
            lib.open();
            EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion) << c.what;
            EXPECT_EQ(gramRows(lib), rows) << c.what;
        }
        // Inside a change: a read that fails must not spoil it.
        ASSERT_TRUE(lib.store->beginChanges());
        const Found f = search(*lib.store, QStringLiteral("鸡"));
        EXPECT_EQ(f.byName, (QStringList{"宫保鸡丁", "白切鸡"})) << c.what;
        EXPECT_EQ(f.bySource, (QStringList{"宫保鸡丁", "白切鸡"})) << c.what;
        EXPECT_EQ(search(*lib.store, QStringLiteral("gbjd")).byName, QStringList{"宫保鸡丁"}) << c.what;
        EXPECT_TRUE(lib.store->appendTheme(QStringLiteral("家常")).has_value()) << c.what;
        QString error;
        EXPECT_TRUE(lib.store->commitChanges(&error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(lib.sql({"SELECT count(*) FROM themes"}).toInt(), 1) << c.what;
    }
}
