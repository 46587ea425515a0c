// The side bar group "主题菜谱": the theme list above the recipes of the
// selected theme, and the "加入主题菜谱" sub-menus.
//
// What ThemeShowTree shows is the truth about the selected theme: changes
// to it (drops, menu additions, removals) live only in the tree until the
// theme is written back, which happens when the selection leaves it, when
// a theme is created, when a title edit ends, and through the store before
// AddToTheme and before an imported package's theme is added.
#include "MainWin.h"

#include "DataAccess.h"
#include "IndexTree.h"
#include "PlainMessages.h"
#include "RecipeDrop.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Not IndexTree::LocatorRole: a theme node must never be taken for a
// recipe by the selection rule shared by the recipe trees.
constexpr int ThemeRowRole = Qt::UserRole + 40;

// The themes table holds titles of at most 50 characters; an editor that
// takes no more spares the user an error at the end of the edit.
class ThemeTitleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(50);
        return editor;
    }
};

class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QObject *parent, std::function<void()> resized)
        : QObject(parent)
        , m_resized(std::move(resized))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

// Menu captions are the titles as they are: an "&" in a title is a
// character, not an accelerator mark.
QString menuCaption(const QString &title)
{
    QString caption = title;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QTreeWidgetItem *recipeNode(const QString &name, RowLocator locator)
{
    auto *node = new QTreeWidgetItem(QStringList{name});
    IndexTree::setLocator(node, locator);
    IndexTree::setImages(node, 4, 5);
    return node;
}

class BusyFlag
{
public:
    explicit BusyFlag(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~BusyFlag() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

RowLocator TMainForm::themeRowOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, ThemeRowRole).toLongLong() : NoLocator;
}

void TMainForm::buildThemesPanel()
{
    ThemeListTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ThemeListTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    ThemeListTree->setItemDelegate(new ThemeTitleDelegate(ThemeListTree));
    connect(ThemeListTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                if (m_themeTreeBusy)
                    return;
                ThemeListTreeChanging(previous);
                ThemeListTreeChange(current);
            });
    // Only an edit in place changes a node's text without the busy flag.
    connect(ThemeListTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_themeTreeBusy)
            ThemeListTreeEdited(node);
    });

    CreateThemeAction = new QAction(QStringLiteral("新建主题"), this);
    CreateThemeAction->setObjectName(QStringLiteral("CreateTheme"));
    connect(CreateThemeAction, &QAction::triggered, this, &TMainForm::CreateTheme);
    EditThemeTitle = new QAction(QStringLiteral("修改标题"), this);
    EditThemeTitle->setObjectName(QStringLiteral("EditThemeTitle"));
    connect(EditThemeTitle, &QAction::triggered, this, &TMainForm::EditThemeTitleClick);
    DeleteThemeAction = new QAction(QStringLiteral("删除主题"), this);
    DeleteThemeAction->setObjectName(QStringLiteral("DeleteTheme"));
    connect(DeleteThemeAction, &QAction::triggered, this, &TMainForm::DeleteTheme);
    DelFromThemeAction = new QAction(QStringLiteral("从主题中删除"), this);
    DelFromThemeAction->setObjectName(QStringLiteral("DelFromTheme"));
    connect(DelFromThemeAction, &QAction::triggered, this, &TMainForm::DelFromTheme);

    ThemeListPop = new QMenu(this);
    ThemeListPop->setObjectName(QStringLiteral("ThemeListPop"));
    ThemeListPop->addAction(CreateThemeAction);
    ThemeListPop->addAction(EditThemeTitle);
    ThemeListPop->addSeparator();
    ThemeListPop->addAction(DeleteThemeAction);
    ThemeShowListPop = new QMenu(this);
    ThemeShowListPop->setObjectName(QStringLiteral("ThemeShowListPop"));
    ThemeShowListPop->addAction(DelFromThemeAction);
    for (auto [tree, menu] : {std::pair{ThemeListTree, ThemeListPop}, std::pair{ThemeShowTree, ThemeShowListPop}}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [tree = tree, menu = menu](const QPoint &pos) {
            menu->popup(tree->viewport()->mapToGlobal(pos));
        });
    }

    mnuAddToThemeBrw = BrwPopup->findChild<QMenu *>(QStringLiteral("mnuAddToThemeBrw"));

    // Recipes dragged from the index: the same rule as today's table.
    RecipeDrop::install(
        ThemeShowTree, [this](QObject *dragSource) { return TodayMenuTreeDragOver(dragSource); },
        [this](QObject *dragSource) { TodayMenuTreeDragDrop(ThemeShowTree, dragSource); });

    if (auto *panel = qobject_cast<QSplitter *>(ThemeListTree->parentWidget()))
        panel->installEventFilter(new ResizeWatcher(panel, [this] { ThemePnlResize(); }));

    confirm = [this](const QString &question) { return AskPlainYesNo(this, question); };
    showError = [this](const QString &text) { ShowPlainMessage(this, QMessageBox::Critical, text); };
}

