/*
 * Builds a temporary library, lets a test fill it, then creates the main window and its data
 * module and runs DataModuleCreate, whose callback loads the index tree, the theme list, the theme
 * menus and the style menu. The window's confirm and showError hooks record into questions and
 * errors instead of showing dialogs, and answer decides what confirm returns. The static and
 * member helpers read trees, menus and stored theme rows back as plain strings for comparison.
 */
#pragma once

// The main window on a temporary library, started as the program starts
// it: the data module fills the index, the theme list and the theme menus.

#include "DataAccess.h"
#include "IndexTree.h"
#include "MainWin.h"
#include "libraryfixture.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

struct ViewerWindow
{
    // Declared first, so the library is built before the window and store and destroyed after
    // both.
    TempLibrary lib;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainDataModule> store;
    QStringList errors;
    QStringList questions;
    // Returned by every confirm call; tests set it before a command that asks.
    bool answer = true;

    // `fill` puts recipes and themes into the library before the start.
    template<typename Fill>
    explicit ViewerWindow(Fill fill, Engine engine = Engine::Local)
        : lib(engine)
    {
        lib.open();
        // fill runs after the library is open and before the window exists.
        fill(lib);
        form = std::make_unique<TMainForm>(lib.appDir());
        store = lib.newStore();
        // Captures this, so a ViewerWindow must stay where it was built.
        form->confirm = [this](const QString &q) {
            questions << q;
            return answer;
        };
        form->showError = [this](const QString &e) { errors << e; };
        form->setStore(store.get());
        EXPECT_TRUE(store->DataModuleCreate([this] {
            form->LoadIndexTree();
            form->LoadThemeList();
            form->GeneThemeMenu();
            form->LoadStyleMenu();
        }));
    }
    ViewerWindow()
        : ViewerWindow([](TempLibrary &) {})
    {
    }
    ~ViewerWindow()
    {
        // The window goes first, as in the program: the store outlives it.
        form.reset();
        store.reset();
    }

    // Top-level items only; children are not listed.
    static QStringList texts(const QTreeWidget *tree)
    {
        QStringList t;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            t << tree->topLevelItem(i)->text(0);
        return t;
    }
    static QStringList captions(const QMenu *menu)
    {
        QStringList t;
        for (const QAction *a : menu->actions())
            t << a->text();
        return t;
    }
    QMenu *searchThemeMenu() const
    {
        return form->SearchResultPop->findChild<QMenu *>(QStringLiteral("mnuAddToThemeSearch"));
    }

    QTreeWidgetItem *theme(const QString &title) const
    {
        const auto found = form->ThemeListTree->findItems(title, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    QTreeWidgetItem *indexNode(const QString &text) const
    {
        // Creates the leaves of every key first, so recipes under unopened keys can be found.
        IndexTree::FillAllKeys(form->BrwTreeView);
        const auto found = form->BrwTreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The list of the first theme row with that title; "<no such theme>" tells a missing theme
    // from one with an empty list.
    QString storedList(const QString &title) const
    {
        for (const ThemeRow &row : store->themes()) {
            if (row.name == title)
                return row.themelist;
        }
        return QStringLiteral("<no such theme>");
    }
    // Triggers the first action with that caption; if none matches, the test fails without
    // stopping.
    void chooseThemeItem(QMenu *menu, const QString &caption)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == caption) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
};
