#pragma once

// Message boxes of the viewer. Their texts often quote a recipe, a package,
// a theme or a file name, so they are always shown as plain text: markup
// in such a name is shown as typed, never rendered.

#include <QMessageBox>
#include <QString>

class QWidget;

// A box with one OK button ("确定").
void ShowPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text);

// A confirmation box with the buttons Yes and No ("是", "否"); true for Yes.
bool AskPlainYesNo(QWidget *parent, const QString &question);

// The sentence for a library that cannot be opened: which file, the
// engine's reason (`detail`) and what to do.
QString StoreOpenFailedText(const QString &databasePath, const QString &detail);

// The sentences for a shared library on a server: one that cannot be
// reached at start, with the question whether to open the local library
// instead; one that failed while in use.
QString ServerUnreachableQuestion(const QString &server, const QString &detail);
QString ServerLibraryFailedText(const QString &server, const QString &detail);
