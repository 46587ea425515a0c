// Package files from outside the package folder: a command line, the
// "从其他位置导入…" command, a drop or a hand-over all end in
// TPackageManegeWin::selectPackageFile.
#include "PackageManegeForm.h"
#include "DataAccess.h"
#include "nativepath.h"
#include "packagefixture.h"
#include "testfiles.h"
#include "viewerfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The fixture builds a library holding one recipe and a manager window over its form and store.
// Errors are collected into a list instead of message boxes.
struct Intake : ViewerWindow
{
    std::unique_ptr<TPackageManegeWin> win;
    QStringList errors;
    // This temporary folder stands for any location outside the package folder.
    QTemporaryDir downloads;

    Intake()
        : ViewerWindow([](TempLibrary &library) { library.add("白切鸡", "粤菜", "清淡"); })
    {
        win = std::make_unique<TPackageManegeWin>(form.get(), store.get());
        win->showError = [this](const QString &e) { errors << e; };
    }
    // The window is destroyed first, before the temporary folder and the base fixture's form and
    // store go.
    ~Intake() { win.reset(); }

    QString inFolder(const QString &fileName) const { return lib.appDir() + "packages/" + fileName; }
    QString outside(const QString &fileName) const { return downloads.filePath(fileName); }
    QStringList folder() const
    {
        return QDir(lib.appDir() + "packages").entryList(QDir::Files, QDir::Name);
    }
    QString selected() const
    {
        const QListWidgetItem *item = win->FileListBox->currentItem();
        return item ? item->text() : QString();
    }
};

// Changing the title gives different content under the same file name. That is how the cases below
// tell "same file" from "another file of that name".
void writeXiaochao(const QString &path, const char *title = "家常小炒")
{
    writePackage(path, packageHeader(QString::fromUtf8(title)), packageRecipes({{"鱼香肉丝", "肉丝", "炒", ""}}));
}

} // namespace

