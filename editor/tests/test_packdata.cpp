// The editor's package document: the recipe table's edit states, new, open
// and save, the save question, default file names and the header values,
// with the user's answers scripted; and a saved package imported by the
// viewer's store.
#include "testfiles.h"
#include "DataAccess.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "packdata.h"
#include "packdatafile.h"
#include "packdatafile_base.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>

namespace {

QStringList recipeRow(const QString &name, const QString &style = QStringLiteral("川菜"))
{
    // name source cooking tip time ctype stype taste season style from
    return {name,           QStringLiteral("鸡胸肉 300克\r\n花生米 50克"), QStringLiteral("1. 切丁。\r\n2. 爆炒。"),
            QStringLiteral("花生米最后放"), QStringLiteral("25分钟"), QStringLiteral("炒"),
            QStringLiteral("禽肉"), QStringLiteral("麻辣"), QStringLiteral("四季"), style,
            QStringLiteral("四川")};
}

TPackageInfo sampleHeader(const QString &version = QStringLiteral("1.1"))
{
    TPackageInfo info;
    info.Version = version;
    info.Language = QStringLiteral("中文");
    info.Title = QStringLiteral("广东汤品");
    info.Author = QStringLiteral("编辑组");
    info.Intro = QStringLiteral("第一行\r\n第二行");
    info.DefStyle = QStringLiteral("粤菜");
    info.DefTime = QStringLiteral("2小时");
    info.DefStype = QStringLiteral("猪肉");
    info.DefCtype = QStringLiteral("煮");
    info.DefSeason = QStringLiteral("秋季");
    info.DefTaste = QStringLiteral("清淡");
    info.DefFrom = QStringLiteral("广东");
    return info;
}

// A program folder and a document whose questions and dialogs are answered
// from a script; what the user was asked or told is recorded.
class Document : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc = std::make_unique<TPackageDataModule>(dir.path());
        doc->askYesNo = [this](const QString &q) {
            questions << q;
            EXPECT_FALSE(answers.empty()) << "unexpected question " << q.toStdString();
            if (answers.empty())
                return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
        doc->chooseOpenFile = [this](const QString &folder) {
            openFolders << folder;
            return openChoice;
        };
        doc->chooseSaveFile = [this](const QString &proposed) {
            proposals << proposed;
            return saveChoice.isNull() ? proposed : saveChoice;
        };
        doc->showError = [this](const QString &text) { errors << text; };
        doc->DataModuleCreate();
    }

    QString appDir() const { return dir.path() + QLatin1Char('/'); }
    QString packages() const { return appDir() + QStringLiteral("packages/"); }

    QString writePackage(const QString &name, const TPackageInfo &info, const QList<QStringList> &rows)
    {
        RecipeTable table(RecipeTable::recipeFields());
        table.open();
        for (const QStringList &r : rows)
            table.appendRow(r);
        const QString path = packages() + name;
        QDir().mkpath(packages());
        // Layout 1.1 whatever the version field says, to make unknown versions.
        PackageError error;
        EXPECT_TRUE(WritePackageFile(info, path, table, QStringLiteral("1.1"), &error)) << error.detail.toStdString();
        return path;
    }

    // Reads back what a save wrote.
    std::pair<TPackageInfo, RecipeTable> readBack(const QString &path)
    {
        TPackageInfo info;
        RecipeTable table;
        PackageError error;
        EXPECT_TRUE(ReadPackageFile(path, &table, &info, &error)) << error.detail.toStdString();
        return {info, table};
    }

    // Puts a committed change into the package.
    void commitAChange()
    {
        doc->MainPackage->setFieldValue(u"name", QStringLiteral("宫保鸡丁"));
        doc->MainPackage->post();
        ASSERT_TRUE(doc->PackageModified);
    }

    QTemporaryDir dir;
    std::unique_ptr<TPackageDataModule> doc;
    std::deque<bool> answers;
    QString openChoice;
    QString saveChoice; // null: take the proposal; empty: cancel
    QStringList questions, openFolders, proposals, errors;
};

const QStringList StartDefaults = {QStringLiteral("其它"), QStringLiteral("普通"), QStringLiteral("其它"),
                                   QStringLiteral("其它"), QStringLiteral("无关"), QStringLiteral("其它"),
                                   QStringLiteral("  ")};
const char *const DefaultFields[] = {"style", "time", "stype", "ctype", "season", "taste", "from"};

QStringList defaultsOf(const TRecipeDataSet &t)
{
    QStringList values;
    for (const char *f : DefaultFields)
        values << t.fieldValue(QString::fromLatin1(f));
    return values;
}

QStringList defaultsOf(const RecipeTable &t, int row)
{
    QStringList values;
    for (const char *f : DefaultFields)
        values << t.value(row, t.fieldIndex(QString::fromLatin1(f)));
    return values;
}

} // namespace

// --- the start-up package and the blank template -----------------------------

