// The package manager window over the real main window, offscreen.
#include "IndexTree.h"
#include "PackageManegeForm.h"
#include "IndexTree.h"
#include "RecipeDrop.h"
#include "packagefixture.h"
#include "packdatafile_base.h"
#include "serverproxy.h"
#include "viewerfixture.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <QTreeWidgetItemIterator>

namespace {

struct Manager : ViewerWindow
{
    // Destroyed by ~Manager before the ViewerWindow base's form and store, which the window was
    // built over.
    std::unique_ptr<TPackageManegeWin> win;
    // Every message the window hands to showError collects here instead of in a modal box, so a
    // test can count and read refusals without an event loop stopping it.
    QStringList managerErrors;

    Manager()
        : ViewerWindow([](TempLibrary &library) { library.add("白切鸡", "粤菜", "清淡"); })
    {
        win = std::make_unique<TPackageManegeWin>(form.get(), store.get());
        // With this hook in place a refusal never opens a QMessageBox; a test that wants the real
        // box builds its own window without it.
        win->showError = [this](const QString &e) { managerErrors << e; };
    }
    ~Manager() { win.reset(); }

    // The window lists the "packages/" folder under the library's appDir, so each test package is
    // written there.
    QString path(const QString &fileName) const { return lib.appDir() + "packages/" + fileName; }

    // ASSERT_EQ in this void helper returns only from the helper, not from the calling test. The
    // tests read the window's labels straight after, so changing the current item is what makes
    // the window show the file.
    void select(const QString &fileName)
    {
        const auto found = win->FileListBox->findItems(fileName, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << fileName.toStdString();
        win->FileListBox->setCurrentItem(found.first());
    }

    QStringList files() const
    {
        QStringList names;
        for (int i = 0; i < win->FileListBox->count(); ++i)
            names << win->FileListBox->item(i)->text();
        return names;
    }

    // Names of the browse tree's entries at RecipeDrop level 2; in these tests those are recipe
    // names below their group, so the seeded library alone gives {"白切鸡"}.
    QStringList indexRecipes() const
    {
        QStringList names;
        // Run before the walk; the iterator then sees every node the call leaves in the tree.
        IndexTree::FillAllKeys(form->BrwTreeView);
        for (QTreeWidgetItemIterator it(form->BrwTreeView); *it; ++it) {
            if (RecipeDrop::level(*it) == 2)
                names << (*it)->text(0);
        }
        return names;
    }
};

// Writes the bytes verbatim, for files that must not go through writePackage; the ASSERT only
// leaves this helper.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A well-formed package whose version text is one no reader knows.
QByteArray unknownVersionPackage(const QString &scratch)
{
    // A real package is first written to a scratch path so its unpacked bytes can be edited and
    // packed again.
    writePackage(scratch, packageHeader("新版本"), packageRecipes({{"鱼香肉丝", "", "", ""}}));
    QFile f(scratch);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray plain;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(DecompressData(f.readAll(), &plain));
    // The first three bytes of the unpacked data become "2.0"; the unreadable-files test then
    // expects that text in the intro box.
    plain.replace(0, 3, "2.0");
    QByteArray packed;
    EXPECT_TRUE(CompressData(plain, &packed));
    return packed;
}

} // namespace

TEST(PackageManager, ImportShowsStatusListsThePackageAndCloseRebuildsTheIndex)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    writePackage(m.path("xiaochao.cpk"), packageHeader("家常小炒"),
                 packageRecipes({{"鱼香肉丝", "肉丝", "炒", "20分钟"}, {"地三鲜", "茄子", "炸", ""}}));
    writePackage(m.path("notes.txt"), packageHeader("不是菜谱包"), packageRecipes({}));
    win.show();
    EXPECT_EQ(win.RzPageControl1->currentIndex(), 0);
    EXPECT_EQ(m.files(), QStringList{"xiaochao.cpk"});
    EXPECT_FALSE(win.AppendPackage->isEnabled()); // nothing selected yet

