#include "testfiles.h"
#include "IniFileIO.h"
#include "PackageErrorText.h"
#include "packdatafile.h"
#include "ProgramDir.h"
#include "gbktext.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(IniFile, ReadsGbkWithoutCaseAndFallsBackToDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.ini");
    writeFile(path, Gbk::encode(u"[File]\r\n宫保鸡丁=\\gongbao.jpg\r\n\r\n[MainForm]\r\nLeft=12\r\nTop=abc\r\nvisible=2\r\n"));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("file", "宫保鸡丁"), QStringLiteral("\\gongbao.jpg"));
    EXPECT_EQ(ini.readInteger("MAINFORM", "left", 30), 12);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 30), 30);   // not a number
    EXPECT_EQ(ini.readInteger("MainForm", "Width", 800), 800); // missing key
    EXPECT_TRUE(ini.readBool("MainForm", "visible", false)); // any non-zero number
    EXPECT_EQ(ini.readString("Nope", "x", "d"), QStringLiteral("d"));
    EXPECT_EQ(IniFile(dir.filePath("missing.ini")).readInteger("A", "b", 7), 7);
}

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
    EXPECT_FALSE(bytes.contains('\n' + QByteArray("\n")));
    EXPECT_EQ(ReadFormBounds(IniFile(path), "MainForm"), QRect(30, 40, 800, 600));
    EXPECT_EQ(ReadFormBounds(IniFile(dir.filePath("none.ini")), "MainForm"), QRect(30, 30, 800, 600));
}

TEST(IniFile, FontRoundTripAndColourForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("editor.ini");
    IniFile ini(path);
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

TEST(Gbk, CutsOnCharacterBoundaries)
{
    const QByteArray bytes = Gbk::encode(u"a鸡蛋b");
    ASSERT_EQ(bytes.size(), 6);
    const struct { int max; const char16_t *text; } cases[] = {
        {0, u""}, {1, u"a"}, {2, u"a"}, {3, u"a鸡"}, {4, u"a鸡"}, {5, u"a鸡蛋"}, {6, u"a鸡蛋b"}, {60, u"a鸡蛋b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Gbk::truncated(bytes, c.max), Gbk::encode(QStringView(c.text))) << c.max;
        EXPECT_EQ(Gbk::truncatedText(QStringLiteral("a鸡蛋b"), c.max), QString::fromUtf16(c.text)) << c.max;
    }
    EXPECT_EQ(Gbk::encode(u"😀"), QByteArray("?"));
    EXPECT_EQ(Gbk::decode(QByteArray("a\xBC")), QStringLiteral("a") + QChar(QChar::ReplacementCharacter));
}

TEST(ProgramDir, ChoosesWritableProgramFolderElseSeedsUserFolder)
{
    qunsetenv(ProgramDir::EnvironmentVariable);
    QTemporaryDir exe, user;
    writeFile(exe.filePath("data/cookbook.mdb"), "db");
    writeFile(exe.filePath("style/softgreen.css"), "body {\r\n}\r\n");
    EXPECT_EQ(ProgramDir::resolve(exe.path(), user.path()), exe.path() + '/');

    // A read-only installed copy works in the user's folder, whose own
    // files are never replaced.
    writeFile(user.filePath("data/cookbook.mdb"), "mine");
    QFile::setPermissions(exe.filePath("data"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(exe.path()).isWritable())
        GTEST_SKIP() << "running as a user who can write anywhere";
    EXPECT_EQ(ProgramDir::resolve(exe.path(), user.path()), user.path() + '/');
    EXPECT_TRUE(ProgramDir::seed(exe.path(), user.path()));
    EXPECT_EQ(readFile(user.filePath("data/cookbook.mdb")), QByteArray("mine"));
    EXPECT_EQ(readFile(user.filePath("style/softgreen.css")), QByteArray("body {\r\n}\r\n"));
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(exe.filePath("data"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ProgramDir, SeedNeverReplacesUserFiles)
{
    QTemporaryDir exe, user;
    writeFile(exe.filePath("data/cookbook.mdb"), "shipped");
    writeFile(exe.filePath("packages/a.cpk"), "pkg");
    writeFile(user.filePath("data/cookbook.mdb"), "mine");
    EXPECT_TRUE(ProgramDir::seed(exe.path(), user.path()));
    EXPECT_EQ(readFile(user.filePath("data/cookbook.mdb")), QByteArray("mine"));
    EXPECT_EQ(readFile(user.filePath("packages/a.cpk")), QByteArray("pkg"));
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
    const struct { const char *name; QByteArray bytes; PackageErrorCode code; } cases[] = {
        {"not-zlib.cpk", "just some text", PackageErrorCode::NotPackage},
        {"cut.cpk", packed(plain).left(30), PackageErrorCode::NotPackage},
        {"short.cpk", packed(plain.left(500)), PackageErrorCode::HeaderCut},
        {"empty.cpk", {}, PackageErrorCode::HeaderCut},
        {"no-recipes.cpk", packed(plain.left(1000)), PackageErrorCode::PayloadDamaged},
        {"packet.cpk", packed(wrongPacketVersion), PackageErrorCode::PayloadDamaged},
        {"tail.cpk", packed(plain + "xy"), PackageErrorCode::PayloadDamaged},
    };
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    auto check = [&](const QString &path, PackageErrorCode code, bool systemDetail) {
        RecipeTable table;
        TPackageInfo read;
        PackageError error;
        ASSERT_FALSE(ReadPackageFile(path, &table, &read, &error)) << path.toStdString();
        EXPECT_EQ(error.code, code) << path.toStdString();
        const QString sentence = packageErrorSentence(error);
        const QString shownPath = QDir::toNativeSeparators(path);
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
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(shownDate(QDate(2026, 12, 12)), QStringLiteral("2026/12/12"));
    EXPECT_EQ(shownDate(QDate(2026, 3, 5)), QStringLiteral("2026/03/05"));
    QLocale::setDefault(before);
}
