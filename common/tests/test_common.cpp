/*
 * Google Tests for the code both programs share. IniFile tests cover GBK reading and writing,
 * case-blind section lookup, bytes kept across saves, failed saves, and the font, colour, panel
 * and bounds helpers. Further tests cover GBK truncation, how ProgramDir picks and seeds its
 * folder, and the Chinese wording of package errors and dates. Files are made in QTemporaryDir
 * folders through writeFile and readFile. Tests that set the override variable or the default
 * locale put them back before returning.
 */
#include "testfiles.h"
#include "IniFileIO.h"
#include "PackageErrorText.h"
#include "packdatafile.h"
#include "ProgramDir.h"
#include "gbktext.h"
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Section and key names match in any case ("file" finds [File], "MAINFORM" finds [MainForm]). A
// value that is not a number, and a missing key, section or file, each give the caller's default.
TEST(IniFile, ReadsGbkWithoutCaseAndFallsBackToDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.ini");
    // The C++ escape leaves a single backslash in the value, and the Chinese key only exists as
    // GBK bytes.
    writeFile(path, Gbk::encode(u"[File]\r\n宫保鸡丁=\\gongbao.jpg\r\n\r\n[MainForm]\r\nLeft=12\r\nTop=abc\r\nvisible=2\r\n"));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("file", "宫保鸡丁"), QStringLiteral("\\gongbao.jpg"));
    EXPECT_EQ(ini.readInteger("MAINFORM", "left", 30), 12);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 30), 30);   // not a number
    EXPECT_EQ(ini.readInteger("MainForm", "Width", 800), 800); // missing key
    EXPECT_TRUE(ini.readBool("MainForm", "visible", false)); // any non-zero number
    EXPECT_EQ(ini.readString("Nope", "x", "d"), QStringLiteral("d"));
    // A file that does not exist reads like an empty one.
    EXPECT_EQ(IniFile(dir.filePath("missing.ini")).readInteger("A", "b", 7), 7);
}