TEST_F(Document, StartsWithOnePendingRecipeOfDefaults)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/BLANKPACKAGE")));
    const RecipeTable blank = TPackageDataModule::blankPackage();
    EXPECT_EQ(blank.fields(), RecipeTable::recipeFields());
    EXPECT_EQ(blank.rowCount(), 0);

    TRecipeDataSet &t = *doc->MainPackage;
    ASSERT_TRUE(doc->isPackageOpen());
    EXPECT_EQ(t.state(), TRecipeDataSet::Insert);
    EXPECT_EQ(t.table().rowCount(), 0);
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldValue(u"name"), QStringLiteral("新菜谱"));
    EXPECT_EQ(defaultsOf(t), StartDefaults);
    for (const char16_t *memo : {u"source", u"cooking", u"tip"})
        EXPECT_TRUE(t.fieldValue(memo).isEmpty());
    EXPECT_EQ(doc->PackageTitle, QStringLiteral("新菜谱包"));
    EXPECT_EQ(doc->PackageAuthor, QStringLiteral(" "));
    EXPECT_TRUE(doc->PackageIntro.isEmpty());
    EXPECT_TRUE(doc->PackageLanguage.isEmpty());
    EXPECT_TRUE(doc->PackageFileName.isEmpty());
    EXPECT_FALSE(doc->PackageModified);

    // Nothing was done, so closing asks nothing.
    EXPECT_TRUE(doc->closePackage());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(doc->isPackageOpen());
}

// --- the table's edit states -------------------------------------------------

TEST_F(Document, PendingRowsAreKeptWhenChangedAndDroppedWhenNot)
{
    TRecipeDataSet &t = *doc->MainPackage;
    // The start-up row was given its defaults a second time, so it counts
    // as changed: New recipe commits it and leaves a new pending row.
    doc->actNewRecord();
    EXPECT_EQ(t.table().rowCount(), 1);
    EXPECT_EQ(t.currentIndex(), 1);
    EXPECT_TRUE(doc->PackageModified);

    // An untouched new recipe is committed with its defaults on moving away.
    t.moveTo(0);
    ASSERT_EQ(t.table().rowCount(), 2);
    EXPECT_EQ(t.state(), TRecipeDataSet::Browse);
    EXPECT_EQ(t.currentIndex(), 0);
    EXPECT_EQ(defaultsOf(t.table(), 1), StartDefaults);

    // A bare append with nothing set after the new-row hook is discarded,
    // and the cursor returns to where it was.
    t.append();
    EXPECT_EQ(t.recordCount(), 3);
    t.moveTo(1);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.currentIndex(), 1);
    t.append();
    t.cancel();
    EXPECT_EQ(t.currentIndex(), 1);

    // Editing a stored row and moving away commits the edit; an edit left
    // unchanged does not count as a commit.
    doc->PackageModified = false;
    t.edit();
    t.moveTo(0);
    EXPECT_FALSE(doc->PackageModified);
    t.setFieldValue(u"taste", QStringLiteral("麻辣"));
    EXPECT_EQ(t.state(), TRecipeDataSet::Edit);
    EXPECT_EQ(t.table().value(0, t.fieldIndex(u"taste")), QStringLiteral("其它")); // still pending
    t.moveTo(1);
    EXPECT_EQ(t.table().value(0, t.fieldIndex(u"taste")), QStringLiteral("麻辣"));
    EXPECT_TRUE(doc->PackageModified);
}

TEST_F(Document, EditingAnEmptyTableInsertsARowWithDefaults)
{
    TRecipeDataSet &t = *doc->MainPackage;
    doc->DefStyle = QStringLiteral("湘菜");
    // Deleting the pending start-up row leaves the table empty; deleting on
    // an empty table does nothing.
    EXPECT_FALSE(doc->actDelRecord());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_FALSE(doc->actDelRecord());
    EXPECT_FALSE(doc->PackageModified);

    EXPECT_TRUE(t.setFieldValue(u"cooking", QStringLiteral("蒸")));
    EXPECT_EQ(t.state(), TRecipeDataSet::Insert);
    EXPECT_EQ(t.fieldValue(u"name"), QStringLiteral("新菜谱"));
    EXPECT_EQ(t.fieldValue(u"style"), QStringLiteral("湘菜"));
    EXPECT_EQ(t.fieldValue(u"cooking"), QStringLiteral("蒸"));
    EXPECT_FALSE(t.setFieldValue(u"nosuchfield", QStringLiteral("x")));
}

TEST_F(Document, StringFieldsAreCutOnACharacterBoundary)
{
    TRecipeDataSet &t = *doc->MainPackage;
    // "a" then 35 two-byte characters: 71 bytes, so byte 60 is the first
    // half of a character and the name keeps 59 bytes.
    const QString longName = QStringLiteral("a") + QString(35, QChar(0x83DC)); // 菜
    t.setFieldValue(u"name", longName);
    EXPECT_EQ(t.fieldValue(u"name"), QStringLiteral("a") + QString(29, QChar(0x83DC)));
    t.setFieldValue(u"style", QStringLiteral("东北菜系列"));
    EXPECT_EQ(t.fieldValue(u"style"), QStringLiteral("东北菜系"));
    t.post();
    EXPECT_EQ(Gbk::byteLength(t.table().value(0, 0)), 59);
}

// --- new, open, save, save as -----------------------------------------------

