/*
 * A separate window that shows the manual's HTML pages from one folder in a QTextBrowser, with
 * contents, back and forward buttons. The browser does not follow links itself: each click goes to
 * followLink. followLink scrolls within the current page, or loads another page only when it lies
 * directly in the manual's folder. showPage puts up a notice instead of a page that is not a file.
 */
#include "HelpWin.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both the page the contents button opens and the file findHelpFolder uses to recognise a help
// folder.
const char ContentsPage[] = "index.htm";

} // namespace

THelpWin::THelpWin(const QString &helpFolder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_folder(helpFolder)
{
    setObjectName(QStringLiteral("HelpWin"));
    setWindowTitle(QStringLiteral("使用帮助"));
    resize(760, 600);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *st = style();
    QAction *contents = bar->addAction(st->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("目录"));
    m_back = bar->addAction(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("后退"));
    m_forward = bar->addAction(st->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("前进"));
    // Both buttons start disabled; the browser's backwardAvailable and forwardAvailable signals
    // switch them on and off afterwards.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed here, and only to pages of the manual.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    // Resources named relatively in the pages are also looked for in the manual's folder.
    m_browser->setSearchPaths({m_folder});

    connect(contents, &QAction::triggered, this, [this] { showPage(QString::fromLatin1(ContentsPage)); });
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THelpWin::followLink);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser, 1);
}

QString THelpWin::findHelpFolder(const QString &exeDir, const QString &appDir)
{
    // The program's own folder is tried before the app folder. A folder counts only when it holds
    // index.htm as a file.
    for (const QString &base : {exeDir, appDir}) {
        const QString folder = QDir(base).filePath(QStringLiteral("help"));
        if (QFileInfo(QDir(folder).filePath(QString::fromLatin1(ContentsPage))).isFile())
            return folder;
    }
    // When neither folder has the manual, the program folder's path is still returned, so showPage
    // later names it in the missing-page notice.
    return QDir(exeDir).filePath(QStringLiteral("help"));
}

void THelpWin::showPage(const QString &page, const QString &anchor)
{
    const QString path = QDir(m_folder).filePath(page);
    if (!QFileInfo(path).isFile()) {
        showMissing(path);
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url);
}

QUrl THelpWin::currentSource() const
{
    return m_browser->source();
}

void THelpWin::followLink(const QUrl &url)
{
    // A link inside the page on show.
    if (url.isRelative() && url.path().isEmpty()) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    // Resolved against the page on show, so "other.htm#x" becomes a file beside the current page.
    const QUrl target = m_browser->source().resolved(url);
    if (!target.isLocalFile())
        return;
    const QFileInfo file(target.toLocalFile());
    // Only pages that lie in the manual's own folder.
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath())) {
        return;
    }
    // Only the file name is passed, and showPage rebuilds the path from m_folder.
    showPage(file.fileName(), target.fragment());
}

void THelpWin::showMissing(const QString &path)
{
    m_browser->clear();
    // The path is HTML-escaped so that any markup characters in it show as text.
    m_browser->setHtml(QStringLiteral("<h3>找不到使用帮助</h3><p>帮助页面 %1 不存在。"
                                      "请重新安装本程序，帮助页面随程序放在它的 help 文件夹里。</p>")
                           .arg(QDir::toNativeSeparators(path).toHtmlEscaped()));
}
