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
class QWebEngineView;
class PageRequestGuard;

// The page view: one embedded browser that fills the frame. The main window
// and the settings window's preview each have one. The browser is made when
// first asked for, so a window with a frame opens without waiting for it,
// and every frame's page belongs to one shared profile: the browser then
// runs a single renderer process for all of them (with the process limit
// the program sets at start).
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

    // The embedded browser, made on the first call.
    QWebEngineView *browser();
    bool hasBrowser() const { return m_browser != nullptr; }

    // Requests the view refused since it was created, and their addresses.
    int blockedRequestCount() const;
    QStringList blockedRequests() const;

    // Where an over-sized page was written to be loaded from (empty while
    // the current page came from memory).
    QString spoolFilePath() const;

protected:
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    // A page finished loading (`ok` false when it failed).
    void pageLoaded(bool ok);

    // The right button was pressed on the page; `globalPos` is where the
    // owner pops up its own menu. The browser's own menu never opens.
    void contextMenuWanted(const QPoint &globalPos);

private:
    friend bool LoadPageText(TWebFrame *view, const QByteArray &gbkPage);
    friend void OpenPageFileWhenDrawn(TWebFrame *view, const QString &path);
    friend void dropPendingPage(TWebFrame *view);

    void makeBrowser();

    QWebEngineView *m_browser = nullptr;
    PageRequestGuard *m_guard = nullptr;
    std::unique_ptr<QTemporaryFile> m_spool;
    bool m_drawn = false;
    QString m_pendingPage; // to load once the frame has been drawn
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

// Starts loading a local HTML file once the frame has first been drawn and
// returns at once: a window that opens with the frame is on screen before
// the browser has started. A page shown meanwhile replaces it.
void OpenPageFileWhenDrawn(TWebFrame *view, const QString &path);

// Writes the document as the view holds it now (script changes included)
// to `fileName`. The page declares gb2312, so the file is GBK; characters
// without a GBK form are written as character references.
bool SavePageSource(TWebFrame *view, const QString &fileName, QString *error = nullptr);

// Prints the page at once on the default printer, no dialog. False with a
// reason when there is no printer or printing failed.
bool PrintPage(TWebFrame *view, QString *error = nullptr);

// Prints the page on `printer` as set up by the caller (a PDF file, say),
// each page drawn at the printer's resolution up to PrintDpi.
bool PrintPageTo(TWebFrame *view, QPrinter *printer, QString *error = nullptr);
// The same with another limit: the preview draws at PreviewDpi.
bool PrintPageAt(TWebFrame *view, QPrinter *printer, int mostDpi, QString *error = nullptr);
// Sharp for text on paper; a page then takes about 35 MB while drawn.
constexpr int PrintDpi = 300;
// As sharp as the preview shows a page at its full size on screen.
constexpr int PreviewDpi = 120;

// Shows a print preview of the page for the default printer.
void PreviewPage(TWebFrame *view);

// Runs `script` in the page and returns its result; an invalid QVariant
// when the view is gone or no answer came within `timeoutMs`.
QVariant RunScript(TWebFrame *view, const QString &script, int timeoutMs = 10000);

// Builds the page of `row` (ShowCookBook) and shows it in `view`.
void ShowRecipePage(TWebFrame *view, const CookbookRow &row, bool withDetails,
                    const QString &cssPath, const QString &appDir, double servings = 1);