    m.select("xiaochao.cpk");
    EXPECT_EQ(win.labelTitle->text(), QStringLiteral("标题：家常小炒"));
    EXPECT_EQ(win.LabelArthor->text(), QStringLiteral("作者：老王"));
    EXPECT_EQ(win.RichEditIntro->toPlainText(), QStringLiteral("家里常做的菜。\n第二行。"));
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：未导入"));
    EXPECT_TRUE(win.AppendPackage->isEnabled());
    // Column 0 is headed 菜名 and column 2 菜系; row 1 is the second recipe given, 地三鲜.
    QAbstractItemModel *grid = win.DBGrid1->model();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("菜名"));
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("菜系"));
    EXPECT_EQ(grid->index(1, 0).data().toString(), QStringLiteral("地三鲜"));
    EXPECT_EQ(grid->index(1, 1).data().toString(), QStringLiteral("炒"));

    // Import changes the window and the theme tree at once but leaves the main index alone until
    // the window is closed.
    win.AppendPackage->trigger();
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：已导入"));
    EXPECT_FALSE(win.AppendPackage->isEnabled());
    EXPECT_TRUE(win.SelectedImported);
    EXPECT_TRUE(win.ManagerChanged);
    EXPECT_EQ(ViewerWindow::texts(win.PackageTreeView), QStringList{"家常小炒"});
    EXPECT_EQ(ViewerWindow::texts(m.form->ThemeListTree), QStringList{"家常小炒"});
    EXPECT_EQ(m.indexRecipes(), QStringList{"白切鸡"}); // not before "关闭"

    // Closing through CloseManager after an import sets the index to the seeded recipe plus the
    // two imported ones.
    win.CloseManager->trigger();
    EXPECT_FALSE(win.isVisible());
    EXPECT_EQ(m.indexRecipes(), (QStringList{"白切鸡", "鱼香肉丝", "地三鲜"}));
    EXPECT_TRUE(m.managerErrors.isEmpty());
}

TEST(PackageManager, CloseRebuildsOnlyAfterAChangeAndTheCloseBoxNever)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    writePackage(m.path("a.cpk"), packageHeader("甲"), packageRecipes({{"鱼香肉丝", "", "", ""}}));
    // Rows added behind the window's back show whether the index was rebuilt.
    m.lib.add("拍黄瓜");

    win.show();
    // Nothing imported on this visit, so closing leaves the index as it was: 拍黄瓜 stays out.
    win.CloseManager->trigger();
    EXPECT_EQ(m.indexRecipes(), QStringList{"白切鸡"});

    win.show();
    m.select("a.cpk");
    win.AppendPackage->trigger();
    // close() stands for the window's close box: even after an import it leaves the index as it
    // was.
    win.close();
    EXPECT_FALSE(win.isVisible());
    EXPECT_EQ(m.indexRecipes(), QStringList{"白切鸡"});

    // A new visit starts unchanged; a package saved meanwhile is listed.
    writePackage(m.path("b.cpk"), packageHeader("乙"), packageRecipes({}));
    // Showing again resets ManagerChanged and reads the folder anew, so b.cpk, written while
    // hidden, now appears.
    win.show();
    EXPECT_FALSE(win.ManagerChanged);
    EXPECT_EQ(m.files(), (QStringList{"a.cpk", "b.cpk"}));
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：已导入")); // a.cpk still selected
    // This visit changed nothing, so CloseManager skips the rebuild even though a.cpk was imported
    // on an earlier visit.
    win.CloseManager->trigger();
    EXPECT_EQ(m.indexRecipes(), QStringList{"白切鸡"});
}

