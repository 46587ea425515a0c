#pragma once

// What the help manual says, for the tests that hold a window's commands
// against it: every command a user can pick from a menu is explained there
// under the caption the menu shows.

#include "testfiles.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QToolBar>
#include <QWidget>

// The shipped manual's folder in the build's program folder.
inline QString helpManualFolder()
{
    return QStringLiteral(KS_PROGRAM_DIR "/help");
}

// The text of every page of the manual (or of the one page given), tags
// and entities read as a browser shows them.
inline QString helpManualText(const QString &folder = helpManualFolder(), const QString &onlyPage = {})
{
    QString text;
    const QDir dir(folder);
    const QStringList pages = onlyPage.isEmpty() ? dir.entryList({QStringLiteral("*.htm")}) : QStringList{onlyPage};
    for (const QString &page : pages) {
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(readFile(dir.filePath(page))));
        text += doc.toPlainText() + QLatin1Char('\n');
    }
    return text;
}

// A caption as the manual writes it: no padding, no mnemonic marker (a
// Chinese caption carries its key in brackets: "文件(&F)"), no trailing
// ellipsis (the manual may write "…" or "..." or neither).
inline QString helpCaption(QString caption)
{
    static const QRegularExpression bracketedKey(QStringLiteral("\\(&[^)]\\)"));
    caption.remove(bracketedKey);
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    for (const QString &dots : {QStringLiteral("…"), QStringLiteral("...")}) {
        if (caption.endsWith(dots))
            caption.chop(dots.size());
    }
    return caption.trimmed();
}

// The captions of every command and sub-menu in the menus `window` owns
// (menu bar and pop-ups alike), except the entries of the menus named in
// `filledFromData`, whose items are the user's themes, styles and the like.
inline QStringList menuCaptions(const QWidget *window, const QSet<QString> &filledFromData = {})
{
    QStringList captions;
    for (const QMenu *menu : window->findChildren<QMenu *>()) {
        if (!menu->title().isEmpty())
            captions << helpCaption(menu->title());
        if (filledFromData.contains(menu->objectName()))
            continue;
        for (const QAction *a : menu->actions()) {
            if (!a->isSeparator() && !a->menu() && !a->text().isEmpty())
                captions << helpCaption(a->text());
        }
    }
    captions.removeDuplicates();
    return captions;
}

// The captions of the buttons on `window`'s tool bars.
inline QStringList toolBarCaptions(const QWidget *window)
{
    QStringList captions;
    for (const QToolBar *bar : window->findChildren<QToolBar *>()) {
        for (const QAction *a : bar->actions()) {
            if (!a->isSeparator() && !a->text().isEmpty())
                captions << helpCaption(a->text());
        }
    }
    captions.removeDuplicates();
    return captions;
}

// The captions of `captions` that `manual` never mentions.
inline QStringList captionsMissingFrom(const QString &manual, const QStringList &captions)
{
    QStringList missing;
    for (const QString &c : captions) {
        if (!manual.contains(c))
            missing << c;
    }
    return missing;
}
