#pragma once

class QDialog;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// The frame both settings windows of the editor share: the page tree on
// the left, its pages beside it, and "确定", "取消" and a disabled "帮助"
// below. Choosing a tree entry shows its page; "取消" rejects the dialog.
struct SettingsButtons
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *help = nullptr;
};

SettingsButtons BuildSettingsFrame(QDialog *dialog, QTreeWidget *pageTree, QStackedWidget *pages);