TEST(PackageManager, UnreadableFilesShowNothingAndCannotBeImported)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    writePackage(m.path("a.cpk"), packageHeader("甲"), packageRecipes({{"鱼香肉丝", "", "", ""}}));
    // The scratch package lies outside "packages/", so only its edited copy b-newer.cpk is listed.
    QDir().mkpath(m.lib.appDir() + "scratch");
    writeRaw(m.path("b-newer.cpk"), unknownVersionPackage(m.lib.appDir() + "scratch/v.cpk"));
    writeRaw(m.path("c-broken.cpk"), "not a package at all");
    win.show();

    // Each unreadable file, with the text its intro must contain: the unknown version for
    // b-newer.cpk, 损坏 for c-broken.cpk.
    const struct { const char *file; const char *says; } cases[] = {
        {"b-newer.cpk", "2.0"},
        {"c-broken.cpk", "损坏"},
    };
    for (const auto &c : cases) {
        // A readable file is shown first so the checks below prove its title, author and rows are
        // cleared rather than left over.
        m.select("a.cpk"); // a readable package first: nothing of it may stay
        ASSERT_EQ(win.DBGrid1->model()->rowCount(), 1);
        m.select(QString::fromLatin1(c.file));
        EXPECT_EQ(win.labelTitle->text(), QStringLiteral("标题：")) << c.file;
        EXPECT_EQ(win.LabelArthor->text(), QStringLiteral("作者：")) << c.file;
        EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：无法读取")) << c.file;
        EXPECT_TRUE(win.RichEditIntro->toPlainText().contains(QString::fromUtf8(c.says))) << c.file;
        EXPECT_EQ(win.DBGrid1->model()->rowCount(), 0) << c.file;
        EXPECT_FALSE(win.AppendPackage->isEnabled()) << c.file;
        // Even asked directly, the store has nothing to import under its name.
        win.AppendPackageExecute();
        // The store's AppendCurPackageExecute returns true here, yet adds no package info and no
        // recipe: the count stays at the one seeded recipe.
        EXPECT_TRUE(m.store->AppendCurPackageExecute());
        EXPECT_TRUE(m.store->packageInfos().isEmpty()) << c.file;
        EXPECT_EQ(m.store->recipeCount(), 1) << c.file;
    }
    EXPECT_TRUE(m.managerErrors.isEmpty());
}

TEST(PackageManager, ARefusedImportIsReportedAndTheFixedFileImports)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    // Every value of an editor's package fits the store; only a package
    // whose columns another program made wider can hold one that does not.
    QList<FieldDef> wideFields = RecipeTable::recipeFields();
    // Field 4 is the cooking-time column; widening it lets the package hold a value the store's
    // own column cannot take.
    wideFields[4].size = 40; // time
    RecipeTable wide(wideFields);
    wide.open();
    wide.appendRow({QStringLiteral("西湖醋鱼")});
    wide.appendRow({QStringLiteral("东坡肉"), {}, {}, {}, QStringLiteral("小火慢慢炖上两个小时以上")});
    writePackage(m.path("dongpo.cpk"), packageHeader("杭帮菜"), wide);
    win.show();
    m.select("dongpo.cpk");
    // The whole package is refused: 西湖醋鱼 fits but is not imported either, as the count of 3 at the
    // end shows (1 seeded + 2).
    win.AppendPackage->trigger();
    // One refusal message, naming the recipe and the column's label 烹调时间; status, action,
    // ManagerChanged and both trees stay as before the attempt.
    ASSERT_EQ(m.managerErrors.size(), 1);
    EXPECT_TRUE(m.managerErrors[0].contains(QStringLiteral("东坡肉"))) << m.managerErrors[0].toStdString();
    EXPECT_TRUE(m.managerErrors[0].contains(QStringLiteral("烹调时间"))) << m.managerErrors[0].toStdString();
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：未导入"));
    EXPECT_TRUE(win.AppendPackage->isEnabled());
    EXPECT_FALSE(win.ManagerChanged);
    EXPECT_EQ(win.PackageTreeView->topLevelItemCount(), 0);
    EXPECT_EQ(m.form->ThemeListTree->topLevelItemCount(), 0);

    writePackage(m.path("dongpo.cpk"), packageHeader("杭帮菜"),
                 packageRecipes({{"西湖醋鱼", "", "", ""}, {"东坡肉", "", "", "20分钟"}}));
    m.select("dongpo.cpk");
    // Selecting the item that is already current changes nothing, so FileListBoxChange is called
    // directly to read the rewritten file.
    win.FileListBoxChange(); // the same entry again: read the file anew
    win.AppendPackage->trigger();
    EXPECT_EQ(m.managerErrors.size(), 1);
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：已导入"));
    EXPECT_EQ(m.store->recipeCount(), 3);
}

