// Today's table: the dishes planned for this run, the basket of their
// ingredients and the shopping list made from it.
#include "MainWin.h"

#include "DataAccess.h"
#include "IndexTree.h"
#include "PlainMessages.h"
#include "PlanDish.h"
#include "RecipeDrop.h"
#include "ServingScale.h"
#include "Shoplist.h"
#include "ShoppingTotals.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTextDocument>
#include <QTreeWidget>

#include <cmath>

namespace {

// A dish's servings on today's table; none (×1) when never changed. The
// node's text stays the recipe name, which the table compares.
constexpr int DishServingsRole = Qt::UserRole + 20;

double dishServings(const QTreeWidgetItem *dish)
{
    const double factor = dish->data(0, DishServingsRole).toDouble();
    return factor > 0 ? factor : 1;
}

// Shows the factor after the name: "番茄炒蛋 ×2".
class DishDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const double factor = index.data(DishServingsRole).toDouble();
        if (factor > 0 && factor != 1)
            option->text += QLatin1Char(' ') + ServingScale::factorLabel(factor);
    }
};

} // namespace

void TMainForm::buildTodayTable()
{
    DelFromTodaymenu = makeAction(QStringLiteral("DelFromTodaymenu"), QStringLiteral("从今日餐桌删除"));
    connect(DelFromTodaymenu, &QAction::triggered, this, &TMainForm::DelFromTodaymenuExecute);
    TodayMenuPop = new QMenu(this);
    TodayMenuPop->setObjectName(QStringLiteral("TodayMenuPop"));
    TodayMenuPop->addAction(DelFromTodaymenu);
    // How many people each dish is for; the basket's totals follow.
    QMenu *servings = TodayMenuPop->addMenu(QStringLiteral("份量"));
    servings->setObjectName(QStringLiteral("TodayServingsMenu"));
    auto *servingsGroup = new QActionGroup(servings);
    for (const double factor : ServingScale::factors()) {
        QAction *choice = servings->addAction(ServingScale::factorLabel(factor));
        choice->setCheckable(true);
        servingsGroup->addAction(choice);
        choice->setData(factor);
        connect(choice, &QAction::triggered, this, [this, factor] { setDishServings(TodayMenuTree->currentItem(), factor); });
    }
    connect(servings, &QMenu::aboutToShow, this, [this, servings] {
        QTreeWidgetItem *dish = TodayMenuTree->currentItem();
        for (QAction *choice : servings->actions()) {
            choice->setEnabled(dish != nullptr);
            choice->setChecked(dish && choice->data().toDouble() == dishServings(dish));
        }
    });
    TodayMenuTree->setItemDelegate(new DishDelegate(TodayMenuTree));
    TodayMenuTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TodayMenuTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { TodayMenuPop->popup(TodayMenuTree->viewport()->mapToGlobal(pos)); });

    // Recipes are dragged from the index and copied, never moved.
    BrwTreeView->setDragEnabled(true);
    BrwTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    BrwTreeView->setDefaultDropAction(Qt::CopyAction);
    RecipeDrop::install(
        TodayMenuTree, [this](QObject *source) { return TodayMenuTreeDragOver(source); },
        [this](QObject *source) { TodayMenuTreeDragDrop(TodayMenuTree, source); });

    ShoplistWin = new TShoplistWin(AppDir, this);
    ShoplistWin->askFileName = [this](const QString &folder, const QString &proposedName) {
        outPutSaveDialog()->setDirectory(folder);
        outPutSaveDialog()->selectFile(proposedName);
        if (outPutSaveDialog()->exec() != QDialog::Accepted)
            return QString();
        return outPutSaveDialog()->selectedFiles().value(0);
    };
    ShoplistWin->showError = [this](const QString &message) {
        ShowPlainMessage(ShoplistWin, QMessageBox::Warning, message);
    };
    updateTodayActions();
}

QFileDialog *TMainForm::outPutSaveDialog()
{
    if (!OutPutSaveDialog) {
        OutPutSaveDialog = new QFileDialog(this);
        OutPutSaveDialog->setObjectName(QStringLiteral("OutPutSaveDialog"));
        OutPutSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        OutPutSaveDialog->setNameFilters({QStringLiteral("文本文件 (*.txt)"), QStringLiteral("网页文件 (*.html)")});
    }
    return OutPutSaveDialog;
}

void TMainForm::updateTodayActions()
{
    GeneBasket->setEnabled(TodayMenuTree->topLevelItemCount() > 0);
}

void TMainForm::AddToTodayMenuExecute(QTreeWidget *sourceTree)
{
    if (!sourceTree)
        return;
    // Only the exact name counts as the same dish.
    if (RecipeDrop::appendRecipe(TodayMenuTree, sourceTree->currentItem()))
        TodayMenuTreeAddition();
}

void TMainForm::DelFromTodaymenuExecute()
{
    QTreeWidgetItem *dish = TodayMenuTree->currentItem();
    if (!dish)
        return;
    // Taking a dish off the table shows no other dish.
    TodayMenuTree->setCurrentItem(nullptr);
    delete dish;
    TodayMenuTreeAddition();
}