TEST_F(Document, SaveProposesNumberedNamesAndWritesLayout11)
{
    doc->MainPackage->setFieldValue(u"name", QStringLiteral("宫保鸡丁"));
    ASSERT_TRUE(doc->actSavePackage());
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(proposals[0], packages() + QStringLiteral("菜谱包1.cpk"));
    EXPECT_EQ(doc->PackageFileName, proposals[0]);
    EXPECT_FALSE(doc->PackageModified);

    auto [info, table] = readBack(doc->PackageFileName);
    EXPECT_EQ(info.Version, QStringLiteral("1.1"));
    EXPECT_EQ(info.Language, QStringLiteral("中文1.1"));
    EXPECT_EQ(info.Title, QStringLiteral("新菜谱包"));
    EXPECT_EQ(info.DefSeason, QStringLiteral("无关"));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.value(0, 0), QStringLiteral("宫保鸡丁"));

    // A second save writes to the same file without asking.
    doc->actNewRecord();
    ASSERT_TRUE(doc->actSavePackage());
    EXPECT_EQ(proposals.size(), 1);
    EXPECT_EQ(readBack(doc->PackageFileName).second.rowCount(), 2);

    // Save As always asks, and leaves the language text empty.
    saveChoice = appDir() + QStringLiteral("elsewhere.cpk");
    ASSERT_TRUE(doc->SavePackageAs());
    EXPECT_EQ(proposals.last(), packages() + QStringLiteral("菜谱包2.cpk"));
    EXPECT_EQ(doc->PackageFileName, saveChoice);
    auto [asInfo, asTable] = readBack(saveChoice);
    EXPECT_EQ(asInfo.Version, QStringLiteral("1.1"));
    EXPECT_TRUE(asInfo.Language.isEmpty());
    EXPECT_EQ(asTable.rowCount(), 2);
}

TEST_F(Document, DefaultNameTakesTheFirstGap)
{
    for (const char *taken : {"菜谱包1.cpk", "菜谱包2.cpk", "菜谱包4.cpk"})
        writeFile(packages() + QString::fromUtf8(taken), "x");
    EXPECT_EQ(doc->CreateDefPackageName(), packages() + QStringLiteral("菜谱包3.cpk"));
    EXPECT_EQ(doc->DefPackageFileName, packages() + QStringLiteral("菜谱包3.cpk"));
    writeFile(packages() + QStringLiteral("菜谱包3.cpk"), "x");
    EXPECT_EQ(doc->CreateDefPackageName(), packages() + QStringLiteral("菜谱包5.cpk"));
}

TEST_F(Document, PackageWithoutRecipesIsSavedWithOneNewRecipe)
{
    doc->DefTaste = QStringLiteral("甜");
    doc->actDelRecord();
    ASSERT_EQ(doc->MainPackage->recordCount(), 0);
    ASSERT_TRUE(doc->actSavePackage());
    const RecipeTable table = readBack(doc->PackageFileName).second;
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.value(0, 0), QStringLiteral("新菜谱"));
    EXPECT_EQ(table.value(0, table.fieldIndex(u"taste")), QStringLiteral("甜"));
}

TEST_F(Document, CancelledOrFailedSaveKeepsThePackageModified)
{
    saveChoice = QString(""); // the dialog is cancelled
    EXPECT_FALSE(doc->actSavePackage());
    EXPECT_TRUE(doc->PackageModified);
    EXPECT_TRUE(doc->PackageFileName.isEmpty());
    EXPECT_TRUE(QDir(packages()).isEmpty());

    // A folder that cannot be written: the system's reason is shown, and
    // the next save asks for a name again.
    writeFile(appDir() + QStringLiteral("notafolder"), "x");
    saveChoice = appDir() + QStringLiteral("notafolder/菜谱.cpk");
    EXPECT_FALSE(doc->actSavePackage());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("无法写入菜谱包")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Not a directory"))
                || errors[0].contains(QStringLiteral("No such file")))
        << errors[0].toStdString();
    // There was no file before, so nothing to say about one.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("文件没有保存"))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QStringLiteral("原来的文件"))) << errors[0].toStdString();
    EXPECT_TRUE(doc->PackageModified);
    EXPECT_TRUE(doc->PackageFileName.isEmpty());
    EXPECT_TRUE(doc->isPackageOpen());
}