// Texts of a package are shown as typed: the refusal box neither loads the
// picture its recipe name names nor grows with it.
TEST(PackageManager, MarkupInAPackageIsShownAsText)
{
    Manager m;
    const QString picture = m.lib.appDir() + "big.png";
    // The recipe name is an img tag naming a picture file in the library folder.
    const QString name = QStringLiteral("<img src=\"%1\" width=1200 height=900>").arg(picture);
    // Longer than the table takes, in a package whose name column another
    // program made wider: refused.
    ASSERT_GT(name.size(), 60);
    TPackageInfo header = packageHeader("<b>粗体</b>");
    header.Author = QStringLiteral("<i>老王</i>");
    QList<FieldDef> wideFields = RecipeTable::recipeFields();
    // Field 0 is the name column, widened to 400 so the package can hold a name the store refuses.
    wideFields[0].size = 400; // name
    RecipeTable wide(wideFields);
    wide.open();
    wide.appendRow({name});
    writePackage(m.path("markup.cpk"), header, wide);

    // Built without the showError hook, so the refusal goes to a real QMessageBox.
    TPackageManegeWin win(m.form.get(), m.store.get()); // its own error box
    win.show();
    const auto found = win.FileListBox->findItems("markup.cpk", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    win.FileListBox->setCurrentItem(found.first());
    for (QLabel *label : {win.labelTitle, win.LabelArthor})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_TRUE(win.labelTitle->text().endsWith("<b>粗体</b>"));

    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // The box runs its own event loop inside trigger(); this zero-delay timer fires in that loop,
    // records the text and format, and accepts the box so trigger() returns.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        box->accept();
    });
    win.AppendPackage->trigger();
    EXPECT_EQ(format, Qt::PlainText);
    // The markup appears in the message exactly as typed, after the opening quote mark.
    EXPECT_TRUE(shown.contains(QStringLiteral("“<img src=\"%1").arg(picture))) << shown.toStdString();
    EXPECT_EQ(m.store->recipeCount(), 1);
}

TEST(PackageManager, InstalledTabShowsDetailsAndRemovesAPackage)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    writePackage(m.path("a.cpk"), packageHeader("甲"), packageRecipes({{"鱼香肉丝", "", "", ""}, {"地三鲜", "", "", ""}}));
    writePackage(m.path("b.cpk"), packageHeader("乙"), packageRecipes({{"鱼香肉丝", "", "", ""}}));
    win.show();
    // 鱼香肉丝 is in both packages, so removing one of them must leave the other's copy.
    for (const char *file : {"a.cpk", "b.cpk"}) {
        m.select(QString::fromLatin1(file));
        win.AppendPackage->trigger();
    }
    // Hidden through the close box (no rebuild) and shown again, which starts a new visit.
    win.close();
    win.show();
    EXPECT_EQ(ViewerWindow::texts(win.PackageTreeView), (QStringList{"甲", "乙"}));

    win.RzPageControl1->setCurrentIndex(1);
    // With nothing selected on the installed tab, removal does nothing and both packages remain.
    win.RemovePackage->trigger(); // nothing selected
    EXPECT_EQ(m.store->packageInfos().size(), 2);

    win.PackageTreeView->setCurrentItem(win.PackageTreeView->topLevelItem(0));
    EXPECT_EQ(win.LabelTitle2->text(), QStringLiteral("标题：甲"));
    EXPECT_EQ(win.LabelFilename->text(), QStringLiteral("原始文件名：a.cpk"));
    EXPECT_EQ(win.LabelArthor2->text(), QStringLiteral("作者：老王"));
    // The install time is today's date, written as yyyy/MM/dd.
    EXPECT_EQ(win.LabelInputTIme->text(),
              QStringLiteral("安装时间：") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(win.RichEditIntroMDB->toPlainText(), QStringLiteral("家里常做的菜。\n第二行。"));

    // Removal drops the package from the tree and clears every detail shown for it.
    win.RemovePackage->trigger();
    EXPECT_EQ(ViewerWindow::texts(win.PackageTreeView), QStringList{"乙"});
    EXPECT_EQ(win.LabelTitle2->text(), QStringLiteral("标题："));
    EXPECT_EQ(win.LabelFilename->text(), QStringLiteral("原始文件名："));
    EXPECT_TRUE(win.RichEditIntroMDB->toPlainText().isEmpty());
    EXPECT_TRUE(win.ManagerChanged);
    // b.cpk is still selected on the first tab; a.cpk may come in again.
    m.select("a.cpk");
    // Once removed, a.cpk reads as not imported again.
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：未导入"));

    win.CloseManager->trigger();
    // The rebuilt index keeps 鱼香肉丝 once, from b.cpk; 地三鲜 came only from a.cpk and is gone.
    EXPECT_EQ(m.indexRecipes(), (QStringList{"白切鸡", "鱼香肉丝"}));
    // The theme made at the import stays.
    EXPECT_EQ(ViewerWindow::texts(m.form->ThemeListTree), (QStringList{"甲", "乙"}));

    win.show();
    win.RzPageControl1->setCurrentIndex(1);
    win.PackageTreeView->setCurrentItem(win.PackageTreeView->topLevelItem(0));
    // Removing the last package empties the tree and leaves only the seeded recipe in the store.
    win.RemovePackage->trigger();
    EXPECT_EQ(win.PackageTreeView->topLevelItemCount(), 0);
    EXPECT_EQ(win.LabelTitle2->text(), QStringLiteral("标题："));
    EXPECT_EQ(m.store->recipeCount(), 1);
    EXPECT_TRUE(m.managerErrors.isEmpty());
}

