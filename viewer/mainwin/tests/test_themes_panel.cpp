// The side bar group "主题菜谱" in the real main window.
#include "IndexTree.h"
#include "SideGroups.h"
#include "viewerfixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The title editor now open in the theme list (closed ones linger until
// they are deleted).
QLineEdit *openTitleEditor(QTreeWidget *tree)
{
    for (QLineEdit *editor : tree->findChildren<QLineEdit *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Four recipes and two themes: one listing a recipe that is not in the
// library, one whose list lacks its closing bar.
void breakfastAndSupper(TempLibrary &lib)
{
    lib.add("油条", "小吃", "咸鲜");
    lib.add("豆浆", "小吃", "清淡");
    lib.add("米饭", "主食", "清淡");
    lib.add("红烧肉", "本帮菜", "咸鲜");
    lib.store->appendTheme("早餐", "油条|已删除的菜|豆浆|");
    lib.store->appendTheme("晚餐", "米饭|红烧肉");
}

} // namespace

TEST(ThemesPanel, ShowsStoredThemesAndWritesBackWhatItShows)
{
    ViewerWindow w(breakfastAndSupper);
    TMainForm &form = *w.form;
    EXPECT_EQ(ViewerWindow::texts(form.ThemeListTree), (QStringList{"早餐", "晚餐"}));
    EXPECT_EQ(form.ThemeListTree->currentItem(), nullptr);
    EXPECT_EQ(form.ThemeShowTree->topLevelItemCount(), 0);
    EXPECT_EQ(ViewerWindow::captions(form.mnuAddToThemeBrw), (QStringList{"早餐", "晚餐"}));
    EXPECT_EQ(ViewerWindow::captions(w.searchThemeMenu()), (QStringList{"早餐", "晚餐"}));
    EXPECT_TRUE(form.mnuAddToThemeBrw->isEnabled());

    form.ThemeListTree->setCurrentItem(w.theme("早餐"));
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"油条", "豆浆"}));
    // Selecting a recipe of the theme shows it.
    form.ThemeShowTree->setCurrentItem(form.ThemeShowTree->topLevelItem(1));
    EXPECT_EQ(w.store->currentRecipe().name, QStringLiteral("豆浆"));

    // A recipe dropped from the index stays in the tree until the
    // selection leaves the theme; the missing name goes at that moment.
    form.BrwTreeView->setCurrentItem(w.indexNode("米饭")->parent()->parent());
    EXPECT_EQ(form.TodayMenuTreeDragDrop(form.ThemeShowTree, form.BrwTreeView), nullptr); // a group
    form.BrwTreeView->setCurrentItem(w.indexNode("米饭"));
    EXPECT_NE(form.TodayMenuTreeDragDrop(form.ThemeShowTree, form.BrwTreeView), nullptr);
    EXPECT_EQ(form.TodayMenuTreeDragDrop(form.ThemeShowTree, form.BrwTreeView), nullptr); // listed already
    EXPECT_EQ(form.TodayMenuTree->topLevelItemCount(), 0);
    EXPECT_EQ(w.storedList("早餐"), QStringLiteral("油条|已删除的菜|豆浆|"));

    form.ThemeListTree->setCurrentItem(w.theme("晚餐"));
    EXPECT_EQ(w.storedList("早餐"), QStringLiteral("油条|豆浆|米饭|"));
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), QStringList{"米饭"});

    // "从主题中删除" takes the selected recipe; nothing selected, nothing taken.
    form.ThemeShowTree->setCurrentItem(nullptr);
    form.DelFromThemeAction->trigger();
    EXPECT_EQ(form.ThemeShowTree->topLevelItemCount(), 1);
    form.ThemeShowTree->setCurrentItem(form.ThemeShowTree->topLevelItem(0));
    form.DelFromThemeAction->trigger();
    EXPECT_EQ(form.ThemeShowTree->topLevelItemCount(), 0);
    form.ThemeListTree->setCurrentItem(w.theme("早餐"));
    EXPECT_EQ(w.storedList("晚餐"), QString());
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST(ThemesPanel, TheMenuItemsAddTheSelectedRecipe)
{
    ViewerWindow w(breakfastAndSupper);
    TMainForm &form = *w.form;
    form.ThemeListTree->setCurrentItem(w.theme("早餐"));
    ASSERT_TRUE(w.store->moveTo(IndexTree::locatorOf(w.indexNode("油条"))));
    const RowLocator onPage = w.store->currentLocator();

    // A group node of the index adds nothing anywhere.
    form.BrwTreeView->setCurrentItem(w.indexNode("主食"));
    w.chooseThemeItem(form.mnuAddToThemeBrw, "早餐");
    w.chooseThemeItem(form.mnuAddToThemeBrw, "晚餐");
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"油条", "豆浆"}));
    EXPECT_EQ(w.storedList("晚餐"), QStringLiteral("米饭|红烧肉"));

    // The theme on show: only its tree changes, once.
    const QSignalBlocker quiet(form.BrwTreeView); // keep the page where it is
    form.BrwTreeView->setCurrentItem(w.indexNode("红烧肉"));
    w.chooseThemeItem(form.mnuAddToThemeBrw, "早餐");
    w.chooseThemeItem(form.mnuAddToThemeBrw, "早餐");
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"油条", "豆浆", "红烧肉"}));
    EXPECT_EQ(w.storedList("早餐"), QStringLiteral("油条|已删除的菜|豆浆|"));

    // Another theme: stored at once (after the theme on show was written
    // back), the tree on show unchanged.
    form.BrwTreeView->setCurrentItem(w.indexNode("豆浆"));
    w.chooseThemeItem(form.mnuAddToThemeBrw, "晚餐");
    EXPECT_EQ(w.storedList("晚餐"), QStringLiteral("米饭|豆浆|"));
    EXPECT_EQ(w.storedList("早餐"), QStringLiteral("油条|豆浆|红烧肉|"));
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"油条", "豆浆", "红烧肉"}));
    EXPECT_EQ(w.store->currentLocator(), onPage);

    // The result trees' sub-menu acts on the tree it was opened on.
    auto *hit = new QTreeWidgetItem(QStringList{"米饭"});
    IndexTree::setLocator(hit, IndexTree::locatorOf(w.indexNode("米饭")));
    auto *key = new QTreeWidgetItem(QStringList{"米"});
    key->addChild(hit);
    form.SearchNameTreeView->addTopLevelItem(key);
    form.SearchNameTreeView->setCurrentItem(hit);
    QMetaObject::invokeMethod(form.SearchNameTreeView, "customContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    form.SearchResultPop->hide();
    w.chooseThemeItem(w.searchThemeMenu(), "早餐");
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"油条", "豆浆", "红烧肉", "米饭"}));
}

