#include "ShowFrame.h"

#include "savefile.h"

#include "PagePdf.h"
#include "ShowCookBook.h"
#include "gbktext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPaintEngine>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <atomic>
#include <utility>

namespace {

bool isLocalScheme(const QString &scheme)
{
    return scheme == u"file" || scheme == u"data" || scheme == u"qrc" || scheme == u"about"
           || scheme == u"blob";
}

// A page may name any local path (a picture in a recipe, say). Reading a
// FIFO, a device or a folder can block the browser's loader for good, and
// with it the program's exit; only regular files (or nothing) are read.
bool isReadableLocalPath(const QUrl &url)
{
    if (url.scheme() != u"file")
        return true;
    const QFileInfo info(url.toLocalFile());
    return !info.exists() || info.isFile();
}

// Addresses a click on a link hands to the system's browser or mail program.
bool opensOutside(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

// Chromium refuses a data: address longer than this, and setContent() sends
// the page as one.
constexpr qsizetype MaxDataUrl = 2 * 1024 * 1024;
const char PageMimeType[] = "text/html;charset=GBK";

// Loads (and prints) of local pages take well under a second; these only
// keep a view that never answers from hanging its caller.
constexpr int LoadTimeoutMs = 60000;

// Runs a local event loop until `done` is called or `timeoutMs` passes, or
// `watched` is destroyed. Returns false on timeout or destruction.
class Waiter
{
public:
    explicit Waiter(QObject *watched)
    {
        if (watched)
            QObject::connect(watched, &QObject::destroyed, &m_loop, [this] { m_gone = true; m_loop.quit(); });
    }
    void done() { m_done = true; m_loop.quit(); }
    bool wait(int timeoutMs)
    {
        if (m_done || m_gone)
            return m_done && !m_gone;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        m_loop.exec();
        return m_done && !m_gone;
    }
    QEventLoop &loop() { return m_loop; }

private:
    QEventLoop m_loop;
    bool m_done = false;
    bool m_gone = false;
};

} // namespace

void dropPendingPage(TWebFrame *view)
{
    view->m_pendingPage.clear();
}

namespace {

// Waits for the load that the caller starts in `start` to finish.
template <typename Start>
bool loadAndWait(TWebFrame *view, Start start)
{
    if (!view)
        return false;
    dropPendingPage(view);
    QPointer<TWebFrame> guard(view);
    Waiter waiter(view);
    bool ok = false;
    const QMetaObject::Connection c = QObject::connect(
        view->browser(), &QWebEngineView::loadFinished, &waiter.loop(),
        [&](bool success) { ok = success; waiter.done(); });
    start();
    const bool finished = waiter.wait(LoadTimeoutMs);
    QObject::disconnect(c);
    return guard && finished && ok;
}

// Text to GBK, with characters that GBK cannot hold written as character
// references rather than the code page's '?'.
QByteArray encodeForPage(const QString &html)
{
    QByteArray bytes = Gbk::encode(html);
    if (Gbk::decode(bytes) == html)
        return bytes;
    QString safe;
    safe.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c.isHighSurrogate() && i + 1 < html.size() && html[i + 1].isLowSurrogate()) {
            safe += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, html[i + 1]));
            ++i;
            continue;
        }
        if (c != u'?' && Gbk::encode(QStringView(&c, 1)) == "?")
            safe += QStringLiteral("&#%1;").arg(c.unicode());
        else
            safe += c;
    }
    return Gbk::encode(safe);
}

} // namespace

// Refuses every request that would leave the machine.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (isLocalScheme(info.requestUrl().scheme()) && isReadableLocalPath(info.requestUrl()))
            return;
        info.block(true);
        ++m_count;
        QMutexLocker lock(&m_mutex);
        m_urls.append(info.requestUrl().toString());
    }

    int count() const { return m_count; }
    QStringList urls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_urls;
    }

private:
    std::atomic<int> m_count{0};
    mutable QMutex m_mutex;
    QStringList m_urls;
};

