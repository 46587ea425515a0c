#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QTextBrowser;
class QUrl;

// The help manual: our own HTML pages in the program's help/ folder, shown
// in a small window of the program itself, so that help needs neither a
// network nor another program.
class THelpWin : public QWidget
{
    Q_OBJECT

public:
    explicit THelpWin(const QString &helpFolder, QWidget *parent = nullptr);

    // Shows `page` of the manual (a file name such as "packages.htm"),
    // scrolled to `anchor` when one is given.
    void showPage(const QString &page, const QString &anchor = {});

    QString helpFolder() const { return m_folder; }
    // The page on show, empty when none could be found.
    QUrl currentSource() const;
    QTextBrowser *browser() const { return m_browser; }

    // The help folder of the program: beside the executables, where the
    // build and an installed copy put it, else in the program folder.
    static QString findHelpFolder(const QString &exeDir, const QString &appDir);

private:
    void followLink(const QUrl &url);
    void showMissing(const QString &path);

    QString m_folder;
    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
};
