/*
 * Lays out a settings dialog around its page tree and page stack, and returns its three buttons.
 * Cancel is wired to reject here; OK is only returned, so each dialog connects its own check.
 */
#include "SettingsFrame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

SettingsButtons BuildSettingsFrame(QDialog *dialog, QTreeWidget *pageTree, QStackedWidget *pages)
{
    auto *buttons = new QDialogButtonBox;
    buttons->setObjectName(QStringLiteral("RzDialogButtons1"));
    SettingsButtons result;
    result.ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    result.cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    result.help = buttons->addButton(QStringLiteral("帮助"), QDialogButtonBox::HelpRole);
    result.help->setEnabled(false);
    QObject::connect(result.cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(pageTree);
    top->addWidget(pages, 1);
    auto *outer = new QVBoxLayout(dialog);
    outer->addLayout(top, 1);
    outer->addWidget(buttons);

    // Tree entries match pages by their top-level position; an entry with no page leaves the
    // current page shown.
    QObject::connect(pageTree, &QTreeWidget::currentItemChanged, pages, [pageTree, pages](QTreeWidgetItem *item) {
        const int index = item ? pageTree->indexOfTopLevelItem(item) : -1;
        if (index >= 0 && index < pages->count())
            pages->setCurrentIndex(index);
    });
    // Choosing the first entry after connecting shows the first page when the window opens.
    pageTree->setCurrentItem(pageTree->topLevelItem(0));
    return result;
}