// Section names are found whatever their case, letters beyond ASCII and
// beyond the BMP included, whether the file or a later write named them.
TEST(IniFile, FindsSectionsWithoutRegardToCase)
{
    // stored is the name as written, asked the same name in other cases, and inGbk whether the
    // name can be stored in a GBK file at all.
    struct Case { QString stored; QString asked; bool inGbk; };
    const Case cases[] = {
        {QStringLiteral("MainForm"), QStringLiteral("mAINfORM"), true},
        {QStringLiteral("БОРЩ"), QStringLiteral("борщ"), true},
        {QStringLiteral("ΣΟΥΠΑ"), QStringLiteral("σουπα"), true},
        {QStringLiteral("\U00010400x"), QStringLiteral("\U00010428X"), false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("cookbook.ini");
    QString text;
    // Only names that GBK can hold go into the file. The last case, beyond the BMP, is only
    // checked on the fresh in-memory file below.
    for (const Case &c : cases) {
        if (c.inGbk)
            text += '[' + c.stored + "]\r\nk=file\r\n";
    }
    writeFile(path, Gbk::encode(text));
    for (const Case &c : cases) {
        if (c.inGbk) {
            // Each case reopens the file, then writes under the asked name and reads under the
            // stored one, so a write must land in the section that already exists rather than add
            // a second one.
            IniFile ini(path);
            EXPECT_EQ(ini.readString(c.asked, "K"), QStringLiteral("file")) << c.asked.toStdString();
            ini.writeString(c.asked, "k", "written");
            EXPECT_EQ(ini.readString(c.stored, "k"), QStringLiteral("written")) << c.stored.toStdString();
        }
        // none.ini is never saved, so this checks names that only a write created.
        IniFile fresh(dir.filePath("none.ini"));
        fresh.writeString(c.stored, "k", "new");
        EXPECT_EQ(fresh.readString(c.asked, "k"), QStringLiteral("new")) << c.asked.toStdString();
    }
    // The match ignores case only: a name one letter off is not found.
    EXPECT_FALSE(IniFile(path).hasKey(QStringLiteral("MainForn"), "k"));
}

// Keys already in the file survive a save untouched, and form bounds are written in the order
// Left, Top, Width, Height.
TEST(IniFile, WritesGbkWithCrLfAndKeepsOtherKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cookbook.ini");
    writeFile(path, "[Tip]\r\nIfShowTip=5\r\n");
    IniFile ini(path);
    WriteFormBounds(ini, "MainForm", QRect(30, 40, 800, 600));
    ini.writeString("Css", "cssfile", QStringLiteral("/家/style/a.css"));
    ASSERT_TRUE(ini.save());
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.contains("[Tip]\r\nIfShowTip=5\r\n"));
    EXPECT_TRUE(bytes.contains("Left=30\r\nTop=40\r\nWidth=800\r\nHeight=600\r\n"));
    EXPECT_TRUE(bytes.contains(Gbk::encode(u"cssfile=/家/style/a.css\r\n")));
    // No two line feeds in a row, which a blank line written with bare LF endings would leave.
    EXPECT_FALSE(bytes.contains('\n' + QByteArray("\n")));
    EXPECT_EQ(ReadFormBounds(IniFile(path), "MainForm"), QRect(30, 40, 800, 600));
    // A missing file gives the default bounds 30, 30, 800, 600.
    EXPECT_EQ(ReadFormBounds(IniFile(dir.filePath("none.ini")), "MainForm"), QRect(30, 30, 800, 600));
}

// Bytes that are no GBK character (a file another program wrote in
// another code page, or a damaged one) come back as they were.
TEST(IniFile, SavingKeepsBytesThatAreNoGbkCharacter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cookbook.ini");
    // Each line holds bytes that do not form a GBK character, so decoding and re-encoding would
    // lose them unless they are kept byte for byte.
    const QByteArray foreign[] = {"\x81\x20key=1", "caf\xE9=\xE5\xAE\x8B", "k=\xFF\x80"};
    QByteArray file = "[A]\r\n";
    for (const QByteArray &line : foreign)
        file += line + "\r\n";
    writeFile(path, file);
    IniFile ini(path);
    ini.writeString("A", "new", QStringLiteral("宫保"));
    ASSERT_TRUE(ini.save());
    const QByteArray bytes = readFile(path);
    for (const QByteArray &line : foreign)
        EXPECT_TRUE(bytes.contains(line + "\r\n")) << line.toStdString() << " in " << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(Gbk::encode(u"new=宫保\r\n")));
    // Gbk::encode writes '?' for what it cannot hold (see the Gbk test), so no '?' anywhere means
    // nothing was replaced.
    EXPECT_FALSE(bytes.contains('?'));
}

TEST(IniFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray old = "[MainForm]\r\nLeft=1\r\n";
    // The writer reports failure only when save() fails and gives an error text, so a failure
    // without a reason counts as success.
    const FileWriter save = [](const QString &path) {
        IniFile ini(path);
        // A 3000-character value makes the file larger than the 1024 bytes passed as the limit
        // below.
        ini.writeString("Css", "cssfile", QString(3000, QLatin1Char('a')));
        QString error;
        return ini.save(&error) || error.isEmpty();
    };
    EXPECT_EQ(TryWriteOverSizeLimit(dir.filePath("cookbook.ini"), old, 1024, save),
              WriteTrial::FailedKeptOld);
    // On systems where a full disk cannot be set up the trial comes back Skipped, and only the
    // other outcomes are checked.
    const WriteTrial full = TryWriteOnFullDisk("cookbook.ini", old, save);
    if (full != WriteTrial::Skipped) {
        EXPECT_EQ(full, WriteTrial::FailedKeptOld);
    }
}

TEST(IniFile, FontRoundTripAndColourForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("editor.ini");
    IniFile ini(path);
    // Starts from the defaults so that only family, size and colour differ, then checks that all
    // three come back.
    IniFont font = defaultIniFont();
    font.font.setFamily(QStringLiteral("宋体"));
    font.font.setPointSize(14);
    font.color = QColor(255, 128, 0);
    WriteIniFont(ini, "ClipMemo", font);
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(readFile(path).contains("FontColor=33023\r\n")); // 0x0080FF: red in the low byte
    const IniFont back = ReadIniFont(IniFile(path), "ClipMemo");
    EXPECT_EQ(back.font.family(), QStringLiteral("宋体"));
    EXPECT_EQ(back.font.pointSize(), 14);
    EXPECT_EQ(back.color, QColor(255, 128, 0));
}

TEST(IniFile, TreePanelAndSplitterHelpersRoundTripInGbk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cookbook.ini");
    IniFile ini(path);
    TreeLook look{defaultIniFont(), QColor(240, 248, 255)};
    look.font.font.setFamily(QStringLiteral("楷体"));
    look.font.font.setPointSize(13);
    look.font.color = QColor(10, 20, 30);
    WriteTreeLook(ini, "SearchNameTreeView", look);
    WritePanelState(ini, "LeftMenuPanel", {150, 480, false});
    WriteSplitterAlign(ini, "RightSplitter", false);
    ASSERT_TRUE(ini.save());
    // Colours are stored as 0x00BBGGRR integers: (10, 20, 30) gives 30*65536 + 20*256 + 10 =
    // 1971210, and (240, 248, 255) gives 16775408.
    EXPECT_TRUE(readFile(path).contains(Gbk::encode(u"[SearchNameTreeView]\r\nFontName=楷体\r\nFontSize=13\r\n"
                                                    u"FontColor=1971210\r\ncolor=16775408\r\n")));

    const IniFile back(path);
    // Qt::red is only the fallback background; the stored color wins.
    const TreeLook readLook = ReadTreeLook(back, "SearchNameTreeView", Qt::red);
    EXPECT_EQ(readLook.font.font.family(), QStringLiteral("楷体"));
    EXPECT_EQ(readLook.font.font.pointSize(), 13);
    EXPECT_EQ(readLook.font.color, QColor(10, 20, 30));
    EXPECT_EQ(readLook.color, QColor(240, 248, 255));
    const PanelState panel = ReadPanelState(back, "LeftMenuPanel", QSize(1, 1));
    EXPECT_EQ(QSize(panel.width, panel.height), QSize(150, 480));
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(ReadSplitterAlign(back, "RightSplitter"));

    // Missing sections: the control's current values, shown, above.
    EXPECT_EQ(ReadTreeLook(back, "BrwTreeView", Qt::red).color, QColor(Qt::red));
    // A missing section gives back the size passed in, shown; a missing splitter key reads as
    // true.
    const PanelState fresh = ReadPanelState(back, "IndexPanel", QSize(200, 85));
    EXPECT_EQ(QSize(fresh.width, fresh.height), QSize(200, 85));
    EXPECT_TRUE(fresh.visible);
    EXPECT_TRUE(ReadSplitterAlign(back, "IndexPanel"));
}

// Non-negative values are plain 0x00BBGGRR colours. Values with the top bit set name system
// colours that map to palette roles, and an index with no such colour gives the fallback.
TEST(IniFile, ColourValueForms)
{
    const QPalette system = QGuiApplication::palette();
    const struct { int value; QColor colour; } reads[] = {
        {16775408, QColor(240, 248, 255)},                       // 0x00BBGGRR
        {255, QColor(255, 0, 0)},
        {-16777208, system.color(QPalette::Text)},               // window text, 0xFF000008
        {-16777211, system.color(QPalette::Base)},               // window, 0xFF000005
        {int(0x80000005u), system.color(QPalette::Base)},        // any value with the top bit set
        {-16777216 + 99, QColor(Qt::magenta)},                   // no such system colour
    };
    for (const auto &c : reads)
        EXPECT_EQ(colorFromIniValue(c.value, Qt::magenta), c.colour) << c.value;

    // With a SystemColor hint, a colour that is not that palette colour is still written as plain
    // RGB.
    EXPECT_EQ(colorToIniValue(QColor(240, 248, 255), SystemColor::Window), 16775408);
    // Only the palette's own text colour, with the WindowText hint, is written as the system code
    // 0xFF000008.
    EXPECT_EQ(colorToIniValue(system.color(QPalette::Text), SystemColor::WindowText), -16777208);
    // Without a hint, even a palette colour is written as a plain, non-negative value.
    EXPECT_GE(colorToIniValue(system.color(QPalette::Text)), 0);
}