TEST(PackageManager, TheMainWindowOpensIt)
{
    Manager m;
    // The main window opens whatever this pointer holds, so it is set to the test's window.
    m.form->PackageManegeWin = m.win.get();
    EXPECT_TRUE(m.form->ShowPackage->isEnabled());
    // The timer is posted before ShowPackage blocks in the modal window's loop; it runs inside
    // that loop, checks the window, and closes it so trigger() returns.
    QTimer::singleShot(0, m.win.get(), [&m] {
        EXPECT_TRUE(m.win->isModal());
        EXPECT_EQ(m.win->windowTitle(), QStringLiteral("菜谱包管理"));
        m.win->CloseManager->trigger();
    });
    m.form->ShowPackage->trigger();
    // Reaching this line with the window hidden shows that ShowPackage returned only after
    // CloseManager ran.
    EXPECT_FALSE(m.win->isVisible());
}

TEST(PackageManager, AFileAnotherViewerImportedMeanwhileIsRefused)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    writePackage(m.path("dongpo.cpk"), packageHeader("杭帮菜"), packageRecipes({{"东坡肉", "", "", ""}}));
    win.show();
    m.select("dongpo.cpk");
    ASSERT_EQ(win.LabelStatues->text(), QStringLiteral("状态：未导入"));

    // A second data module over the same library folder acts as another viewer.
    TMainDataModule other(m.lib.appDir());
    ASSERT_TRUE(other.OpenMDBExecute());
    // The other viewer reads and imports dongpo.cpk after this window already showed it as not
    // imported.
    other.CurPackagePath = m.path("dongpo.cpk");
    ASSERT_TRUE(ReadPackageFile(other.CurPackagePath, &other.PackageDataSet, &other.CurPackageInfo));
    ASSERT_TRUE(other.AppendCurPackageExecute());

    // The import is refused as already imported, and the window corrects its status, action and
    // tree to what the store now holds.
    win.AppendPackage->trigger();
    ASSERT_EQ(m.managerErrors.size(), 1);
    EXPECT_TRUE(m.managerErrors[0].contains(QStringLiteral("已经导入"))) << m.managerErrors[0].toStdString();
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：已导入"));
    EXPECT_FALSE(win.AppendPackage->isEnabled());
    EXPECT_EQ(ViewerWindow::texts(win.PackageTreeView), QStringList{"杭帮菜"});
    // Two recipes: 白切鸡 and the single 东坡肉 the other viewer imported.
    EXPECT_EQ(m.store->recipeCount(), 2); // 白切鸡 and one 东坡肉
}