// A package stores GBK: characters GBK lacks are named and asked about
// before Save or Save As, never replaced unseen.
TEST_F(Document, CharactersWithoutGbkFormAreNamedBeforeSaving)
{
    const QString question = QStringLiteral(
        "以下字符无法保存到菜谱包中，将被替换为“?”：😀(U+1F600) 𠮷(U+20BB7)\n"
        "它们在：菜谱包设置的“作者”；第1个菜谱“辣子鸡😀”的“菜名”、“提示”\n是否继续保存？");
    struct Case
    {
        const char *what;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"Save", [this] { return doc->actSavePackage(); }},
        {"Save As", [this] { return doc->SavePackageAs(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(packages()).removeRecursively();
        doc->PackageFileName.clear();
        doc->PackageAuthor = QStringLiteral("小厨😀");
        doc->MainPackage->setFieldValue(u"name", QStringLiteral("辣子鸡😀"));
        doc->MainPackage->setFieldValue(u"tip", QStringLiteral("𠮷野家的做法"));

        // No: nothing written, no file dialog, the package still modified.
        questions.clear();
        proposals.clear();
        answers = {false};
        EXPECT_FALSE(c.save());
        EXPECT_EQ(questions, QStringList{question});
        EXPECT_TRUE(proposals.isEmpty());
        EXPECT_TRUE(doc->PackageModified);
        EXPECT_TRUE(doc->PackageFileName.isEmpty());
        EXPECT_TRUE(QDir(packages()).isEmpty());

        // Yes: written, each such character as '?'.
        answers = {true};
        ASSERT_TRUE(c.save());
        EXPECT_FALSE(doc->PackageModified);
        auto [info, table] = readBack(doc->PackageFileName);
        EXPECT_EQ(info.Author, QStringLiteral("小厨?"));
        EXPECT_EQ(table.value(0, table.fieldIndex(u"name")), QStringLiteral("辣子鸡?"));
        EXPECT_EQ(table.value(0, table.fieldIndex(u"tip")), QStringLiteral("?野家的做法"));
    }

    // A page in another script names the first twenty and counts them all.
    QString hangul;
    for (char16_t c = 0xAC00; c < 0xAC00 + 40; ++c)
        hangul += QChar(c);
    doc->PackageAuthor = QStringLiteral("小厨");
    doc->MainPackage->setFieldValue(u"name", QStringLiteral("辣子鸡"));
    doc->MainPackage->setFieldValue(u"tip", QString());
    doc->MainPackage->setFieldValue(u"cooking", hangul);
    questions.clear();
    answers = {false};
    EXPECT_FALSE(doc->actSavePackage());
    ASSERT_EQ(questions.size(), 1);
    QStringList first20;
    for (const QChar c : hangul.left(20))
        first20 << QStringLiteral("%1(U+%2)").arg(c).arg(c.unicode(), 0, 16).toUpper();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("：") + first20.join(u' ') + QStringLiteral(" 等40个字符\n")))
        << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains(hangul[20]));
}

TEST_F(Document, OpenTakesHeaderAndRowsAndNewKeepsItsDefaults)
{
    openChoice = writePackage(QStringLiteral("tang.cpk"), sampleHeader(),
                              {recipeRow(QStringLiteral("老火汤")), recipeRow(QStringLiteral("白切鸡"), QStringLiteral("粤菜"))});
    ASSERT_TRUE(doc->actOpenPackage());
    EXPECT_EQ(openFolders, QStringList{packages()});
    EXPECT_TRUE(questions.isEmpty());
    TRecipeDataSet &t = *doc->MainPackage;
    EXPECT_EQ(t.state(), TRecipeDataSet::Browse);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.currentIndex(), 0);
    EXPECT_EQ(t.fieldValue(u"name"), QStringLiteral("老火汤"));
    EXPECT_EQ(doc->PackageFileName, openChoice);
    EXPECT_EQ(doc->headerValues(), [] {
        TPackageInfo expected = sampleHeader();
        expected.Version.clear();
        return expected;
    }());
    EXPECT_FALSE(doc->PackageModified);

    ASSERT_TRUE(doc->actNewPackage());
    EXPECT_TRUE(doc->PackageFileName.isEmpty());
    EXPECT_EQ(doc->PackageTitle, QStringLiteral("新菜谱包"));
    EXPECT_EQ(doc->PackageLanguage, QStringLiteral("中文"));
    EXPECT_EQ(defaultsOf(t), (QStringList{QStringLiteral("粤菜"), QStringLiteral("2小时"), QStringLiteral("猪肉"),
                                          QStringLiteral("煮"), QStringLiteral("秋季"), QStringLiteral("清淡"),
                                          QStringLiteral("广东")}));
}

// Changes one byte of a stored package's content (after the zlib layer),
// as another tool's layout or a damaged file would.
void changeStoredByte(const QString &path, const QByteArray &find, int offset, char to)
{
    QByteArray data;
    ASSERT_TRUE(DecompressData(readFile(path), &data));
    const qsizetype at = data.indexOf(find);
    ASSERT_GE(at, 0) << find.toStdString();
    data[at + offset] = to;
    QByteArray packed;
    ASSERT_TRUE(CompressData(data, &packed));
    writeFile(path, packed);
}

