#pragma once

#include "CookbookRow.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class QPrinter;
class QTemporaryFile;
class QWebEngineProfile;
class QWebEngineView;
class PageRequestGuard;

// The page view: one embedded browser that fills the frame. The main window
// and the settings window's preview each have one.
//
// A page shows recipe texts from downloaded packages and may read local
// files (its style sheet and picture are absolute file paths), so the view
// loads nothing from the network: every request whose scheme is not file,
// data, qrc, about or blob is blocked, and the frame's private, off-the-
// record profile keeps nothing on disk. Script stays on: the page's heading
// toggles the detail block with it. Local paths are read only when they
// are regular files. A click on an http(s) or mailto link opens it in the
// system's browser or mail program; the page itself never navigates to
// another document, a local file least of all.
class TWebFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TWebFrame(QWidget *parent = nullptr);
    ~TWebFrame() override;

    QWebEngineView *WebBrowser = nullptr;

    // Requests the view refused since it was created, and their addresses.
    int blockedRequestCount() const;
    QStringList blockedRequests() const;

    // Where an over-sized page was written to be loaded from (empty while
    // the current page came from memory).
    QString spoolFilePath() const;

Q_SIGNALS:
    // A page finished loading (`ok` false when it failed).
    void pageLoaded(bool ok);

    // The right button was pressed on the page; `globalPos` is where the
    // owner pops up its own menu. The browser's own menu never opens.
    void contextMenuWanted(const QPoint &globalPos);

private:
    friend bool LoadPageText(TWebFrame *view, const QByteArray &gbkPage);

    QWebEngineProfile *m_profile = nullptr;
    PageRequestGuard *m_guard = nullptr;
    std::unique_ptr<QTemporaryFile> m_spool;
};

// Shows the page bytes (GBK, as built for a recipe) and returns when the
// view has finished loading them; the event loop runs meanwhile, so other
// handlers, another load included, may run before it returns. Style sheet
// and picture are reached by their absolute paths. False when the view is
// gone or the page failed to load.
bool LoadPageText(TWebFrame *view, const QByteArray &gbkPage);

// Shows a local HTML file (the start page) and waits for it like
// LoadPageText.
bool OpenPageFile(TWebFrame *view, const QString &path);

// Writes the document as the view holds it now (script changes included)
// to `fileName`. The page declares gb2312, so the file is GBK; characters
// without a GBK form are written as character references.
bool SavePageSource(TWebFrame *view, const QString &fileName, QString *error = nullptr);

// Prints the page at once on the default printer, no dialog. False with a
// reason when there is no printer or printing failed.
bool PrintPage(TWebFrame *view, QString *error = nullptr);

// Prints the page on `printer` as set up by the caller (a PDF file, say).
bool PrintPageTo(TWebFrame *view, QPrinter *printer, QString *error = nullptr);

// Shows a print preview of the page for the default printer.
void PreviewPage(TWebFrame *view);

// Runs `script` in the page and returns its result; an invalid QVariant
// when the view is gone or no answer came within `timeoutMs`.
QVariant RunScript(TWebFrame *view, const QString &script, int timeoutMs = 10000);

// Builds the page of `row` (ShowCookBook) and shows it in `view`.
void ShowRecipePage(TWebFrame *view, const CookbookRow &row, bool withDetails,
                    const QString &cssPath, const QString &appDir, double servings = 1);