// Whatever the window shows of a package's recipes goes the moment the
// package is removed, not when it is next clicked; an import's theme is
// offered in the "加入主题菜谱" menus at once.
TEST(PackageManager, RemovalClearsEveryTreeTheBasketAndTheHistoryAtOnce)
{
    Manager m;
    TPackageManegeWin &win = *m.win;
    TMainForm &f = *m.form;
    writePackage(m.path("a.cpk"), packageHeader("甲"), packageRecipes({{"鱼香肉丝", "肉丝 200克", "", ""}}));
    // Registers 肉丝 as a source name; the basket checked below then holds exactly 肉丝.
    ASSERT_TRUE(m.store->appendSourceName(QStringLiteral("肉丝")));
    win.show();
    m.select("a.cpk");
    win.AppendPackage->trigger();
    // The theme 甲 shows once in both "加入主题菜谱" menus right after import, before the window closes.
    for (const QMenu *menu : {static_cast<const QMenu *>(f.mnuAddToThemeBrw), static_cast<const QMenu *>(m.searchThemeMenu())})
        EXPECT_EQ(ViewerWindow::captions(menu).filter(QStringLiteral("甲")).size(), 1);

    // The recipe goes on the page, today's table, a search result and the
    // theme on show.
    win.CloseManager->trigger();
    ASSERT_TRUE(m.indexNode("白切鸡"));
    // Locator of the recipe that survives, used to check the history after removal.
    const RowLocator kept = IndexTree::locatorOf(m.indexNode("白切鸡"));
    f.BrwTreeView->setCurrentItem(m.indexNode("白切鸡"));
    ASSERT_TRUE(m.indexNode("鱼香肉丝"));
    f.BrwTreeView->setCurrentItem(m.indexNode("鱼香肉丝"));
    f.AddToTodayMenu->trigger();
    f.BrwTreeView->setCurrentItem(m.indexNode("白切鸡"));
    f.AddToTodayMenu->trigger();
    f.BrwTreeView->setCurrentItem(m.indexNode("鱼香肉丝"));
    f.KeyNameEdt->setText(QStringLiteral("鱼"));
    f.SearchNameExecute();
    ASSERT_GT(f.SearchNameTreeView->topLevelItemCount(), 0);
    f.ThemeListTree->setCurrentItem(m.theme("甲"));
    ASSERT_EQ(ViewerWindow::texts(f.ThemeShowTree), QStringList{"鱼香肉丝"});
    // Four visits in order: 白切鸡, 鱼香肉丝, 白切鸡, 鱼香肉丝.
    ASSERT_EQ(f.History.size(), 4);
    auto basket = [&f] {
        QStringList names;
        for (int i = 0; i < f.TodaySourceList->count(); ++i)
            names << f.TodaySourceList->item(i)->text();
        return names;
    };
    ASSERT_EQ(basket(), QStringList{"肉丝"});

    win.show();
    win.RzPageControl1->setCurrentIndex(1);
    win.PackageTreeView->setCurrentItem(win.PackageTreeView->topLevelItem(0));
    // One removal must clear the recipe from the index, search results, today's menu, theme view,
    // basket, history and current row.
    win.RemovePackage->trigger();

    auto holds = [](const QTreeWidget *tree, const char *name) {
        return !tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };
    EXPECT_EQ(m.indexRecipes(), QStringList{"白切鸡"});
    // The removed recipe's group must not stay behind empty; only 粤菜 is left.
    EXPECT_EQ(ViewerWindow::texts(f.BrwTreeView), QStringList{"粤菜"}); // no empty 川菜 group
    for (const QTreeWidget *tree : {f.SearchNameTreeView, f.TodayMenuTree, f.ThemeShowTree})
        EXPECT_FALSE(holds(tree, "鱼香肉丝")) << tree->objectName().toStdString();
    EXPECT_TRUE(holds(f.TodayMenuTree, "白切鸡"));
    EXPECT_TRUE(basket().isEmpty());
    // Of the four visits, the two to 鱼香肉丝 are dropped, leaving {白切鸡, 白切鸡} with the position at 0.
    EXPECT_EQ(f.History, (QList<RowLocator>{kept, kept}));
    EXPECT_EQ(f.HistoryPos, 0);
    // The store's current row pointed at a removed recipe, so it is cleared.
    EXPECT_EQ(m.store->currentLocator(), NoLocator);
    EXPECT_TRUE(m.managerErrors.isEmpty());
}