// A column the editor does not know is named when the package opens, kept
// with its values, and written back by the next save; the recipe column it
// replaced is named as missing and comes back empty.
TEST_F(Document, ColumnsTheEditorDoesNotKnowAreKeptAndWrittenBack)
{
    QStringList notices;
    doc->showNotice = [&notices](const QString &text) { notices << text; };
    QStringList first = recipeRow(QStringLiteral("宫保鸡丁"));
    QStringList second = recipeRow(QStringLiteral("鱼香肉丝"));
    second[3] = QStringLiteral("泡椒要剁碎");
    openChoice = writePackage(QStringLiteral("tip.cpk"), sampleHeader(), {first, second});
    changeStoredByte(openChoice, QByteArray("\x03tip", 4), 3, 'q'); // the column name tip -> tiq

    ASSERT_TRUE(doc->actOpenPackage());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("不认识的栏目“tiq”"))) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains(QStringLiteral("缺少栏目“提示”（tip）"))) << notices[0].toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(doc->MainPackage->fieldValue(u"tip").isEmpty());
    EXPECT_FALSE(doc->PackageModified);

    doc->MainPackage->setFieldValue(u"name", QStringLiteral("宫保虾球"));
    ASSERT_TRUE(doc->actSavePackage()) << errors.join(u'\n').toStdString();
    const auto [info, table] = readBack(openChoice);
    ASSERT_EQ(table.rowCount(), 2);
    const int tiq = table.fieldIndex(u"tiq");
    ASSERT_GE(tiq, 0);
    EXPECT_EQ(table.field(tiq), (FieldDef{QStringLiteral("tiq"), FieldType::Memo, 0}));
    EXPECT_EQ(table.value(0, tiq), first[3]);
    EXPECT_EQ(table.value(1, tiq), second[3]);
    EXPECT_EQ(table.value(0, table.fieldIndex(u"name")), QStringLiteral("宫保虾球"));
    EXPECT_EQ(table.value(1, table.fieldIndex(u"cooking")), second[2]);
    EXPECT_EQ(table.value(1, table.fieldIndex(u"tip")), QString());
    // Read back as it was written: nothing more to say, nothing lost.
    openChoice = doc->PackageFileName;
    notices.clear();
    ASSERT_TRUE(doc->actOpenPackage());
    EXPECT_TRUE(notices[0].contains(QStringLiteral("不认识的栏目“tiq”"))) << notices.join(u'\n').toStdString();
    EXPECT_FALSE(notices[0].contains(QStringLiteral("缺少")));
}

// A recipe column stored wider than the editor's holds values the editor
// would cut: the user is told on opening and asked before a save cuts them.
TEST_F(Document, ValuesBeyondTheEditorsWidthsAreCutOnlyAfterAsking)
{
    QStringList notices;
    doc->showNotice = [&notices](const QString &text) { notices << text; };
    QList<FieldDef> fields = RecipeTable::recipeFields();
    fields[0].size = 80; // name
    RecipeTable wide(fields);
    wide.open();
    const QString longName = QString(35, QChar(0x957F)); // 长: 70 bytes
    QStringList row = recipeRow(longName);
    wide.appendRow(row);
    openChoice = packages() + QStringLiteral("wide.cpk");
    QDir().mkpath(packages());
    ASSERT_TRUE(WritePackageFile(sampleHeader(), openChoice, wide, QStringLiteral("1.1")));

    ASSERT_TRUE(doc->actOpenPackage());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("栏目“菜名”（name）里有的内容比编辑器里的框能放下的长")))
        << notices[0].toStdString();

    answers = {false};
    EXPECT_FALSE(doc->actSavePackage());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("保存时放不下的部分会被剪掉"))) << questions[0].toStdString();
    EXPECT_EQ(readBack(openChoice).second, wide) << "the file is untouched";

    answers = {true};
    ASSERT_TRUE(doc->actSavePackage());
    EXPECT_EQ(readBack(openChoice).second.value(0, 0), longName.left(30));
    // Once saved, the next save has nothing to ask.
    doc->MainPackage->setFieldValue(u"taste", QStringLiteral("咸"));
    EXPECT_TRUE(doc->actSavePackage());
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(Document, UnusablePackagesAreRefusedWithoutAHalfOpenDocument)
{
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty: a package of version "2.0"
        const char *says;
    };
    const Case cases[] = {
        {"damaged.cpk", QByteArray("\x78\xDA") + "not really deflate data", "不是菜谱包"},
        {"empty.cpk", QByteArray(), "包头不完整"},
        {"future.cpk", QByteArray(), "2.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        doc->actNewPackage();
        errors.clear();
        const QString path = packages() + QString::fromLatin1(c.name);
        if (QByteArray(c.name) == "future.cpk")
            writePackage(QString::fromLatin1(c.name), sampleHeader(QStringLiteral("2.0")), {recipeRow("x")});
        else
            writeFile(path, c.bytes);
        openChoice = path;
        EXPECT_FALSE(doc->actOpenPackage());
        EXPECT_FALSE(doc->isPackageOpen());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.says))) << errors[0].toStdString();
        EXPECT_TRUE(doc->PackageFileName.isEmpty());
        EXPECT_EQ(doc->PackageTitle, QStringLiteral("新菜谱包"));
        EXPECT_EQ(doc->DefStyle, QStringLiteral("其它"));
    }

    // A cancelled open dialog also leaves no package, without a message.
    doc->actNewPackage();
    errors.clear();
    openChoice.clear();
    EXPECT_FALSE(doc->actOpenPackage());
    EXPECT_FALSE(doc->isPackageOpen());
    EXPECT_TRUE(errors.isEmpty());
    // Save and Save As need a package.
    EXPECT_FALSE(doc->actSavePackage());
    EXPECT_FALSE(doc->SavePackageAs());
    EXPECT_TRUE(proposals.isEmpty());
}

// --- the save question -------------------------------------------------------