TEST(IniFile, DamagedFileReadsItsSoundPartsAndDefaultsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cookbook.ini");
    // NUL and other non-text bytes, a lone '=' line and a header with no closing bracket must not
    // stop the rest of the file from being read.
    QByteArray junk("\x00\xff\xfe[\x81\r\n=\r\n\x01\x02garbage\r\n");
    junk += "[MainForm\r\nLeft=-999999\r\nTop=40\r\nWidth=-5\r\nHeight=2147483647\r\nno equals sign\r\n";
    junk += "[Menu]\r\nFontSize=100000\r\nFontName=\r\n";
    writeFile(path, junk);
    const IniFile ini(path);
    // Top=40 is read, so the unclosed header still opens [MainForm]. Left -999999, Width -5 and
    // the huge Height are each refused on their own and fall back to 30, 800 and 600.
    EXPECT_EQ(ReadFormBounds(ini, "MainForm"), QRect(30, 40, 800, 600));
    // A size of 100000 and an empty family both fall back to the default font's.
    const IniFont menu = ReadIniFont(ini, "Menu");
    EXPECT_EQ(menu.font.family(), defaultIniFont().font.family());
    EXPECT_EQ(menu.font.pointSize(), defaultIniFont().font.pointSize());
}

TEST(Gbk, CutsOnCharacterBoundaries)
{
    // 'a' and 'b' take one byte each, the two Chinese characters two each: 6 bytes in all.
    const QByteArray bytes = Gbk::encode(u"a鸡蛋b");
    ASSERT_EQ(bytes.size(), 6);
    // A cut never splits a character: a limit of 2 keeps only "a", because 鸡 needs bytes 2 and 3.
    const struct { int max; const char16_t *text; } cases[] = {
        {0, u""}, {1, u"a"}, {2, u"a"}, {3, u"a鸡"}, {4, u"a鸡"}, {5, u"a鸡蛋"}, {6, u"a鸡蛋b"}, {60, u"a鸡蛋b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Gbk::truncated(bytes, c.max), Gbk::encode(QStringView(c.text))) << c.max;
        EXPECT_EQ(Gbk::truncatedText(QStringLiteral("a鸡蛋b"), c.max), QString::fromUtf16(c.text)) << c.max;
    }
    EXPECT_EQ(Gbk::encode(u"😀"), QByteArray("?"));
    // A lead byte with nothing after it decodes to U+FFFD rather than being dropped.
    EXPECT_EQ(Gbk::decode(QByteArray("a\xBC")), QStringLiteral("a") + QChar(QChar::ReplacementCharacter));
}

TEST(ProgramDir, ChoosesWritableProgramFolderElseSeedsUserFolder)
{
    // Cleared so that a value left in the environment cannot decide the folder.
    qunsetenv(ProgramDir::EnvironmentVariable);
    QTemporaryDir exe, user;
    writeFile(exe.filePath("data/cookbook.mdb"), "db");
    writeFile(exe.filePath("style/softgreen.css"), "body {\r\n}\r\n");
    EXPECT_EQ(ProgramDir::resolve(exe.path(), user.path()), exe.path() + '/');

    // A read-only installed copy works in the user's folder, whose own
    // files are never replaced.
    writeFile(user.filePath("data/cookbook.mdb"), "mine");
    // data/ is made read-only first, then the folder above it, while the owner can still change
    // data/'s permissions.
    QFile::setPermissions(exe.filePath("data"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Some users, such as root, can write despite the permissions, and the check would then prove
    // nothing.
    if (QFileInfo(exe.path()).isWritable())
        GTEST_SKIP() << "running as a user who can write anywhere";
    EXPECT_EQ(ProgramDir::resolve(exe.path(), user.path()), user.path() + '/');
    EXPECT_EQ(ProgramDir::cookbookIni(ProgramDir::resolve(exe.path(), user.path())), user.path() + "/cookbook.ini");
    // The shipped data/ and style/ are copied; the user's own cookbook.mdb is kept.
    EXPECT_TRUE(ProgramDir::seed(exe.path(), user.path()));
    EXPECT_EQ(readFile(user.filePath("data/cookbook.mdb")), QByteArray("mine"));
    EXPECT_EQ(readFile(user.filePath("style/softgreen.css")), QByteArray("body {\r\n}\r\n"));
    // Write permission comes back, data/ last, so that QTemporaryDir can delete the folders.
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(exe.filePath("data"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ProgramDir, SeedNeverReplacesUserFiles)
{
    QTemporaryDir exe, user;
    writeFile(exe.filePath("data/cookbook.mdb"), "shipped");
    // packages/ is one of the shipped folders, so its files are seeded as well.
    writeFile(exe.filePath("packages/a.cpk"), "pkg");
    writeFile(user.filePath("data/cookbook.mdb"), "mine");
    EXPECT_TRUE(ProgramDir::seed(exe.path(), user.path()));
    EXPECT_EQ(readFile(user.filePath("data/cookbook.mdb")), QByteArray("mine"));
    EXPECT_EQ(readFile(user.filePath("packages/a.cpk")), QByteArray("pkg"));
}

// An installed tree: the data sits in share/kitchenshelf beside bin/,
// whatever the prefix, and the library lives in the user's folder.
TEST(ProgramDir, InstalledCopyFindsItsDataAndWorksInTheUserFolder)
{
    qunsetenv(ProgramDir::EnvironmentVariable);
    QTemporaryDir prefix, user, build;
    QDir().mkpath(prefix.filePath("bin"));
    writeFile(prefix.filePath("share/kitchenshelf/data/cookbook.mdb"), "db");
    writeFile(build.filePath("data/cookbook.mdb"), "db");
    const QString bin = prefix.filePath("bin");
    // Compared as canonical paths, so a trailing '/' or a symbolic link in the temporary path
    // makes no difference.
    EXPECT_EQ(QDir(ProgramDir::shippedDataDir(bin)).canonicalPath(),
              QDir(prefix.filePath("share/kitchenshelf")).canonicalPath());
    // bin/ has no data/ folder of its own, so the user folder is used.
    EXPECT_EQ(ProgramDir::resolve(bin, user.path()), user.path() + '/');
    EXPECT_TRUE(ProgramDir::seed(ProgramDir::shippedDataDir(bin), user.path()));
    EXPECT_EQ(readFile(user.filePath("data/cookbook.mdb")), QByteArray("db"));
    // A build folder keeps its data beside the executables and works there.
    EXPECT_EQ(ProgramDir::shippedDataDir(build.path()), build.path() + '/');
    EXPECT_EQ(ProgramDir::resolve(build.path(), user.path()), build.path() + '/');
}

TEST(ProgramDir, EnvironmentOverrides)
{
    QTemporaryDir exe, user, other;
    qputenv(ProgramDir::EnvironmentVariable, other.path().toUtf8());
    EXPECT_EQ(ProgramDir::resolve(exe.path(), user.path()), other.path() + '/');
    qunsetenv(ProgramDir::EnvironmentVariable);
}

// Every way a package file can fail to read, as a window words it: one
// Chinese sentence naming the file, with no word of the library's or the
// system's outside the file name; only the system's own text (a file that
// cannot be opened) may follow as a detail.
TEST(PackageErrorText, EveryReadFailureIsOneChineseSentence)
{
    QTemporaryDir dir;
    TPackageInfo info;
    info.Version = QStringLiteral("1.1");
    info.Title = QStringLiteral("家常菜");
    RecipeTable recipes(RecipeTable::recipeFields());
    recipes.open();
    recipes.appendRow({QStringLiteral("红烧肉")});
    const QString good = dir.filePath("good.cpk");
    // A valid one-recipe package is written; its uncompressed bytes, read back into plain, are the
    // base that each damaged case below is cut from and packed again.
    ASSERT_TRUE(WritePackageFile(info, good, recipes, info.Version));
    QByteArray plain;
    ASSERT_TRUE(LoadPackageData(good, &plain));
    auto packed = [](const QByteArray &data) {
        QByteArray out;
        CompressData(data, &out);
        return out;
    };
    QByteArray wrongPacketVersion = plain;
    wrongPacketVersion[1000 + 4] = char(0x93); // the data packet's own version
    // Bytes that are not compressed data, or a compressed stream cut short, are no package at all.
    // Too little data after unpacking, or none, is a cut header. A header with no recipes, a wrong
    // packet version and extra bytes at the end are damage to the payload.
    const struct { const char *name; QByteArray bytes; PackageErrorCode code; } cases[] = {
        {"not-zlib.cpk", "just some text", PackageErrorCode::NotPackage},
        {"cut.cpk", packed(plain).left(30), PackageErrorCode::NotPackage},
        {"short.cpk", packed(plain.left(500)), PackageErrorCode::HeaderCut},
        {"empty.cpk", {}, PackageErrorCode::HeaderCut},
        {"no-recipes.cpk", packed(plain.left(1000)), PackageErrorCode::PayloadDamaged},
        {"packet.cpk", packed(wrongPacketVersion), PackageErrorCode::PayloadDamaged},
        {"tail.cpk", packed(plain + "xy"), PackageErrorCode::PayloadDamaged},
    };
    // Any ASCII letter outside the file name would be a word of the library or the system in the
    // text.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    auto check = [&](const QString &path, PackageErrorCode code, bool systemDetail) {
        RecipeTable table;
        TPackageInfo read;
        PackageError error;
        ASSERT_FALSE(ReadPackageFile(path, &table, &read, &error)) << path.toStdString();
        EXPECT_EQ(error.code, code) << path.toStdString();
        const QString sentence = packageErrorSentence(error);
        const QString shownPath = QDir::toNativeSeparators(path);
        // The path is shown with native separators, and it is removed before the letter checks
        // because it may hold Latin letters.
        EXPECT_TRUE(sentence.contains(shownPath)) << sentence.toStdString();
        EXPECT_FALSE(QString(sentence).remove(shownPath).contains(latin)) << sentence.toStdString();
        const QString message = packageErrorMessage(error);
        EXPECT_TRUE(message.startsWith(sentence));
        if (!systemDetail) {
            EXPECT_FALSE(QString(message).remove(shownPath).contains(latin)) << message.toStdString();
        }
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        check(path, c.code, false);
    }
    // Only a file that cannot be opened may carry the system's own text as a detail.
    check(dir.filePath("missing.cpk"), PackageErrorCode::OpenFailed, true);

    // The words exist for every code, writing ones included.
    for (int code = int(PackageErrorCode::OpenFailed); code <= int(PackageErrorCode::StreamNotOpen); ++code) {
        const QString sentence = packageErrorSentence({PackageErrorCode(code), QStringLiteral("/a/b.cpk"), {}});
        EXPECT_FALSE(QString(sentence).remove(QDir::toNativeSeparators("/a/b.cpk")).contains(latin)) << code;
        EXPECT_TRUE(sentence.endsWith(QStringLiteral("。"))) << code;
    }
}

TEST(PackageErrorText, DatesShowYearMonthDayWhateverTheLocale)
{
    // Holds the current default locale so that it can be restored at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(shownDate(QDate(2026, 12, 12)), QStringLiteral("2026/12/12"));
    // Month and day are zero-padded whatever the locale.
    EXPECT_EQ(shownDate(QDate(2026, 3, 5)), QStringLiteral("2026/03/05"));
    QLocale::setDefault(before);
}