TEST(ThemesPanel, ClosingTheWindowKeepsTheThemeOnShow)
{
    ViewerWindow w(breakfastAndSupper);
    TMainForm &form = *w.form;
    form.ThemeListTree->setCurrentItem(w.theme("晚餐"));
    form.BrwTreeView->setCurrentItem(w.indexNode("油条"));
    ASSERT_NE(form.TodayMenuTreeDragDrop(form.ThemeShowTree, form.BrwTreeView), nullptr);
    EXPECT_EQ(w.storedList("晚餐"), QStringLiteral("米饭|红烧肉"));
    form.close();
    // What was on show, the unterminated last entry having never been shown.
    EXPECT_EQ(w.storedList("晚餐"), QStringLiteral("米饭|油条|"));
}

TEST(ThemesPanel, CreateRetitleAndDeleteRebuildTheSubMenus)
{
    ViewerWindow w(breakfastAndSupper);
    TMainForm &form = *w.form;
    form.show();
    form.findChild<SideGroup *>("ThemeGroup")->setOpen(true);
    form.ThemeListTree->setCurrentItem(w.theme("晚餐"));
    form.ThemeShowTree->addTopLevelItem(new QTreeWidgetItem(QStringList{"油条"}));

    form.CreateThemeAction->trigger();
    // The theme left was written back; the new one is stored and selected.
    EXPECT_EQ(w.storedList("晚餐"), QStringLiteral("米饭|油条|"));
    EXPECT_EQ(w.storedList("新主题"), QString());
    EXPECT_EQ(form.ThemeListTree->currentItem()->text(0), QStringLiteral("新主题"));
    EXPECT_EQ(form.ThemeShowTree->topLevelItemCount(), 0);
    EXPECT_EQ(ViewerWindow::captions(form.mnuAddToThemeBrw), (QStringList{"早餐", "晚餐", "新主题"}));

    // The title is being edited in place: typing and Enter store it in the
    // table, the tree and both sub-menus at once.
    QLineEdit *editor = openTitleEditor(form.ThemeListTree);
    ASSERT_TRUE(editor);
    editor->setText("周末聚餐");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits on the next turn of the loop
    EXPECT_EQ(ViewerWindow::texts(form.ThemeListTree), (QStringList{"早餐", "晚餐", "周末聚餐"}));
    EXPECT_EQ(w.storedList("周末聚餐"), QString());
    EXPECT_EQ(w.store->themes().size(), 3);
    EXPECT_EQ(ViewerWindow::captions(form.mnuAddToThemeBrw), (QStringList{"早餐", "晚餐", "周末聚餐"}));
    EXPECT_EQ(ViewerWindow::captions(w.searchThemeMenu()), (QStringList{"早餐", "晚餐", "周末聚餐"}));

    // "修改标题", then Escape: nothing changes.
    form.EditThemeTitle->trigger();
    editor = openTitleEditor(form.ThemeListTree);
    ASSERT_TRUE(editor);
    editor->setText("作废");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ThemeListTree->currentItem()->text(0), QStringLiteral("周末聚餐"));
    EXPECT_EQ(w.storedList("周末聚餐"), QString());

    // Blanks at the ends are dropped; a title of blanks only is refused and
    // the stored one stays.
    for (const char *typed : {"  家宴 ", "   ", ""}) {
        form.EditThemeTitle->trigger();
        editor = openTitleEditor(form.ThemeListTree);
        ASSERT_TRUE(editor);
        editor->setText(QString::fromUtf8(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.ThemeListTree->currentItem()->text(0), QStringLiteral("家宴")) << typed;
        EXPECT_EQ(w.storedList("家宴"), QString()) << typed;
    }
    EXPECT_EQ(ViewerWindow::captions(form.mnuAddToThemeBrw), (QStringList{"早餐", "晚餐", "家宴"}));
    form.EditThemeTitle->trigger();
    editor = openTitleEditor(form.ThemeListTree);
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("周末聚餐"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.ThemeListTree->currentItem()->text(0), QStringLiteral("周末聚餐"));

    // Deleting asks first; No keeps everything.
    w.answer = false;
    form.DeleteThemeAction->trigger();
    EXPECT_EQ(w.questions, QStringList{"真的要删除么?"});
    EXPECT_EQ(w.store->themes().size(), 3);

    // Yes: the neighbour is shown, and no theme is written on the way (the
    // tree still showing 早餐 must not end up in 晚餐's row).
    w.answer = true;
    form.ThemeListTree->setCurrentItem(w.theme("早餐"));
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"油条", "豆浆"}));
    form.DeleteThemeAction->trigger();
    EXPECT_EQ(ViewerWindow::texts(form.ThemeListTree), (QStringList{"晚餐", "周末聚餐"}));
    EXPECT_EQ(form.ThemeListTree->currentItem(), w.theme("晚餐"));
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), (QStringList{"米饭", "油条"}));
    EXPECT_EQ(ViewerWindow::captions(form.mnuAddToThemeBrw), (QStringList{"晚餐", "周末聚餐"}));
    EXPECT_EQ(w.storedList("早餐"), QStringLiteral("<no such theme>"));
    EXPECT_EQ(w.storedList("晚餐"), QStringLiteral("米饭|油条|"));

    form.DeleteThemeAction->trigger();
    form.DeleteThemeAction->trigger();
    EXPECT_EQ(form.ThemeListTree->topLevelItemCount(), 0);
    EXPECT_EQ(form.ThemeShowTree->topLevelItemCount(), 0);
    EXPECT_TRUE(w.store->themes().isEmpty());
    EXPECT_TRUE(form.mnuAddToThemeBrw->isEmpty());
    EXPECT_FALSE(form.mnuAddToThemeBrw->isEnabled());
    // With nothing selected the commands do nothing.
    form.DeleteThemeAction->trigger();
    form.EditThemeTitle->trigger();
    EXPECT_EQ(w.questions.size(), 4);
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST(ThemesPanel, AnImportedPackagesThemeIsListedAndOfferedInTheMenusAtOnce)
{
    ViewerWindow w(breakfastAndSupper);
    TMainForm &form = *w.form;
    form.ThemeListTree->setCurrentItem(w.theme("早餐"));
    delete form.ThemeShowTree->takeTopLevelItem(0); // 油条 out, not yet stored

    w.store->CurPackagePath = w.lib.appDir() + "packages/xiaochao.cpk";
    w.store->CurPackageInfo.Title = QStringLiteral("早餐");
    RecipeTable recipes(RecipeTable::recipeFields());
    recipes.open();
    recipes.appendRow({"煎饼"});
    w.store->PackageDataSet = recipes;
    QString error;
    ASSERT_TRUE(w.store->AppendCurPackageExecute(&error)) << error.toStdString();

    EXPECT_EQ(ViewerWindow::texts(form.ThemeListTree), (QStringList{"早餐", "晚餐", "早餐"}));
    EXPECT_EQ(form.ThemeListTree->currentItem(), w.theme("早餐"));
    EXPECT_EQ(w.storedList("早餐"), QStringLiteral("豆浆|"));
    EXPECT_EQ(ViewerWindow::captions(form.mnuAddToThemeBrw), (QStringList{"早餐", "晚餐", "早餐"}));
    EXPECT_EQ(ViewerWindow::captions(w.searchThemeMenu()), (QStringList{"早餐", "晚餐", "早餐"}));

    // The package's theme is the second 早餐; selecting it shows its recipe.
    form.ThemeListTree->setCurrentItem(form.ThemeListTree->topLevelItem(2));
    EXPECT_EQ(ViewerWindow::texts(form.ThemeShowTree), QStringList{"煎饼"});
}