TEST_F(Document, SaveQuestionBeforeDroppingChanges)
{
    struct Case
    {
        const char *what;
        bool yes;
        bool dialogCancelled;
        bool newPackageMade;
        bool fileWritten;
    };
    const Case cases[] = {
        {"Yes, saved", true, false, true, true},
        {"No, changes dropped", false, false, true, false},
        {"Yes, then save dialog cancelled", true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(packages()).removeRecursively();
        doc->PackageModified = false;
        doc->actNewPackage();
        commitAChange();
        questions.clear();
        answers = {c.yes};
        saveChoice = c.dialogCancelled ? QString("") : QString();
        EXPECT_EQ(doc->actNewPackage(), c.newPackageMade);
        EXPECT_EQ(questions, QStringList{QStringLiteral("是否保存当前菜谱包?")});
        EXPECT_TRUE(doc->isPackageOpen());
        EXPECT_EQ(QFile::exists(packages() + QStringLiteral("菜谱包1.cpk")), c.fileWritten);
        if (c.newPackageMade) {
            EXPECT_FALSE(doc->PackageModified);
            EXPECT_EQ(doc->MainPackage->fieldValue(u"name"), QStringLiteral("新菜谱"));
        } else {
            // The package is still there, with its change, and still modified.
            EXPECT_TRUE(doc->PackageModified);
            EXPECT_EQ(doc->MainPackage->table().value(0, 0), QStringLiteral("宫保鸡丁"));
        }
    }
    // Open stops the same way when the save is cancelled.
    answers = {true};
    saveChoice = QString("");
    EXPECT_FALSE(doc->actOpenPackage());
    EXPECT_TRUE(openFolders.isEmpty());
    EXPECT_TRUE(doc->isPackageOpen());
}

TEST_F(Document, DeletingTypingAndSettingsCountAsChanges)
{
    openChoice = writePackage(QStringLiteral("two.cpk"), sampleHeader(),
                              {recipeRow(QStringLiteral("甲")), recipeRow(QStringLiteral("乙"))});
    const auto asksOnClose = [this](const std::function<void()> &change) {
        doc->actOpenPackage();
        change();
        questions.clear();
        answers = {false};
        doc->closePackage();
        return questions.size() == 1;
    };
    EXPECT_TRUE(asksOnClose([this] { doc->actDelRecord(); }));
    EXPECT_TRUE(asksOnClose([this] {
        TPackageInfo v = doc->headerValues();
        v.Title = QStringLiteral("新标题");
        doc->setHeaderValues(v);
    }));
    EXPECT_TRUE(asksOnClose([this] { doc->MainPackage->setFieldValue(u"tip", QStringLiteral("少放盐")); }));
    // What never reaches the file does not count: the language box, and an
    // untouched new recipe.
    EXPECT_FALSE(asksOnClose([this] {
        TPackageInfo v = doc->headerValues();
        v.Language = QStringLiteral("English");
        doc->setHeaderValues(v);
    }));
    EXPECT_FALSE(asksOnClose([this] { doc->actNewRecord(); }));
}

// --- header values -----------------------------------------------------------

TEST(HeaderValues, TooLongValuesAreNamedWithTheirLimit)
{
    const auto problemWith = [](const std::function<void(TPackageInfo &)> &set) {
        TPackageInfo v;
        set(v);
        return TPackageDataModule::checkHeaderValues(v);
    };
    const QString twenty(20, QChar(0x83DC)); // 40 bytes
    EXPECT_TRUE(problemWith([&](TPackageInfo &v) {
                    v.Title = twenty;
                    v.DefFrom = twenty;
                    v.DefStyle = QStringLiteral("东北菜系");
                    v.Intro = QString(300, QChar(0x83DC));
                }).field.isEmpty());

    struct Case
    {
        std::function<void(TPackageInfo &)> set;
        const char *field;
        const char *limit;
    };
    const Case cases[] = {
        {[&](TPackageInfo &v) { v.Title = twenty + QLatin1Char('x'); }, "Title", "40"},
        {[&](TPackageInfo &v) { v.Author = twenty + QLatin1Char('x'); }, "Author", "40"},
        {[&](TPackageInfo &v) { v.DefFrom = twenty + QLatin1Char('x'); }, "DefFrom", "40"},
        // A default category value has to fit a recipe's field.
        {[&](TPackageInfo &v) { v.DefTime = QStringLiteral("一个半小时"); }, "DefTime", "8"},
        // Each line break is stored as CR LF.
        {[&](TPackageInfo &v) { v.Intro = QString(299, QChar(0x83DC)) + QStringLiteral("\na"); }, "Intro", "600"},
    };
    for (const Case &c : cases) {
        const HeaderValueProblem p = problemWith(c.set);
        EXPECT_EQ(p.field, QLatin1String(c.field));
        EXPECT_TRUE(p.message.contains(QLatin1String(c.limit))) << p.message.toStdString();
    }
}

// --- selection lists -----------------------------------------------------------

TEST(SelectionListFiles, EachLineIsAnEntry)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data/");
    writeFile(data + QStringLiteral("Taste.txt"), Gbk::encode(QStringLiteral("咸\r\n甜\r\n辣\r\n")));
    writeFile(data + QStringLiteral("Time.txt"), Gbk::encode(QStringLiteral("5分钟\n\n1小时\r2小时")));
    const SelectionLists lists = SelectionLists::load(dir.path());
    EXPECT_EQ(lists.taste, (QStringList{QStringLiteral("咸"), QStringLiteral("甜"), QStringLiteral("辣")}));
    EXPECT_EQ(lists.time, (QStringList{QStringLiteral("5分钟"), QString(), QStringLiteral("1小时"),
                                       QStringLiteral("2小时")}));
    EXPECT_TRUE(lists.style.isEmpty());
    EXPECT_TRUE(SelectionLists::load(dir.path() + QStringLiteral("/missing")).season.isEmpty());
}

