// The main window's side of the week's menu: the command that opens it,
// "加入一周菜单…" in the recipe lists' pop-up menus, the recipes its cells
// take by drag, and today's table filled from it.
#include "MainWin.h"

#include "DataAccess.h"
#include "IniFileIO.h"
#include "IndexTree.h"
#include "PlainMessages.h"
#include "ProgramDir.h"
#include "RecipeDrop.h"
#include "Shoplist.h"
#include "ShoplistCodes.h"
#include "WeekMenuWin.h"
#include "WeekShoplistWin.h"

#include <QDir>

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

void TMainForm::buildWeekMenu()
{
    ShowWeekMenu = makeCommand(QStringLiteral("ShowWeekMenu"), QStringLiteral("一周菜单"), &TMainForm::ShowWeekMenuExecute,
                               QStringLiteral("安排一周的早餐、午餐、晚餐和加餐"));
    ShowWeekMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    ShowWeekMenu->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Into the 显示 menu after its four panel commands.
    for (QAction *top : menuBar()->actions()) {
        if (top->menu() && top->text() == QStringLiteral("显示")) {
            top->menu()->insertAction(top->menu()->actions().value(4), ShowWeekMenu);
            break;
        }
    }
    m_toolBar->insertAction(GeneBasket, ShowWeekMenu);

    // One item per pop-up menu, each acting on the tree its menu belongs to.
    AddToWeekMenu = makeCommand(QStringLiteral("AddToWeekMenu"), QStringLiteral("加入一周菜单…"),
                                [this] { AddToWeekMenuExecute(BrwTreeView); });
    BrwPopup->insertAction(BrwPopup->actions().value(1), AddToWeekMenu);
    const auto addItem = [this](QMenu *menu, QAction *before, std::function<QTreeWidget *()> tree) {
        auto *item = new QAction(QStringLiteral("加入一周菜单…"), menu);
        connect(item, &QAction::triggered, this, [this, tree] { AddToWeekMenuExecute(tree()); });
        menu->insertAction(before, item);
        return item;
    };
    addItem(SearchResultPop, SearchResultPop->actions().value(1), [this] { return m_searchPopupTree; });
    addItem(TodayMenuPop, TodayMenuPop->actions().value(1), [this] { return TodayMenuTree; });
    addItem(ThemeShowListPop, nullptr, [this] { return ThemeShowTree; });

    // The lists a recipe may be dragged from into the week; they all copy.
    for (QTreeWidget *tree : {SearchNameTreeView, SearchSourceTreeView, TodayMenuTree, ThemeShowTree}) {
        tree->setDragEnabled(true);
        tree->setDefaultDropAction(Qt::CopyAction);
    }
}

namespace {

// The week menu's settings in cookbook.ini.
const QString kSection = QStringLiteral("WeekMenu");
const QString kPeople = QStringLiteral("people");
const QString kUnits = QStringLiteral("units");
const QString kStaples = QStringLiteral("staples");
const QChar kBar = QLatin1Char('|');

} // namespace

// Nothing is written before the week's menu has been opened once. The number of people is always
// saved; the units and staples are saved only once the menu has made its shopping list. If the
// file can't be saved, the error is shown only when a showError handler is set.
void TMainForm::saveWeekMenuSettings()
{
    if (!WeekMenu)
        return;
    const QString path = ProgramDir::cookbookIni(AppDir);
    IniFile ini(path);
    ini.writeInteger(kSection, kPeople, WeekMenu->people());
    // The shopping list is looked for among the week menu's children, so it is found only after
    // the week menu has created it.
    if (WeekShoplistWin *list = WeekMenu->findChild<WeekShoplistWin *>()) {
        ini.writeString(kSection, kUnits,
                        list->unitSystem() == Amounts::UnitSystem::Market ? QStringLiteral("market")
                                                                          : QStringLiteral("metric"));
        // Bars are removed from each name because the names are joined with a bar and split on it
        // again when loaded. Without this, a staple named "a|b" would come back as the two staples
        // "a" and "b".
        QStringList staples = list->staples();
        for (QString &name : staples)
            name.remove(kBar);
        ini.writeString(kSection, kStaples, staples.join(kBar));
    }
    QString reason;
    // save fills in `reason`, and the message shows it together with the file's path.
    if (!ini.save(&reason) && showError)
        showError(QStringLiteral("无法保存设置文件“%1”（%2）。一周菜单的人数和购物单位没有保存，请检查磁盘空间和该文件夹的写入权限。")
                      .arg(QDir::toNativeSeparators(path), reason));
}