void TMainForm::connectThemeStore()
{
    if (!m_store)
        return;
    m_store->shownTheme = [this] { return shownTheme(); };
    connect(m_store, &TMainDataModule::themeAppended, this, &TMainForm::appendPackageTheme, Qt::UniqueConnection);
}

std::optional<ShownTheme> TMainForm::shownTheme() const
{
    const QTreeWidgetItem *node = ThemeListTree->currentItem();
    if (!node)
        return std::nullopt;
    ShownTheme shown{themeRowOf(node), node->text(0), {}};
    for (int i = 0; i < ThemeShowTree->topLevelItemCount(); ++i)
        shown.names << ThemeShowTree->topLevelItem(i)->text(0);
    return shown;
}

QTreeWidgetItem *TMainForm::newThemeNode(const QString &title, RowLocator row)
{
    auto *node = new QTreeWidgetItem(QStringList{title});
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setData(0, ThemeRowRole, row);
    return node;
}

void TMainForm::LoadThemeList()
{
    if (!m_store)
        return;
    const BusyFlag busy(m_themeTreeBusy);
    QList<QTreeWidgetItem *> nodes;
    for (const ThemeRow &row : m_store->themes())
        nodes << newThemeNode(row.name, row.locator);
    ThemeListTree->addTopLevelItems(nodes);
}

void TMainForm::appendPackageTheme(const QString &title, RowLocator row)
{
    {
        const BusyFlag busy(m_themeTreeBusy);
        ThemeListTree->addTopLevelItem(newThemeNode(title, row));
    }
    // The "加入主题菜谱" sub-menus list the themes too.
    GeneThemeMenu();
}

void TMainForm::fillThemeMenu(QMenu *menu, const std::function<QTreeWidget *()> &sourceTree)
{
    menu->clear();
    for (int i = 0; i < ThemeListTree->topLevelItemCount(); ++i) {
        const QString title = ThemeListTree->topLevelItem(i)->text(0);
        QAction *item = menu->addAction(menuCaption(title));
        item->setData(title);
        connect(item, &QAction::triggered, this, [this, sourceTree, title] { ThemeMenuClick(sourceTree(), title); });
    }
    menu->setEnabled(!menu->isEmpty());
}

void TMainForm::GeneThemeMenu()
{
    if (mnuAddToThemeBrw)
        fillThemeMenu(mnuAddToThemeBrw, [this] { return BrwTreeView; });
    if (SearchResultPop) {
        if (auto *menu = SearchResultPop->findChild<QMenu *>(QStringLiteral("mnuAddToThemeSearch")))
            fillThemeMenu(menu, [this] { return m_searchPopupTree; });
    }
}

void TMainForm::ThemeListTreeChanging(QTreeWidgetItem *previous)
{
    if (!m_store || !m_store->StoreReady || !previous || themeRowOf(previous) == NoLocator)
        return;
    // ThemeShowTree still shows the theme being left.
    ShownTheme leaving{themeRowOf(previous), previous->text(0), {}};
    for (int i = 0; i < ThemeShowTree->topLevelItemCount(); ++i)
        leaving.names << ThemeShowTree->topLevelItem(i)->text(0);
    QString error;
    if (!m_store->SaveTheme(leaving, &error))
        showError(error);
}

void TMainForm::ThemeListTreeChange(QTreeWidgetItem *node)
{
    if (!node) {
        ThemeShowTree->clear();
        return;
    }
    const RowLocator row = themeRowOf(node);
    if (!m_store || row == NoLocator)
        return;
    const std::optional<ThemeRow> theme = m_store->theme(row);
    const QStringList names = ThemeList::split(theme ? theme->themelist : QString());
    const QHash<QString, RowLocator> found = m_store->firstRecipesNamed(names);
    QList<QTreeWidgetItem *> nodes;
    for (const QString &name : names) {
        // A name whose recipe is gone is not shown, and so is dropped at
        // the next write-back.
        const auto it = found.constFind(name);
        if (it != found.constEnd())
            nodes << recipeNode(name, *it);
    }
    ThemeShowTree->clear();
    ThemeShowTree->addTopLevelItems(nodes);
}