// The shipped lists offer every category value the sample recipes and
// packages use, and each fits a recipe's 8-byte field.
TEST(SelectionListFiles, ShippedListsCoverTheSampleData)
{
    const QString source = QStringLiteral(KS_SOURCE_DIR "/sampledata/");
    const std::pair<const char *, const char *> files[] = {
        {"season", "Season"}, {"time", "Time"},   {"style", "Style"},
        {"stype", "Stype"},   {"ctype", "Ctype"}, {"taste", "Taste"},
    };
    QHash<QString, QStringList> lists;
    for (const auto &[field, file] : files) {
        QFile f(source + QStringLiteral("lists/%1.txt").arg(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QStringList values = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &v : values)
            EXPECT_LE(Gbk::byteLength(v), 8) << v.toStdString();
        lists.insert(QLatin1String(field), values);
    }
    const QRegularExpression line(QStringLiteral("^(?:def)?(season|time|style|stype|ctype|taste): *(.*)$"),
                                  QRegularExpression::MultilineOption);
    int seen = 0;
    for (const QString &folder : {QStringLiteral("recipes"), QStringLiteral("packages")}) {
        QDirIterator it(source + folder, {QStringLiteral("*.txt")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            auto matches = line.globalMatch(QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')));
            while (matches.hasNext()) {
                const auto m = matches.next();
                ++seen;
                EXPECT_TRUE(lists.value(m.captured(1)).contains(m.captured(2).trimmed()))
                    << m.captured(1).toStdString() << ": " << m.captured(2).toStdString() << " in "
                    << f.fileName().toStdString();
            }
        }
    }
    EXPECT_GT(seen, 100);
}

// --- a package made here, imported by the viewer ------------------------------

TEST_F(Document, SavedPackageImportsIntoTheViewerAndIsFound)
{
    TRecipeDataSet &t = *doc->MainPackage;
    t.setFieldValue(u"name", QStringLiteral("宫保鸡丁"));
    t.setFieldValue(u"source", QStringLiteral("鸡胸肉 300克\r\n花生米 50克"));
    t.setFieldValue(u"cooking", QStringLiteral("1. 鸡肉切丁。\r\n2. 爆炒。"));
    t.setFieldValue(u"style", QStringLiteral("川菜"));
    doc->actNewRecord();
    t.setFieldValue(u"name", QStringLiteral("白切鸡"));
    doc->actNewRecord();
    t.setFieldValue(u"name", QStringLiteral("麻婆豆腐"));
    TPackageInfo header = doc->headerValues();
    header.Title = QStringLiteral("编辑器做的菜谱包");
    header.DefStyle = QStringLiteral("粤菜"); // applies to recipes added from now on
    doc->setHeaderValues(header);
    ASSERT_TRUE(doc->actSavePackage());

    // The viewer's package manager reads the file and imports it.
    QString error;
    ASSERT_TRUE(TMainDataModule::CreateLibrary(appDir() + QStringLiteral("data/cookbook.mdb"), &error))
        << error.toStdString();
    TMainDataModule store(appDir());
    ASSERT_TRUE(store.OpenMDBExecute(&error)) << error.toStdString();
    store.CurPackagePath = doc->PackageFileName;
    PackageError readError;
    ASSERT_TRUE(ReadPackageFile(store.CurPackagePath, &store.PackageDataSet, &store.CurPackageInfo, &readError))
        << readError.detail.toStdString();
    EXPECT_EQ(store.CurPackageInfo.Title, QStringLiteral("编辑器做的菜谱包"));
    ASSERT_TRUE(store.AppendCurPackageExecute(&error)) << error.toStdString();
    EXPECT_EQ(store.recipeCount(), 3);

    QList<TMainDataModule::SearchHit> found;
    ASSERT_TRUE(store.SearchCookBookName(QStringLiteral("鸡"), found));
    QStringList names;
    for (const auto &hit : found)
        names << hit.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("宫保鸡丁"), QStringLiteral("白切鸡")}));
    const CookbookRow kungPao = *store.recipe(found[0].locator);
    EXPECT_EQ(kungPao.style, QStringLiteral("川菜"));
    EXPECT_EQ(kungPao.season, QStringLiteral("无关"));
    EXPECT_EQ(Gbk::decode(StringCryp::UnscrambleText(kungPao.source)), QStringLiteral("鸡胸肉 300克\r\n花生米 50克"));
    EXPECT_EQ(Gbk::decode(StringCryp::UnscrambleText(kungPao.cooking)), QStringLiteral("1. 鸡肉切丁。\r\n2. 爆炒。"));
    EXPECT_EQ(kungPao.package, QFileInfo(doc->PackageFileName).fileName());
}