namespace {

class RecipeWebPage : public QWebEnginePage
{
public:
    RecipeWebPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const QString scheme = url.scheme();
        // The page owns nothing beyond itself: a link to the web or to
        // mail goes to the system's programs, and every other navigation
        // the page starts (a local file above all, whose script could
        // read further files) is refused. The view's own loads arrive as
        // typed addresses, reloads or history steps.
        if (type == NavigationTypeLinkClicked && opensOutside(url)) {
            if (isMainFrame)
                QDesktopServices::openUrl(url);
            return false;
        }
        if (scheme == u"file" && type != NavigationTypeTyped && type != NavigationTypeReload
            && type != NavigationTypeBackForward)
            return false;
        // Pages given as text arrive as data: addresses; a link or form
        // that leads to one could carry a document of its own.
        if (scheme == u"data")
            return type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted;
        if (!isLocalScheme(scheme))
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// The profile of every page view: private, off the record (no storage
// name), made with the first view and kept until the program ends. The
// request guard is each page's own.
QWebEngineProfile *sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
    }
    return profile;
}

} // namespace

TWebFrame::TWebFrame(QWidget *parent)
    : QWidget(parent)
{
    m_guard = new PageRequestGuard;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWebEngineView *TWebFrame::browser()
{
    if (!m_browser)
        makeBrowser();
    if (!m_pendingPage.isEmpty()) {
        // Asked for before the frame was first drawn: the page waiting
        // for that is shown now, as if it had been loaded at once.
        const QString path = std::exchange(m_pendingPage, QString());
        OpenPageFile(this, path);
    }
    return m_browser;
}

void TWebFrame::makeBrowser()
{
    m_browser = new QWebEngineView(this);
    auto *page = new RecipeWebPage(sharedProfile(), m_browser);
    page->setUrlRequestInterceptor(m_guard);
    m_browser->setPage(page);
    QWebEngineSettings *s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    // A file dropped on the page would replace it with that file.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // A mailto link is an unknown scheme to the browser; clicked, it comes
    // to acceptNavigationRequest below, which opens mailto and nothing else.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);

    // The owner shows its own page menu instead of the browser's.
    m_browser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_browser, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit contextMenuWanted(m_browser->mapToGlobal(pos)); });
    connect(m_browser, &QWebEngineView::loadFinished, this, &TWebFrame::pageLoaded);
    layout()->addWidget(m_browser);
}

void TWebFrame::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_drawn)
        return;
    m_drawn = true;
    // After this round of drawing has reached the screen.
    if (!m_pendingPage.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const QString path = m_pendingPage; // the call clears it
            OpenPageFileWhenDrawn(this, path);
        });
}

void OpenPageFileWhenDrawn(TWebFrame *view, const QString &path)
{
    if (!view || path.isEmpty())
        return;
    if (!view->m_drawn) {
        view->m_pendingPage = path;
        return;
    }
    view->m_pendingPage.clear();
    view->browser()->load(QUrl::fromLocalFile(path));
}

TWebFrame::~TWebFrame()
{
    // The page must go before the interceptor it calls.
    delete m_browser;
    m_browser = nullptr;
    delete m_guard;
}

int TWebFrame::blockedRequestCount() const
{
    return m_guard->count();
}

QStringList TWebFrame::blockedRequests() const
{
    return m_guard->urls();
}

QString TWebFrame::spoolFilePath() const
{
    return m_spool ? m_spool->fileName() : QString();
}