// The week menu is made on first use and then kept. Everything it needs from the main window is
// wired here. ShoplistWin must already exist, because its askFileName is copied below.
WeekMenuWin *TMainForm::weekMenu()
{
    if (WeekMenu)
        return WeekMenu;
    WeekMenu = new WeekMenuWin(m_store, this);
    const IniFile ini(ProgramDir::cookbookIni(AppDir));
    // The saved count falls back to the window's own default. It is set before peopleChanged is
    // connected, so loading it can't write the file straight back.
    WeekMenu->setPeople(ini.readInteger(kSection, kPeople, WeekMenu->people()));
    connect(WeekMenu, &WeekMenuWin::peopleChanged, this, &TMainForm::saveWeekMenuSettings);
    // Each new shopping list reads the file again. Any units value other than "market", including
    // a missing one, gives metric.
    WeekMenu->setUpShoplist = [this](WeekShoplistWin *list) {
        const IniFile settings(ProgramDir::cookbookIni(AppDir));
        list->setUnitSystem(settings.readString(kSection, kUnits) == QLatin1String("market")
                                ? Amounts::UnitSystem::Market
                                : Amounts::UnitSystem::Metric);
        // A missing key leaves the list's own staples in place. A key that is present but empty
        // clears them, since SkipEmptyParts turns it into an empty list.
        if (settings.hasKey(kSection, kStaples))
            list->setStaples(settings.readString(kSection, kStaples).split(kBar, Qt::SkipEmptyParts));
        list->settingsChanged = [this] { saveWeekMenuSettings(); };
        list->outputFolder = outputFolder();
        list->askFileName = ShoplistWin->askFileName;
        list->showError = [list](const QString &message) { ShowPlainMessage(list, QMessageBox::Warning, message); };
        // One codes window is kept per list and made on first use. If setText refuses the text,
        // nothing is shown.
        list->showPhoneCodes = [list](const QString &text) {
            auto *codes = list->findChild<TShoplistCodes *>();
            if (!codes)
                codes = new TShoplistCodes(list);
            if (!codes->setText(text))
                return;
            codes->show();
            codes->raise();
            codes->activateWindow();
        };
    };
    // Only the five recipe trees are accepted. Any other source, or one that is not a tree, makes
    // qobject_cast return null and fails the check.
    WeekMenu->draggedRecipe = [this](QObject *source) -> std::optional<WeekMenuWin::Recipe> {
        auto *tree = qobject_cast<QTreeWidget *>(source);
        const bool known = tree == BrwTreeView || tree == SearchNameTreeView || tree == SearchSourceTreeView
            || tree == TodayMenuTree || tree == ThemeShowTree;
        if (!known || !tree->currentItem())
            return std::nullopt;
        // In the index only a recipe's node, never a group.
        if (tree == BrwTreeView && RecipeDrop::level(tree->currentItem()) != 2)
            return std::nullopt;
        const RowLocator locator = IndexTree::locatorOf(tree->currentItem());
        if (locator == NoLocator)
            return std::nullopt;
        return WeekMenuWin::Recipe{locator, tree->currentItem()->text(0)};
    };
    WeekMenu->putOnTodayTable = [this](const QList<PlanDish> &dishes) { putOnTodayTable(dishes); };
    // If the store is missing or can't move to the recipe, nothing happens. Otherwise the page,
    // the history and recipeShown all follow the same recipe.
    WeekMenu->showRecipe = [this](RowLocator recipe) {
        if (!m_store || !m_store->moveTo(recipe))
            return;
        ShowCookBook();
        AddToHistory();
        emit recipeShown(recipe);
    };
    // The shared dialog's filters and selected filter are saved first and restored after the
    // dialog closes, so later text or HTML saves still see their own choices. With no
    // runFileDialog set, the result is an empty name.
    WeekMenu->askPdfFile = [this](const QString &proposedName) {
        // The shared dialog offers PDF files for this save only.
        const QStringList filters = outPutSaveDialog()->nameFilters();
        const QString selectedFilter = outPutSaveDialog()->selectedNameFilter();
        outPutSaveDialog()->setNameFilters({QStringLiteral("PDF文件 (*.pdf)")});
        // Made when missing, as for the shopping list: the week is saved
        // to be printed elsewhere, and the dialog should open there.
        QDir().mkpath(outputFolder());
        outPutSaveDialog()->setDirectory(outputFolder());
        outPutSaveDialog()->selectFile(proposedName);
        const QString file = runFileDialog ? runFileDialog(outPutSaveDialog()) : QString();
        outPutSaveDialog()->setNameFilters(filters);
        outPutSaveDialog()->selectNameFilter(selectedFilter);
        return file;
    };
    WeekMenu->showError = [this](const QString &message) {
        ShowPlainMessage(WeekMenu, QMessageBox::Warning, message);
    };
    return WeekMenu;
}

void TMainForm::ShowWeekMenuExecute()
{
    WeekMenuWin *win = weekMenu();
    win->show();
    win->raise();
    win->activateWindow();
}

// Applies the same checks as a drag: a current item, only level-2 nodes in the index, and a real
// locator. Unlike a drag, any tree passed in is accepted.
void TMainForm::AddToWeekMenuExecute(QTreeWidget *sourceTree)
{
    if (!sourceTree || !sourceTree->currentItem())
        return;
    if (sourceTree == BrwTreeView && RecipeDrop::level(sourceTree->currentItem()) != 2)
        return;
    const RowLocator locator = IndexTree::locatorOf(sourceTree->currentItem());
    if (locator == NoLocator)
        return;
    weekMenu()->addRecipeAsking({locator, sourceTree->currentItem()->text(0)});
}