// A shared library whose server goes while the windows sit idle: a search
// finds no "no results", the index keeps what it showed, and the manager
// calls a file neither new nor offered for import; each says the
// connection is lost. Back on line, both come right again.
TEST(PackageManager, AServerGoneShowsNoEmptyLibraryAndSaysTheConnectionIsLost)
{
    // The proxy sits between the store and the test server; Gone cuts the line while the windows
    // stay idle, and Forward restores it.
    ServerProxy proxy(TestServer::running().port);
    ViewerWindow v([](TempLibrary &library) { library.add("宫保鸡丁", "川菜", "麻辣"); }, Engine::Server);
    // The store connects through the proxy, not straight to the server, so setMode can cut it.
    v.store->setServer(proxy.connection(v.lib.server->name()));
    ASSERT_TRUE(v.store->OpenMDBExecute());
    v.form->LoadIndexTree();
    TPackageManegeWin win(v.form.get(), v.store.get());
    QStringList managerErrors;
    win.showError = [&](const QString &e) { managerErrors << e; };
    writePackage(v.lib.appDir() + "packages/dongpo.cpk", packageHeader("杭帮菜"), packageRecipes({{"东坡肉", "", "", ""}}));
    win.show();

    proxy.setMode(ServerProxy::Mode::Gone);
    v.form->KeyNameEdt->setText(QStringLiteral("宫保鸡丁"));
    v.form->SearchName->trigger();
    EXPECT_EQ(v.form->SearchNameTreeView->topLevelItemCount(), 0);
    v.form->LoadIndexTree();
    EXPECT_EQ(ViewerWindow::texts(v.form->BrwTreeView), QStringList{"川菜"});
    const auto found = win.FileListBox->findItems(QStringLiteral("dongpo.cpk"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    win.FileListBox->setCurrentItem(found.first());
    // With the store unreachable, the file is neither called "not imported" nor offered for
    // import.
    EXPECT_FALSE(win.LabelStatues->text().contains(QStringLiteral("未导入"))) << win.LabelStatues->text().toStdString();
    EXPECT_FALSE(win.AppendPackage->isEnabled());
    // QTRY_VERIFY keeps the event loop running until the error arrives; the first one must be the
    // connection-lost text.
    QTRY_VERIFY(!v.errors.isEmpty());
    EXPECT_EQ(v.errors.first(), TMainDataModule::connectionLostText());

    proxy.setMode(ServerProxy::Mode::Forward);
    // Back on line, the status is asked again and becomes "not imported".
    win.FileListBoxChange();
    if (win.LabelStatues->text() != QStringLiteral("状态：未导入"))
        win.FileListBoxChange(); // the first look may still meet the old connection's end
    EXPECT_EQ(win.LabelStatues->text(), QStringLiteral("状态：未导入"));
    EXPECT_TRUE(win.AppendPackage->isEnabled());
    v.form->SearchName->trigger();
    // As with the status, the first search after the connection returns may still fail, so it is
    // tried once more.
    if (v.form->SearchNameTreeView->topLevelItemCount() == 0)
        v.form->SearchName->trigger();
    ASSERT_EQ(v.form->SearchNameTreeView->topLevelItemCount(), 1);
    // Results are grouped: the top-level item holds the found recipe as its first child.
    EXPECT_EQ(v.form->SearchNameTreeView->topLevelItem(0)->child(0)->text(0), QStringLiteral("宫保鸡丁"));
}
