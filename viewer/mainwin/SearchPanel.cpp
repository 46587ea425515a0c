// The search panel of the control bar: a result tree per tab that keeps one
// key node per search of this run, the recipes found below it.
#include "MainWin.h"

#include "DataAccess.h"
#include "IndexTree.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Blanks and control characters at either end are no part of a key; a
// full-width space typed with a Chinese input method is a blank too.
QString trimKey(const QString &text)
{
    auto blank = [](QChar c) { return c.unicode() <= 32 || c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

void TMainForm::buildSearchPanel()
{
    KeyNameEdt = findChild<QLineEdit *>(QStringLiteral("KeyNameEdt"));
    KeySourceEdt = findChild<QLineEdit *>(QStringLiteral("KeySourceEdt"));
    SearchNameBtn = findChild<QPushButton *>(QStringLiteral("SearchNameBtn"));
    SearchSourceBtn = findChild<QPushButton *>(QStringLiteral("SearchSourceBtn"));

    SearchName = makeAction(QStringLiteral("SearchName"), QStringLiteral("查询"));
    connect(SearchName, &QAction::triggered, this, &TMainForm::SearchNameExecute);
    SearchSource = makeAction(QStringLiteral("SearchSource"), QStringLiteral("查询"));
    connect(SearchSource, &QAction::triggered, this, &TMainForm::SearchSourceExecute);

    const struct { QLineEdit *edit; QPushButton *button; QAction *action; } tabs[] = {
        {KeyNameEdt, SearchNameBtn, SearchName},
        {KeySourceEdt, SearchSourceBtn, SearchSource},
    };
    for (const auto &tab : tabs) {
        tab.edit->setEnabled(true);
        tab.button->setEnabled(true);
        connect(tab.edit, &QLineEdit::returnPressed, tab.action, &QAction::trigger);
        connect(tab.button, &QPushButton::clicked, tab.action, &QAction::trigger);
        // Key box and button share the strip: 16 pixels between them, the
        // button 5 pixels from the strip's right edge.
        if (auto *strip = qobject_cast<QHBoxLayout *>(tab.edit->parentWidget()->layout()))
            strip->setSpacing(16);
    }

    SearchResultPop = new QMenu(this);
    SearchResultPop->setObjectName(QStringLiteral("SearchResultPop"));
    mnuAddToToday = SearchResultPop->addAction(QStringLiteral("加入今日餐桌"));
    mnuAddToToday->setObjectName(QStringLiteral("mnuAddToToday"));
    connect(mnuAddToToday, &QAction::triggered, this, [this] { AddToTodayMenuExecute(m_searchPopupTree); });
    SearchResultPop->addSeparator();
    QMenu *themes = SearchResultPop->addMenu(QStringLiteral("加入主题菜谱"));
    themes->setObjectName(QStringLiteral("mnuAddToThemeSearch"));
    themes->setEnabled(false);
    SearchResultPop->addSeparator();
    QAction *clear = SearchResultPop->addAction(QStringLiteral("清除查询结果"));
    clear->setObjectName(QStringLiteral("mnuClearResult"));
    connect(clear, &QAction::triggered, this, [this] { mnuClearResultClick(m_searchPopupTree); });

    for (QTreeWidget *tree : {SearchNameTreeView, SearchSourceTreeView}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
            m_searchPopupTree = tree;
            SearchResultPop->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
}

void TMainForm::SearchNameExecute()
{
    runSearch(KeyNameEdt, SearchNameTreeView, true);
}

void TMainForm::SearchSourceExecute()
{
    runSearch(KeySourceEdt, SearchSourceTreeView, false);
}

void TMainForm::runSearch(QLineEdit *keyBox, QTreeWidget *tree, bool byName)
{
    const QString key = trimKey(keyBox->text());
    if (key.isEmpty())
        return;
    QList<TMainDataModule::SearchHit> hits;
    if (m_store) {
        const quint64 failures = m_store->readFailures();
        if (byName)
            m_store->SearchCookBookName(key, hits);
        else
            m_store->SearchCookBookSource(key, hits);
        // A search the library could not answer found nothing and is no
        // result: the store says the connection is lost.
        if (m_store->readFailures() != failures)
            return;
    }

    // A short key can find thousands of recipes: the branch is put together
    // before the tree sees it, and the tree is drawn once at the end.
    auto *keyNode = new QTreeWidgetItem(QStringList{key});
    QList<QTreeWidgetItem *> results;
    results.reserve(hits.size());
    for (const auto &hit : hits) {
        auto *node = new QTreeWidgetItem(QStringList{hit.name});
        IndexTree::setLocator(node, hit.locator);
        results.append(node);
    }
    keyNode->addChildren(results);

    tree->setUpdatesEnabled(false);
    tree->collapseAll();
    tree->addTopLevelItem(keyNode);
    keyNode->setExpanded(true);
    tree->setUpdatesEnabled(true);
}

void TMainForm::mnuClearResultClick(QTreeWidget *tree)
{
    if (tree == SearchNameTreeView || tree == SearchSourceTreeView)
        tree->clear();
}