void TMainForm::ThemeMenuClick(QTreeWidget *sourceTree, const QString &themeTitle)
{
    const QTreeWidgetItem *recipe = sourceTree ? sourceTree->currentItem() : nullptr;
    if (!m_store || IndexTree::locatorOf(recipe) == NoLocator)
        return;
    const QString name = recipe->text(0);
    const QTreeWidgetItem *selected = ThemeListTree->currentItem();
    if (!selected || selected->text(0) != themeTitle) {
        QString error;
        if (!m_store->AddToTheme(name, themeTitle, &error) && !error.isEmpty())
            showError(error);
        return;
    }
    // The theme on show: the tree holds its list until the next write-back.
    if (RecipeDrop::findText(ThemeShowTree, name))
        return;
    const QHash<QString, RowLocator> found = m_store->firstRecipesNamed({name});
    if (found.contains(name))
        ThemeShowTree->addTopLevelItem(recipeNode(name, found.value(name)));
}

void TMainForm::CreateTheme()
{
    if (!m_store)
        return;
    QString error;
    if (!m_store->SaveCurThemeExecute(&error)) {
        showError(error);
        return;
    }
    const QString title = QStringLiteral("新主题");
    QTreeWidgetItem *node = newThemeNode(title, NoLocator);
    {
        const BusyFlag busy(m_themeTreeBusy);
        ThemeListTree->addTopLevelItem(node);
    }
    // Selecting it writes back the theme left; without a row it shows nothing.
    ThemeListTree->setCurrentItem(node);
    const std::optional<RowLocator> row = m_store->appendTheme(title, QString(), &error);
    {
        const BusyFlag busy(m_themeTreeBusy);
        if (!row) {
            delete node;
            showError(error);
            return;
        }
        node->setData(0, ThemeRowRole, *row);
    }
    ThemeShowTree->clear();
    ThemeListTree->editItem(node);
    GeneThemeMenu();
}

void TMainForm::EditThemeTitleClick()
{
    if (QTreeWidgetItem *node = ThemeListTree->currentItem())
        ThemeListTree->editItem(node);
}

void TMainForm::ThemeListTreeEdited(QTreeWidgetItem *node)
{
    if (!m_store || !node)
        return;
    // The node already carries the typed title. Blanks at its ends are
    // dropped; an empty title is refused and the stored one comes back.
    const QString typed = node->text(0);
    QString title = typed.trimmed();
    if (title.isEmpty()) {
        const std::optional<ThemeRow> stored = m_store->theme(themeRowOf(node));
        title = stored ? stored->name : QStringLiteral("新主题");
    }
    if (title != typed) {
        const BusyFlag busy(m_themeTreeBusy);
        node->setText(0, title);
    }
    if (title != typed.trimmed())
        return; // nothing changed
    QString error;
    if (!m_store->SaveCurThemeExecute(&error))
        showError(error);
    GeneThemeMenu();
}

void TMainForm::DeleteTheme()
{
    QTreeWidgetItem *node = ThemeListTree->currentItem();
    if (!m_store || !node || !confirm(QStringLiteral("真的要删除么?")))
        return;
    const RowLocator row = themeRowOf(node);
    QString error;
    if (row != NoLocator && !m_store->deleteTheme(row, &error)) {
        showError(error);
        return;
    }
    QTreeWidgetItem *next = nullptr;
    {
        // Nothing is written back on the way: the theme left is gone.
        const BusyFlag busy(m_themeTreeBusy);
        delete node;
        next = ThemeListTree->currentItem();
        if (next)
            ThemeListTree->setCurrentItem(next);
    }
    GeneThemeMenu();
    ThemeListTreeChange(next);
}

void TMainForm::DelFromTheme()
{
    delete ThemeShowTree->currentItem();
}

void TMainForm::ThemePnlResize()
{
    auto *panel = qobject_cast<QSplitter *>(ThemeListTree->parentWidget());
    if (!panel)
        return;
    const int listHeight = panel->height() / 2;
    panel->setSizes({listHeight, panel->height() - listHeight - panel->handleWidth()});
}