TEST(PackageIntake, APackageFromElsewhereIsCopiedOnceAndSelectedReadyToImport)
{
    // Each case starts from a fresh fixture and hands over the same outside file, xiaochao.cpk
    // with the default title.
    const struct {
        const char *name;
        void (*before)(Intake &); // what the package folder holds already
        const char *selected;     // the file selected afterwards
        QStringList folder;       // the package folder afterwards
    } cases[] = {
        {"new file", [](Intake &) {}, "xiaochao.cpk", {"xiaochao.cpk"}},
        {"same file already there", [](Intake &i) { writeXiaochao(i.inFolder("xiaochao.cpk")); },
         "xiaochao.cpk", {"xiaochao.cpk"}},
        {"another file of that name", [](Intake &i) { writeXiaochao(i.inFolder("xiaochao.cpk"), "别的菜"); },
         "xiaochao (2).cpk", {"xiaochao (2).cpk", "xiaochao.cpk"}},
        {"same file already copied beside another",
         [](Intake &i) {
             // Titled differently, the folder's xiaochao.cpk differs in content, so it is kept.
             writeXiaochao(i.inFolder("xiaochao.cpk"), "别的菜");
             // This copy matches the outside file, so it is reused and no third file appears.
             writeXiaochao(i.inFolder("xiaochao (2).cpk"));
         },
         "xiaochao (2).cpk", {"xiaochao (2).cpk", "xiaochao.cpk"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Intake i;
        c.before(i);
        writeXiaochao(i.outside("xiaochao.cpk"));
        EXPECT_TRUE(i.win->selectPackageFile(i.outside("xiaochao.cpk")));
        EXPECT_EQ(i.errors, QStringList());
        // The folder list is sorted by name, so "xiaochao (2).cpk" comes before "xiaochao.cpk".
        EXPECT_EQ(i.folder(), c.folder);
        EXPECT_EQ(i.selected(), QString::fromUtf8(c.selected));
        EXPECT_EQ(i.win->RzPageControl1->currentIndex(), 0);
        EXPECT_EQ(i.win->labelTitle->text(), QStringLiteral("标题：家常小炒"));
        // The library holds no packages in any case, so every selected file shows as not imported
        // and "导入" is enabled.
        EXPECT_EQ(i.win->LabelStatues->text(), QStringLiteral("状态：未导入"));
        EXPECT_TRUE(i.win->AppendPackage->isEnabled());
        // The package is only selected, never imported: that waits for the user.
        EXPECT_EQ(i.store->packageInfos().size(), 0); // the user confirms the import
    }
}

TEST(PackageIntake, AFileThatCannotBeTakenIsReportedAndChangesNothing)
{
    const struct {
        const char *name;
        QString (*prepare)(Intake &); // the path handed to the manager
        const char *says;             // in the message
    } cases[] = {
        {"missing", [](Intake &i) { return i.outside("nowhere.cpk"); }, "找不到文件"},
        {"a folder",
         [](Intake &i) {
             // This folder ends in .cpk, so only its kind can reject it.
             QDir().mkpath(i.outside("folder.cpk"));
             return i.outside("folder.cpk");
         },
         "文件夹"},
        {"damaged",
         [](Intake &i) {
             writeFile(i.outside("broken.cpk"), "not a package at all");
             return i.outside("broken.cpk");
         },
         "broken.cpk"},
        // Opened, it would wait for a writer and freeze the window.
        {"a FIFO named like a package",
         [](Intake &i) {
             const QString path = i.outside("x.cpk");
             // mkfifo returns 0 on success. The path is handed over even if the check fails.
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         "不是普通文件"},
        {"already imported",
         [](Intake &i) {
             // The file is imported through the window itself. The library then records
             // xiaochao.cpk, which the intake asks about before it copies.
             writeXiaochao(i.inFolder("xiaochao.cpk"));
             i.win->show();
             i.win->FileListBox->setCurrentRow(0);
             i.win->AppendPackage->trigger();
             i.win->hide();
             writeXiaochao(i.outside("xiaochao.cpk"));
             return i.outside("xiaochao.cpk");
         },
         "已经导入"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Intake i;
        const QString path = c.prepare(i);
        // The folder and the imported count are taken after prepare(), so each case checks that
        // the rejected hand-over changes neither.
        const QStringList folderBefore = i.folder();
        const qsizetype importedBefore = i.store->packageInfos().size();
        EXPECT_FALSE(i.win->selectPackageFile(path));
        ASSERT_EQ(i.errors.size(), 1);
        // Each case looks only for a fragment of the message, not the full sentence.
        EXPECT_TRUE(i.errors.first().contains(QString::fromUtf8(c.says))) << i.errors.first().toStdString();
        EXPECT_EQ(i.folder(), folderBefore);
        EXPECT_EQ(i.store->packageInfos().size(), importedBefore);
    }
}

TEST(PackageIntake, ImportFromElsewhereTakesTheChosenFileAndCancelDoesNothing)
{
    Intake i;
    writeXiaochao(i.outside("xiaochao.cpk"));
    QString chosen;
    i.win->choosePackageFile = [&chosen] { return chosen; };
    // An empty choice stands for a cancelled dialog: nothing is copied.
    i.win->ImportFromElsewhere->trigger();
    EXPECT_EQ(i.folder(), QStringList());

    chosen = i.outside("xiaochao.cpk");
    i.win->ImportFromElsewhere->trigger();
    // A real choice goes through selectPackageFile(), so the copy is selected with "导入" enabled.
    EXPECT_EQ(i.folder(), QStringList{"xiaochao.cpk"});
    EXPECT_EQ(i.selected(), QStringLiteral("xiaochao.cpk"));
    EXPECT_TRUE(i.win->AppendPackage->isEnabled());
}

// The same package under another name (a browser's "x (1).cpk", a copy
// renamed by hand) is known by its content: copied, but shown as imported.
TEST(PackageIntake, ACopyOfAnImportedPackageUnderAnotherNameShowsAsImported)
{
    Intake i;
    // This package is imported under one name. Its copies below carry other names.
    writeXiaochao(i.inFolder("jiachang-sucai.cpk"), "家常素菜");
    i.win->show();
    i.win->FileListBox->setCurrentRow(0);
    i.win->AppendPackage->trigger();
    ASSERT_EQ(i.store->packageInfos().size(), 1);

    // The names cover a Chinese title, a name with a space and a browser-style numbered copy.
    for (const char *name : {"家常素菜.cpk", "新 菜谱.cpk", "jiachang-sucai (1).cpk"}) {
        SCOPED_TRACE(name);
        const QString copy = i.outside(QString::fromUtf8(name));
        // Each copy goes through the window's own selectPackageFile(), and a copy is only shown,
        // never imported again.
        ASSERT_TRUE(QFile::copy(i.inFolder("jiachang-sucai.cpk"), copy));
        EXPECT_TRUE(i.win->selectPackageFile(copy));
        EXPECT_EQ(i.selected(), QString::fromUtf8(name));
        EXPECT_EQ(i.win->LabelStatues->text(), QStringLiteral("状态：已导入"));
        EXPECT_FALSE(i.win->AppendPackage->isEnabled());
    }
    EXPECT_EQ(i.errors, QStringList());
    // After all three copies, the library still holds one package.
    EXPECT_EQ(i.store->packageInfos().size(), 1);
}

// Old archives hold GBK names; the file is opened by the bytes the system
// gave and the copy in the package folder gets the name read as GBK.
TEST(PackageIntake, AFileNamedInGbkIsOpenedByItsBytes)
{
    Intake i;
    // The file name is raw bytes appended to the folder's UTF-8 path, not a QString name.
    const QByteArray gbkName = QByteArray(i.downloads.path().toUtf8()) + "/\xbc\xd2\xb3\xa3\xb2\xcb.cpk";
    writeXiaochao(i.outside("staging.cpk"));
    // The rename gives the outside file those bytes as its name. The test stops here if the rename
    // fails.
    ASSERT_EQ(::rename(QFile::encodeName(i.outside("staging.cpk")).constData(), gbkName.constData()), 0);

    // The window receives the path as NativePath::decode renders those bytes.
    EXPECT_TRUE(i.win->selectPackageFile(NativePath::decode(gbkName)));
    EXPECT_EQ(i.errors, QStringList());
    // The expected folder name and title show that the copy was read and named as the test
    // expects.
    EXPECT_EQ(i.folder(), QStringList{"家常菜.cpk"});
    EXPECT_EQ(i.selected(), QStringLiteral("家常菜.cpk"));
    EXPECT_EQ(i.win->labelTitle->text(), QStringLiteral("标题：家常小炒"));
}
