// Searching by sound: the pinyin readings, keys typed as pinyin, initials or
// traditional characters, and the pinyin the store keeps beside each recipe
// from every way a recipe comes in.
#include "PinyinKeys.h"
#include "libraryfixture.h"
#include "packagefixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

using Hits = QList<TMainDataModule::SearchHit>;

// Rows of the name keys and of the ingredient keys, as "names/ingredients".
QString keyRows(const TempLibrary &lib)
{
    return lib.sql({"SELECT (SELECT count(*) FROM recipekeys) || '/' || (SELECT count(*) FROM sourcekeys)"})
        .toString();
}

} // namespace

TEST(PinyinReading, SampleLibraryWordsAndRunBreaks)
{
    PinyinReader reader;
    const struct { const char *text; const char *spelled; } cases[] = {
        {"宫保鸡丁", "gong bao ji ding"},
        // Our own readings where ICU's are not the ones cooks say.
        {"葱烧海参", "cong shao hai shen"},
        {"花旗参炖鸡", "hua qi shen dun ji"},
        {"拔丝地瓜", "ba si di gua"},
        {"鱼香茄子", "yu xiang qie zi"},
        {"番茄酱", "fan qie jiang"},
        {"豉汁蒸排骨", "chi zhi zheng pai gu"},
        {"长茄子", "chang qie zi"},
        {"猪肋排", "zhu lei pai"},
        {"九层塔炒花蛤", "jiu ceng ta chao hua ge"},
        {"鸭血", "ya xue"},
        {"肥牛卷", "fei niu juan"},
        {"什锦炒饭", "shi jin chao fan"}, // a word of the table, not its characters
        // Anything that is not a Han character breaks the run.
        {"土豆 2个\r\n牛腩", "tu dou/ge/niu nan"},
        {"XO酱炒饭", "jiang chao fan"},
        {"T骨牛排", "gu niu pai"},
        {"", ""},
        {"123 abc", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reader.spell(QString::fromUtf8(c.text)), QByteArray(c.spelled)) << c.text;
    EXPECT_EQ(PinyinReader::initialsOf("tu dou/ge/niu nan"), QByteArray("td/g/nn"));
}

TEST(PinyinReading, OverrideTableIsReadStrictly)
{
    QStringList bad;
    PinyinReader::parseOverrides(PinyinReader::builtInOverrides(), &bad);
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();

    const QHash<QString, QByteArray> parsed = PinyinReader::parseOverrides(
        "# comment\n参 shen\n海参 hai\n参 Shen\n参\n蛤蜊   ge  li\r\n", &bad);
    EXPECT_EQ(parsed, (QHash<QString, QByteArray>{{"参", "shen"}, {"蛤蜊", "ge li"}}));
    EXPECT_EQ(bad, (QStringList{"海参 hai", "参 Shen", "参"}));
}

TEST(PinyinKeyMatch, SyllablesByStartsWithinOneRun)
{
    PinyinReader reader;
    const struct { const char *key; const char *spelled; bool matches; } cases[] = {
        {"gongbaojiding", "gong bao ji ding", true},
        {"gbjd", "gong bao ji ding", true},
        {"gbjiding", "gong bao ji ding", true},
        {"gonbji", "gong bao ji ding", true},
        {"jiding", "gong bao ji ding", true},
        {"ongbao", "gong bao ji ding", false}, // a match starts at a syllable
        {"gbd", "gong bao ji ding", false},    // and skips none
        {"tudouniu", "tu dou/ge/niu nan", false},
        {"geniu", "tu dou/ge/niu nan", false},
        {"niunan", "tu dou/ge/niu nan", true},
        {"gongbaojidingx", "gong bao ji ding", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinyinKey(QString::fromUtf8(c.key), reader).matches(c.spelled), c.matches) << c.key;

    // A key longer than 64 letters takes the same way.
    const QByteArray longName = QByteArray("zhuang ").repeated(20).trimmed();
    EXPECT_TRUE(PinyinKey(QString("zhuang").repeated(12) + "z", reader).matches(longName));
    EXPECT_FALSE(PinyinKey(QString("zhuang").repeated(21), reader).matches(longName));
}

TEST(PinyinKeyMatch, KeysAreFoldedToLetters)
{
    PinyinReader reader;
    const struct { const char *key; const char *letters; } cases[] = {
        {"GBJD", "gbjd"},
        {"ｇｂｊｄ", "gbjd"},
        {"gong bao", "gongbao"},
        {"gong1 bao3", "gongbao"},
        {"宫保jd", "gongbaojd"},
        {"宫保鸡丁", ""}, // no Latin letter: searched by its characters only
        {"   ", ""},
        {"123", ""},
        {"!?。", ""},
        // ü as input methods type it.
        {"lvdou", "ludou"},
        {"LVDOU", "ludou"},
        {"lüdou", "ludou"},
        {"lu:dou", "ludou"},
        {"nǚ", "nu"},
        {"lve", "lue"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinyinKey(QString::fromUtf8(c.key), reader).letters(), QByteArray(c.letters)) << c.key;
}

namespace {

// A small library: the names and ingredient texts the search cases need.
struct SoundLibrary : TempLibrary
{
    explicit SoundLibrary(Engine engine = Engine::Local)
        : TempLibrary(engine)
    {
        open();
        add("宫保鸡丁", {}, {}, "鸡胸肉 300克\r\n花生米 50克");
        add("麻婆豆腐", {}, {}, "豆腐 1块\r\n牛肉末 50克");
        add("土豆炖牛腩", {}, {}, "土豆 2个\r\n牛腩 500克");
        add("葱烧海参", {}, {}, "水发海参 2只\r\n大葱 1根");
        add("炸酱面", {}, {}, "面条 300克\r\n黄酱 2勺");
        add("虾仁炒蛋", {}, {}, "虾仁 100克\r\n鸡蛋 3个");
        add("鲫鱼豆腐汤", {}, {}, "鲫鱼 1条\r\n豆腐 1块");
        add("T骨牛排", {}, {}, "牛排 1块\r\n黑胡椒 少许");
    }
};

} // namespace

KS_ON_BOTH_ENGINES(SoundSearchOnEngines);

TEST_P(SoundSearchOnEngines, NameKeysAgainstASmallLibrary)
{
    SoundLibrary lib(GetParam());
    const struct { QString key; QStringList found; } cases[] = {
        {"gongbaojiding", {"宫保鸡丁"}},
        {"gong bao", {"宫保鸡丁"}},
        {"mapo", {"麻婆豆腐"}},
        {"gbjd", {"宫保鸡丁"}},
        {"mpdf", {"麻婆豆腐"}},
        {"gbjiding", {"宫保鸡丁"}},
        {"GBJD", {"宫保鸡丁"}},
        {"ｇｂｊｄ", {"宫保鸡丁"}},
        {"宫保jd", {"宫保鸡丁"}},
        {"haishen", {"葱烧海参"}},
        {"haican", {}},
        {"doufu", {"麻婆豆腐", "鲫鱼豆腐汤"}},
        {"ji", {"宫保鸡丁", "炸酱面", "鲫鱼豆腐汤"}}, // ji starts jiang too
        // Plain Chinese keys find characters, never sounds.
        {"鸡", {"宫保鸡丁"}},
        {"雞", {"宫保鸡丁"}},
        {"蝦仁", {"虾仁炒蛋"}},
        {"麵", {"炸酱面"}},
        // The name holding the letters comes first, then table order.
        {"T", {"T骨牛排", "土豆炖牛腩", "鲫鱼豆腐汤"}},
        {"t", {"土豆炖牛腩", "鲫鱼豆腐汤"}},
        {"xyz", {}},
        {"   ", {}},
        {"123", {}},
        {"!!!", {}},
        {QString(10000, 'g'), {}},
        {QString(10000, QChar(0x9E21)), {}},
        {QString(10000, QChar(0x9E21)) + "jd", {}},
    };
    for (const auto &c : cases) {
        Hits hits;
        const bool any = lib.store->SearchCookBookName(c.key, hits);
        EXPECT_EQ(hitNames(hits), c.found) << c.key.left(20).toStdString();
        EXPECT_EQ(any, !c.found.isEmpty()) << c.key.left(20).toStdString();
    }
}

// ü typed as v, ü or u: finds lü syllables; lu and nu find both lu and lü.
TEST_P(SoundSearchOnEngines, UmlautSyllablesByEveryWayOfTypingThem)
{
    TempLibrary lib(GetParam());
    lib.open();
    lib.add("绿豆汤", {}, {}, "绿豆 100克\r\n冰糖 30克");
    lib.add("驴打滚", {}, {}, "糯米粉 200克\r\n红豆沙 150克");
    lib.add("女儿红醉鸡", {}, {}, "鸡腿 2只\r\n女儿红 1碗");
    lib.add("卤肉饭", {}, {}, "五花肉 500克\r\n米饭 2碗");
    lib.add("略煎牛排", {}, {}, "牛排 1块");
    lib.add("虐心辣鸡翅", {}, {}, "鸡翅 8个");
    const struct { QString key; QStringList found; } names[] = {
        {"lvdoutang", {"绿豆汤"}},
        {"lvdou", {"绿豆汤"}},
        {"lüdou", {"绿豆汤"}},
        {"lu:dou", {"绿豆汤"}},
        {"ldt", {"绿豆汤"}},
        {"lvdagun", {"驴打滚"}},
        {"ldg", {"驴打滚"}},
        {"nv", {"女儿红醉鸡", "虐心辣鸡翅"}},
        {"nverhong", {"女儿红醉鸡"}},
        // A key's syllables may be starts: lu starts lue, nu starts nue.
        {"nu", {"女儿红醉鸡", "虐心辣鸡翅"}},
        {"lu", {"绿豆汤", "驴打滚", "卤肉饭", "略煎牛排"}},
        {"lv", {"绿豆汤", "驴打滚", "卤肉饭", "略煎牛排"}},
        {"lve", {"略煎牛排"}},
        {"lue", {"略煎牛排"}},
        {"lvejian", {"略煎牛排"}},
        // nu-e is also the start of 女儿 (nü er).
        {"nve", {"女儿红醉鸡", "虐心辣鸡翅"}},
        {"nue", {"女儿红醉鸡", "虐心辣鸡翅"}},
        {"nüexin", {"虐心辣鸡翅"}},
    };
    for (const auto &c : names) {
        Hits hits;
        lib.store->SearchCookBookName(c.key, hits);
        EXPECT_EQ(hitNames(hits), c.found) << c.key.toStdString();
    }
    const struct { QString key; QStringList found; } sources[] = {
        {"lvdou", {"绿豆汤"}},
        {"nver", {"女儿红醉鸡"}},
        {"nuomifen", {"驴打滚"}},
    };
    for (const auto &c : sources) {
        Hits hits;
        lib.store->SearchCookBookSource(c.key, hits);
        EXPECT_EQ(hitNames(hits), c.found) << c.key.toStdString();
    }
}

TEST_P(SoundSearchOnEngines, IngredientKeysAgainstASmallLibrary)
{
    SoundLibrary lib(GetParam());
    const struct { QString key; QStringList found; } cases[] = {
        {"tudou", {"土豆炖牛腩"}},
        {"td", {"土豆炖牛腩"}},
        {"TUDOU", {"土豆炖牛腩"}},
        {"tu dou", {"土豆炖牛腩"}},
        {"haishen", {"葱烧海参"}},
        {"jidan", {"虾仁炒蛋"}},
        {"doufu", {"麻婆豆腐", "鲫鱼豆腐汤"}},
        {"蝦仁", {"虾仁炒蛋"}},
        {"geniu", {}}, // 个 and 牛 are on two lines
        {"xyz", {}},
        {QString(10000, 'd'), {}},
    };
    for (const auto &c : cases) {
        Hits hits;
        EXPECT_TRUE(lib.store->SearchCookBookSource(c.key, hits));
        EXPECT_EQ(hitNames(hits), c.found) << c.key.left(20).toStdString();
    }
}

// A library file written before the store kept pinyin: opening it adds the
// pinyin of every recipe and keeps everything else as it was.
TEST(SoundSearch, OlderLibraryGainsPinyinAndKeepsItsRows)
{
    TempLibrary lib;
    lib.open();
    const RowLocator chicken = lib.add("宫保鸡丁", "川菜", "麻辣", "花生米 50克");
    lib.add("土豆炖牛腩", "家常", "咸鲜", "土豆 2个");
    ASSERT_TRUE(lib.store->appendTheme("下饭菜", "宫保鸡丁|"));
    lib.store->CurPackagePath = lib.appDir() + "packages/jia.cpk";
    lib.store->CurPackageInfo = packageHeader("家常菜");
    ASSERT_TRUE(lib.store->AddPackageInfoExecute());
    lib.store.reset();
    onLibraryFile(lib.appDir(), {"DROP TRIGGER recipekeys_delete", "DROP TABLE recipekeys", "DROP TABLE sourcekeys",
                 QStringLiteral("PRAGMA user_version = 3")}); // the version before the pinyin tables

    lib.store = std::make_unique<TMainDataModule>(lib.appDir());
    lib.open();
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
    EXPECT_EQ(lib.store->recipeCount(), 2);
    EXPECT_EQ(lib.store->recipe(chicken)->style, QStringLiteral("川菜"));
    ASSERT_EQ(lib.store->themes().size(), 1);
    EXPECT_EQ(lib.store->themes().first().themelist, QStringLiteral("宫保鸡丁|"));
    ASSERT_EQ(lib.store->packageInfos().size(), 1);
    EXPECT_EQ(lib.store->packageInfos().first().filename, QStringLiteral("jia.cpk"));

    Hits byName, bySource;
    lib.store->SearchCookBookName("gbjd", byName);
    lib.store->SearchCookBookSource("tudou", bySource);
    EXPECT_EQ(hitNames(byName), QStringList{"宫保鸡丁"});
    EXPECT_EQ(hitNames(bySource), QStringList{"土豆炖牛腩"});

    // Recipes added later get theirs, and a recipe's pinyin goes with it.
    lib.add("麻婆豆腐");
    EXPECT_EQ(keyRows(lib), "3/3");
    ASSERT_TRUE(lib.store->deleteRecipe(chicken));
    EXPECT_EQ(keyRows(lib), "2/2");
}

TEST(SoundSearch, FileWithoutRecipeTableStillOpens)
{
    TempLibrary lib(false);
    {
        QDir().mkpath(lib.appDir() + "data");
        onLibraryFile(lib.appDir(), {"CREATE TABLE themes (id INTEGER PRIMARY KEY, name TEXT, themelist TEXT)",
                     "PRAGMA user_version = 1"});
    }
    lib.open();
    EXPECT_TRUE(lib.store->isOpen(TMainDataModule::ThemeTable));
    EXPECT_FALSE(lib.store->isOpen(TMainDataModule::MainTable));
    EXPECT_EQ(lib.store->schemaVersion(), TMainDataModule::SchemaVersion);
}

TEST_P(SoundSearchOnEngines, PackageImportFillsPinyinAndRemovalTakesItAway)
{
    TempLibrary lib(GetParam());
    lib.open();
    lib.add("清蒸鲈鱼", {}, {}, "鲈鱼 1条");
    lib.store->CurPackagePath = lib.appDir() + "packages/dongbei.cpk";
    lib.store->CurPackageInfo = packageHeader("东北菜");
    lib.store->PackageDataSet = packageRecipes({{"锅包肉", "猪里脊 300克\r\n土豆淀粉 100克", "", ""},
                                                {"地三鲜", "茄子 1个\r\n土豆 1个\r\n青椒 2个", "", ""}});
    QString error;
    ASSERT_TRUE(lib.store->AppendCurPackageExecute(&error)) << error.toStdString();
    EXPECT_EQ(keyRows(lib), "3/3");

    Hits byName, byInitials, bySource;
    lib.store->SearchCookBookName("guobaorou", byName);
    lib.store->SearchCookBookName("dsx", byInitials);
    lib.store->SearchCookBookSource("tudou", bySource);
    EXPECT_EQ(hitNames(byName), QStringList{"锅包肉"});
    EXPECT_EQ(hitNames(byInitials), QStringList{"地三鲜"});
    EXPECT_EQ(hitNames(bySource), (QStringList{"锅包肉", "地三鲜"}));

    ASSERT_EQ(lib.store->packageInfos().size(), 1);
    ASSERT_TRUE(lib.store->DeletePackageExecute(lib.store->packageInfos().first().locator, &error));
    EXPECT_EQ(keyRows(lib), "1/1");
}
