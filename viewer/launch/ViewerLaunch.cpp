#include "ViewerLaunch.h"

#include "DroppedPackages.h"
#include "MainWin.h"
#include "PackageErrorText.h"
#include "PackageManegeForm.h"
#include "ServerLibrary.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <utility>

ViewerLaunch::ViewerLaunch() = default;

ViewerLaunch::~ViewerLaunch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

CommandLine::Program ViewerLaunch::program()
{
    return {QStringLiteral("kitchenshelf"), QStringLiteral("Vuvu美食菜谱"), QStringLiteral(KS_VERSION),
            QStringLiteral("阅读和查找家常菜谱，导入菜谱包。给出菜谱包文件时，在菜谱包管理中打开它。"), true};
}

QByteArray ViewerLaunch::browserSwitches(const std::optional<QByteArray> &given, bool asRoot)
{
    QByteArray switches = given.value_or(QByteArray());
    // Chromium will not start its sandbox as root; only then run without
    // it, and then without the zygote processes that exist to start
    // sandboxed renderers.
    if (!given && asRoot)
        switches = "--no-sandbox --disable-gpu --no-zygote";
    const auto unlessGiven = [&switches](const char *name, const char *wanted) {
        if (!switches.contains(name))
            switches += QByteArray(" ") + wanted;
    };
    // Every page view shares one profile; one renderer process serves them
    // all, however many windows show pages.
    unlessGiven("--renderer-process-limit", "--renderer-process-limit=1");
    // Recipe pages run little script: V8 without its optimising compilers
    // holds a few MB less and costs nothing a cook would notice. (The
    // compositor must keep its own thread: without it a page loaded after
    // the first one is never drawn.)
    unlessGiven("--js-flags", "--js-flags=--lite-mode");
    return switches.trimmed();
}

std::optional<int> ViewerLaunch::readCommandLine(int &argc, char **argv)
{
    const int exitCode = CommandLine::readOrRefuse(argc, argv, program(), &m_request);
    if (exitCode < 0)
        return std::nullopt;
    return exitCode;
}

std::optional<int> ViewerLaunch::handedOver(const QString &libraryDir, const QString &server)
{
    m_instance = makeInstance(libraryDir, server);
    // The test run of an installed copy must start whatever else runs.
    if (m_request.quitAfterStart)
        return std::nullopt;
    QString refusal;
    if (m_instance->handOver(m_request.file, 3000, &refusal)) {
        if (refusal.isEmpty())
            return 0;
        const QByteArray bytes = (refusal + u'\n').toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        return 1;
    }
    // Requests may come while the windows are still being made.
    m_instance->listen();
    // The socket goes while the event loop still exists to close it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_instance.reset(); });
    return std::nullopt;
}

std::unique_ptr<SingleInstance> ViewerLaunch::makeInstance(const QString &libraryDir, const QString &server)
{
    auto instance = std::make_unique<SingleInstance>(QStringLiteral("kitchenshelf"), libraryDir,
                                                     ServerLibrary::identity(server));
    // The later start hears what the window will say of its file.
    instance->checkFile = [](const QString &file) { return packageFileProblem(file); };
    connect(instance.get(), &SingleInstance::requested, this, &ViewerLaunch::takeRequest);
    return instance;
}

void ViewerLaunch::libraryChanged(const QString &libraryDir, const QString &server)
{
    if (m_request.quitAfterStart)
        return;
    std::unique_ptr<SingleInstance> next = makeInstance(libraryDir, server);
    if (m_instance && next->name() == m_instance->name())
        return;
    // Another viewer may run on that library already: both go on, and a
    // later start on it goes to that one; one on the old library starts
    // anew.
    if (next->isTaken()) {
        m_instance.reset();
        return;
    }
    next->listen();
    m_instance = std::move(next);
}

void ViewerLaunch::takeRequest(const QString &file)
{
    if (!m_form) {
        m_pending << file;
        return;
    }
    bringToFront();
    if (!file.isEmpty())
        openLater(file);
}

void ViewerLaunch::attach(TMainForm *form, TPackageManegeWin *manager)
{
    attach(form, [manager] { return manager; });
    this->manager();
}

void ViewerLaunch::attach(TMainForm *form, std::function<TPackageManegeWin *()> manager)
{
    m_form = form;
    m_makeManager = std::move(manager);
    // Qt offers a drag only to widgets that take drops: the windows
    // themselves take it where nothing inside does.
    if (m_form)
        m_form->setAcceptDrops(true);
    qApp->installEventFilter(this);
    if (m_request.quitAfterStart) {
        QTimer::singleShot(0, this, &ViewerLaunch::reportAndQuit);
        return;
    }
    if (!m_request.file.isEmpty())
        openLater(m_request.file);
    for (const QString &file : std::exchange(m_pending, {}))
        takeRequest(file);
}

TPackageManegeWin *ViewerLaunch::manager()
{
    if (!m_manager && m_makeManager) {
        m_manager = m_makeManager();
        if (m_manager)
            m_manager->setAcceptDrops(true);
    }
    return m_manager;
}

void ViewerLaunch::bringToFront()
{
    if (!m_form)
        return;
    if (m_form->isMinimized())
        m_form->showNormal();
    m_form->raise();
    m_form->activateWindow();
}

void ViewerLaunch::openLater(const QString &file)
{
    // Never inside the handler that brought the file: the manager may be
    // shown modally, and a drop must be finished first.
    QTimer::singleShot(0, this, [this, file] {
        if (TPackageManegeWin *window = manager())
            window->openPackageFile(file);
    });
}

bool ViewerLaunch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget->window() != m_form && widget->window() != m_manager))
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = droppedPackages(drop->mimeData());
    if (files.isEmpty())
        return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        openLater(files.first());
    return true;
}

void ViewerLaunch::reportAndQuit()
{
    // What a test of an installed copy checks: which library was opened
    // and that its index was filled, and what became of a file argument.
    QString report = QStringLiteral("library: %1\nindex groups: %2\nlocale: %3\n")
                         .arg(m_form->AppDir)
                         .arg(m_form->BrwTreeView ? m_form->BrwTreeView->topLevelItemCount() : 0)
                         .arg(QLocale::system().name());
    if (!m_request.file.isEmpty() && manager()) {
        m_manager->showError = [&report](const QString &text) { report += QStringLiteral("error: %1\n").arg(text); };
        m_manager->selectPackageFile(m_request.file);
        const QListWidgetItem *current = m_manager->FileListBox->currentItem();
        report += QStringLiteral("package: %1\n%2\n")
                      .arg(current ? current->text() : QString(), m_manager->LabelStatues->text());
    }
    const QByteArray bytes = report.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    QCoreApplication::quit();
}