void TMainForm::setDishServings(QTreeWidgetItem *dish, double factor)
{
    if (!dish || !ServingScale::factors().contains(factor) || factor == dishServings(dish))
        return;
    dish->setData(0, DishServingsRole, factor);
    TodayMenuTreeAddition();
}

bool TMainForm::TodayMenuTreeDragOver(QObject *dragSource) const
{
    return RecipeDrop::accepts(BrwTreeView, dragSource);
}

QTreeWidgetItem *TMainForm::TodayMenuTreeDragDrop(QTreeWidget *target, QObject *dragSource)
{
    QTreeWidgetItem *added = RecipeDrop::drop(BrwTreeView, dragSource, target);
    if (added && target == TodayMenuTree)
        TodayMenuTreeAddition();
    return added;
}

void TMainForm::TodayMenuTreeAddition()
{
    // The basket is derived again from the whole table, every name checked:
    // the union of the dishes' ingredients in the order they are first
    // needed. The recipe on the page stays the current row.
    QStringList names;
    for (int i = 0; i < TodayMenuTree->topLevelItemCount();) {
        QTreeWidgetItem *dish = TodayMenuTree->topLevelItem(i);
        if (m_store && !m_store->GetSourceListOf(IndexTree::locatorOf(dish), names)) {
            // The dish's recipe was removed with its package.
            if (TodayMenuTree->currentItem() == dish)
                TodayMenuTree->setCurrentItem(nullptr);
            delete dish;
            continue;
        }
        ++i;
    }
    const ShoppingTotals totals = todayTotals(names);
    TodaySourceList->clear();
    for (const QString &name : std::as_const(names)) {
        auto *entry = new QListWidgetItem(name);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Checked);
        const QString total = totals.totalOf(name);
        const QString detail = totals.detailOf(name);
        entry->setData(BasketTotalRole, total);
        // Which dishes need it, where it is more than one.
        entry->setData(BasketDetailRole, totals.dishCount(name) > 1 ? detail : QString());
        // Names come from packages: shown as typed, never as markup.
        const QString tip = total.isEmpty() ? detail : QStringLiteral("%1 %2（%3）").arg(name, total, detail);
        entry->setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
        TodaySourceList->addItem(entry);
    }
    updateTodayActions();
}

ShoppingTotals TMainForm::todayTotals(const QStringList &names)
{
    ShoppingTotals totals(names);
    QByteArray buffer;
    for (int i = 0; i < TodayMenuTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *dish = TodayMenuTree->topLevelItem(i);
        const RowLocator locator = IndexTree::locatorOf(dish);
        auto cached = m_dishAmounts.constFind(locator);
        if (cached == m_dishAmounts.constEnd()) {
            // Each recipe's lines are read once; locators are never reused.
            const std::optional<CookbookRow> row = m_store ? m_store->recipe(locator) : std::nullopt;
            if (!row)
                continue;
            cached = m_dishAmounts.insert(
                locator, ShoppingTotals::readSource(Gbk::decode(StringCryp::UnscrambleText(row->source))));
        }
        totals.addDish(dish->text(0), *cached, dishServings(dish));
    }
    return totals;
}

void TMainForm::putOnTodayTable(const QList<PlanDish> &dishes)
{
    bool added = false;
    for (const PlanDish &dish : dishes) {
        // The table holds a dish once, by its name, as when dropped.
        if (dish.recipe == NoLocator || RecipeDrop::findText(TodayMenuTree, dish.name))
            continue;
        auto *node = new QTreeWidgetItem(QStringList{dish.name});
        IndexTree::setLocator(node, dish.recipe);
        // The table offers the page's factors; a plan's other factor (a
        // number of people) comes as the nearest of them.
        double factor = ServingScale::factors().first();
        for (const double offered : ServingScale::factors()) {
            if (std::abs(offered - dish.factor) < std::abs(factor - dish.factor))
                factor = offered;
        }
        if (factor != 1)
            node->setData(0, DishServingsRole, factor);
        TodayMenuTree->addTopLevelItem(node);
        added = true;
    }
    if (added)
        TodayMenuTreeAddition();
}

QList<TodayDish> TMainForm::todayDishes() const
{
    QList<TodayDish> dishes;
    for (int i = 0; i < TodayMenuTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *dish = TodayMenuTree->topLevelItem(i);
        dishes.append({IndexTree::locatorOf(dish), dish->text(0), dishServings(dish)});
    }
    return dishes;
}

void TMainForm::GeneBasketExecute()
{
    QStringList lines{QStringLiteral("购物清单"), QString()};
    for (int i = 0; i < TodaySourceList->count(); ++i) {
        const QListWidgetItem *entry = TodaySourceList->item(i);
        if (entry->checkState() != Qt::Checked)
            continue;
        // What is added stands after the name, so the name still begins
        // the line as in lists saved before amounts were shown.
        QString line = entry->text();
        const QString total = entry->data(BasketTotalRole).toString();
        const QString detail = entry->data(BasketDetailRole).toString();
        if (!total.isEmpty())
            line += QLatin1Char(' ') + total;
        if (!detail.isEmpty())
            line += QStringLiteral("（%1）").arg(detail);
        lines << line;
    }
    ShoplistWin->setLines(lines);
    ShoplistWin->show();
    ShoplistWin->raise();
    ShoplistWin->activateWindow();
}