bool LoadPageText(TWebFrame *view, const QByteArray &gbkPage)
{
    if (!view)
        return false;
    const qsizetype asDataUrl =
        qMax(gbkPage.toPercentEncoding().size(), (gbkPage.size() + 2) / 3 * 4) + 64;
    if (asDataUrl < MaxDataUrl) {
        return loadAndWait(view, [&] {
            // The base address makes the page a local file page: its
            // absolute paths reach the style sheet and picture, and the
            // charset given here is the one the page declares.
            view->browser()->page()->setContent(gbkPage, QString::fromLatin1(PageMimeType),
                                                 QUrl(QStringLiteral("file:///")));
            view->m_spool.reset();
        });
    }

    // Too long for an address: the page goes through a temporary file,
    // whose <meta> charset then applies. It stays until the next page.
    auto spool = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                  + QStringLiteral("/kitchenshelf-page-XXXXXX.htm"));
    if (!spool->open() || spool->write(gbkPage) != gbkPage.size() || !spool->flush())
        return false;
    spool->close();
    const QUrl url = QUrl::fromLocalFile(spool->fileName());
    view->m_spool = std::move(spool);
    return loadAndWait(view, [&] { view->browser()->load(url); });
}

bool OpenPageFile(TWebFrame *view, const QString &path)
{
    return loadAndWait(view, [&] { view->browser()->load(QUrl::fromLocalFile(path)); });
}

bool SavePageSource(TWebFrame *view, const QString &fileName, QString *error)
{
    if (!view) {
        if (error)
            *error = QStringLiteral("没有可保存的页面。");
        return false;
    }
    auto html = std::make_shared<QString>();
    auto answered = std::make_shared<bool>(false);
    auto waiter = std::make_shared<Waiter>(view);
    std::weak_ptr<Waiter> weak = waiter;
    view->browser()->page()->toHtml([html, answered, weak](const QString &text) {
        *html = text;
        *answered = true;
        if (auto w = weak.lock())
            w->done();
    });
    waiter->wait(LoadTimeoutMs);
    if (!*answered) {
        if (error)
            *error = QStringLiteral("无法读取页面内容。");
        return false;
    }
    return SaveWholeFile(fileName, encodeForPage(*html), error);
}

bool PrintPageTo(TWebFrame *view, QPrinter *printer, QString *error)
{
    return PrintPageAt(view, printer, PrintDpi, error);
}

bool PrintPageAt(TWebFrame *view, QPrinter *printer, int mostDpi, QString *error)
{
    if (!view || !printer) {
        if (error)
            *error = QStringLiteral("没有可打印的页面。");
        return false;
    }
    // The browser lays the page out on the printer's paper as a PDF
    // document; its pages are then drawn one at a time. Letting the
    // browser paint the printer itself would draw every page at the
    // printer's full resolution at once.
    QByteArray pdf;
    return PageToPdf(view, printer->pageLayout(), &pdf, error) && PrintPdfPages(pdf, printer, mostDpi, error);
}

bool PrintPage(TWebFrame *view, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到默认打印机。");
        return false;
    }
    return PrintPageTo(view, &printer, error);
}

void PreviewPage(TWebFrame *view)
{
    if (!view)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, view);
    // The preview wants the pages drawn before the signal returns; the
    // browser makes its PDF asynchronously, so this waits for it. The
    // preview keeps every page's picture, so it gets them at screen
    // sharpness; printing from it draws at the printer's.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [view](QPrinter *target) {
        const bool onScreen = target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
        PrintPageAt(view, target, onScreen ? PreviewDpi : PrintDpi);
    });
    dialog.exec();
}

QVariant RunScript(TWebFrame *view, const QString &script, int timeoutMs)
{
    if (!view)
        return {};
    auto result = std::make_shared<QVariant>();
    auto waiter = std::make_shared<Waiter>(view);
    std::weak_ptr<Waiter> weak = waiter;
    auto answered = std::make_shared<bool>(false);
    view->browser()->page()->runJavaScript(script, [result, answered, weak](const QVariant &v) {
        *result = v;
        *answered = true;
        if (auto w = weak.lock())
            w->done();
    });
    waiter->wait(timeoutMs);
    return *answered ? *result : QVariant();
}

void ShowRecipePage(TWebFrame *view, const CookbookRow &row, bool withDetails,
                    const QString &cssPath, const QString &appDir, double servings)
{
    if (!view)
        return;
    LoadPageText(view, Gbk::encode(BuildRecipePage(row, withDetails, cssPath, appDir, servings)));
}