// Every field the editor fills, at its full width in bytes, must fit the
// viewer's columns: one refused value would refuse the whole package.
TEST_F(Document, PackageWithEveryFieldAtItsLimitImportsWhole)
{
    struct Case { const char *what; QChar fill; int bytesPerChar; };
    const Case cases[] = {{"ascii", QLatin1Char('x'), 1}, {"chinese", QChar(0x83DC), 2}}; // 菜
    for (const Case &c : cases) {
        TRecipeDataSet &t = *doc->MainPackage;
        const char *const categories[] = {"time", "ctype", "stype", "taste", "season", "style"};
        t.setFieldValue(u"name", QString(60 / c.bytesPerChar, c.fill));
        for (const char *field : categories)
            t.setFieldValue(QString::fromLatin1(field), QString(8 / c.bytesPerChar, c.fill));
        t.setFieldValue(u"from", QString(40 / c.bytesPerChar, c.fill));
        TPackageInfo header = doc->headerValues();
        header.Title = QString(40 / c.bytesPerChar, c.fill);
        header.Author = QString(40 / c.bytesPerChar, c.fill);
        doc->setHeaderValues(header);
        doc->PackageFileName = appDir() + QStringLiteral("packages/%1.cpk").arg(QLatin1String(c.what));
        QDir().mkpath(packages());
        ASSERT_TRUE(doc->actSavePackage()) << c.what << " " << errors.join(QLatin1Char('\n')).toStdString();

        QTemporaryDir libDir;
        QString error;
        ASSERT_TRUE(TMainDataModule::CreateLibrary(libDir.path() + QStringLiteral("/data/cookbook.mdb"), &error));
        TMainDataModule store(libDir.path() + QLatin1Char('/'));
        ASSERT_TRUE(store.OpenMDBExecute(&error)) << error.toStdString();
        store.CurPackagePath = doc->PackageFileName;
        ASSERT_TRUE(ReadPackageFile(store.CurPackagePath, &store.PackageDataSet, &store.CurPackageInfo));
        ASSERT_TRUE(store.AppendCurPackageExecute(&error)) << c.what << " " << error.toStdString();
        ASSERT_EQ(store.recipeCount(), 1) << c.what;
        const auto stored = store.recipe(1); // the first id of a new library
        ASSERT_TRUE(stored.has_value()) << c.what;
        const CookbookRow &row = *stored;
        EXPECT_EQ(row.name, QString(60 / c.bytesPerChar, c.fill)) << c.what;
        EXPECT_EQ(row.time, QString(8 / c.bytesPerChar, c.fill)) << c.what;
        EXPECT_EQ(row.style, QString(8 / c.bytesPerChar, c.fill)) << c.what;
        EXPECT_EQ(store.packageInfos().value(0).title, header.Title) << c.what;
    }
}

// A change stored while the save writes (from a timer or other code; keys
// and clicks wait) keeps the package modified, so it is saved next time
// and asked about before it could be dropped.
TEST_F(Document, AChangeStoredWhileSavingKeepsThePackageModified)
{
    doc->PackageFileName = packages() + QStringLiteral("busy.cpk");
    QDir().mkpath(packages());
    bool changed = false;
    QObject::connect(doc.get(), &TPackageDataModule::savingChanged, [&](bool saving) {
        if (!saving)
            return;
        QTimer::singleShot(0, [&] {
            doc->MainPackage->setFieldValue(u"name", QStringLiteral("改名"));
            doc->MainPackage->post();
            changed = doc->isSaving();
        });
    });
    ASSERT_TRUE(doc->actSavePackage());
    ASSERT_TRUE(changed) << "the change came while the file was being written";
    EXPECT_TRUE(doc->PackageModified);
    QObject::disconnect(doc.get(), &TPackageDataModule::savingChanged, nullptr, nullptr);
    ASSERT_TRUE(doc->actSavePackage());
    EXPECT_FALSE(doc->PackageModified);
    EXPECT_EQ(readBack(doc->PackageFileName).second.value(0, 0), QStringLiteral("改名"));
}

// The save compresses and writes on a thread of its own while the event
// loop goes on (the window keeps drawing), with the document marked as
// saving, and answers only once the file is there.
TEST_F(Document, SaveWritesOnItsOwnThreadWhileEventsGoOn)
{
    TRecipeDataSet &t = *doc->MainPackage;
    for (int i = 0; i < 2000; ++i) {
        t.setFieldValue(u"name", QStringLiteral("菜%1").arg(i));
        t.setFieldValue(u"cooking", QString(200, QChar(0x7092)));
        doc->actNewRecord();
    }
    QList<bool> states;
    bool savingSeen = false;
    bool eventsRan = false;
    QObject::connect(doc.get(), &TPackageDataModule::savingChanged, [&](bool saving) {
        states << saving;
        savingSeen = savingSeen || doc->isSaving();
        if (saving)
            QTimer::singleShot(0, [&] { eventsRan = doc->isSaving(); });
    });
    doc->PackageFileName = packages() + QStringLiteral("大.cpk");
    QDir().mkpath(packages());
    ASSERT_TRUE(doc->actSavePackage()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(states, (QList<bool>{true, false}));
    EXPECT_TRUE(savingSeen);
    EXPECT_TRUE(eventsRan);
    EXPECT_FALSE(doc->isSaving());
    EXPECT_FALSE(doc->PackageModified);
    const auto [info, table] = readBack(doc->PackageFileName);
    EXPECT_EQ(table.rowCount(), doc->MainPackage->recordCount());
}
