// The commands that take the recipe on the page out of the program (save,
// copy, print, PDF), change how it looks (style, picture), and hand over to
// other programs or the help manual.
#include "MainWin.h"

#include "DataAccess.h"
#include "HelpWin.h"
#include "OutputLinks.h"
#include "PagePdf.h"
#include "PictureChoice.h"
#include "ScreenPlacement.h"
#include "ProgramDir.h"
#include "ShowCookBook.h"
#include "ShowFrame.h"
#include "savefile.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// A recipe name as a proposed file name: a path separator in it would
// send the file into another folder.
QString fileNameFor(const QString &recipeName, const QString &extension)
{
    QString name = recipeName.trimmed();
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    if (name.isEmpty())
        name = QStringLiteral("菜谱");
    return name + extension;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The link settings, read again only when the settings file changed: the
// commands' state is checked whenever the program goes idle.
OutputLinks currentOutputLinks(const QString &iniPath)
{
    struct Cache
    {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        OutputLinks links;
    };
    static Cache cache;
    const QFileInfo info(iniPath);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (cache.path != iniPath || cache.modified != modified || cache.size != size)
        cache = {iniPath, modified, size, ReadOutputLinks(iniPath)};
    return cache.links;
}

} // namespace

void TMainForm::buildOutputCommands()
{
    LoadStyleMenuAction = makeAction(QStringLiteral("LoadStyleMenu"), QStringLiteral("载入风格菜单"));
    connect(LoadStyleMenuAction, &QAction::triggered, this, &TMainForm::LoadStyleMenu);
    mnuStyle = webpop->findChild<QMenu *>(QStringLiteral("mnuStyle"));
    mnuStyle->setEnabled(true);

    ProgramFilesDir = QCoreApplication::applicationDirPath();
    runFileDialog = [](QFileDialog *dialog) {
        if (dialog->exec() != QDialog::Accepted)
            return QString();
        return dialog->selectedFiles().value(0);
    };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    startProgram = [](const QString &program) {
        return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
    };

    // What the commands allow is checked whenever the program has handled
    // its events and is about to wait: the state they follow (a recipe
    // shown, the editor's file) changes in many places, some outside it.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        m_idleUpdates = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &TMainForm::OutputCommandsUpdate);
    OutputCommandsUpdate();
}

QFileDialog *TMainForm::openPictureDialog()
{
    if (!OpenPictureDialog) {
        OpenPictureDialog = new QFileDialog(this);
        OpenPictureDialog->setObjectName(QStringLiteral("OpenPictureDialog"));
        OpenPictureDialog->setAcceptMode(QFileDialog::AcceptOpen);
        OpenPictureDialog->setFileMode(QFileDialog::ExistingFile);
        OpenPictureDialog->setNameFilter(QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.gif *.png)"));
    }
    return OpenPictureDialog;
}

void TMainForm::OutputCommandsUpdate()
{
    const bool shown = !History.isEmpty();
    for (QAction *action : {SaveAsHtml, SaveAsText, SaveAsPdf, CopyToCip, PrintCookBook,
                            PrintCookBookPreview, SelPicture, PrintTool, StartCooking}) {
        if (action && action->isEnabled() != shown)
            action->setEnabled(shown);
    }
    // The servings belong to a shown page.
    if (ServingsButton && ServingsButton->isEnabled() != shown)
        ServingsButton->setEnabled(shown);
    const bool binder = QFileInfo(binderProgramPath()).isFile();
    if (RunBinderDesk->isEnabled() != binder)
        RunBinderDesk->setEnabled(binder);

    // A link command without its address would do nothing: it is shown
    // disabled, with every button that stands for it.
    const OutputLinks links = currentOutputLinks(ProgramDir::cookbookIni(AppDir));
    const bool web = WebLinkUrl(links.webSite).isValid();
    if (VisitVuvu && VisitVuvu->isEnabled() != web)
        VisitVuvu->setEnabled(web);
    const bool mail = MailLinkUrl(links.mail).isValid();
    if (MailToVuvu && MailToVuvu->isEnabled() != mail)
        MailToVuvu->setEnabled(mail);

    LibraryCommandsUpdate();
}

QString TMainForm::binderProgramPath() const
{
    return QDir(ProgramFilesDir).filePath(QStringLiteral("recipebinder"));
}

QString TMainForm::outputFolder() const
{
    return QDir(AppDir).filePath(QStringLiteral("output"));
}

const CookbookRow *TMainForm::shownRecipe() const
{
    if (History.isEmpty() || !m_store || m_store->currentLocator() == NoLocator)
        return nullptr;
    return &m_store->currentRecipe();
}

QString TMainForm::askOutputFile(const QString &proposedName)
{
    // Made when first needed, so that every output starts there; a dialog
    // cannot start in a folder that does not exist.
    QDir().mkpath(outputFolder());
    outPutSaveDialog()->setDirectory(outputFolder());
    outPutSaveDialog()->selectFile(proposedName);
    return runFileDialog(outPutSaveDialog());
}

void TMainForm::SaveAsHtmlExecute()
{
    const CookbookRow *recipe = shownRecipe();
    if (!recipe)
        return;
    // The filter stays as the dialog has it, even "*.txt" after a text save.
    const QString file = askOutputFile(fileNameFor(recipe->name, QStringLiteral(".html")));
    if (file.isEmpty())
        return;
    QString error;
    // Built from the recipe, not taken from the view: the saved page keeps
    // its style and picture wherever it is moved.
    if (!SaveStandalonePage(file, *recipe, ShowDetails, CurrentCssFile, AppDir, &error, Servings))
        showError(QStringLiteral("无法把菜谱保存为网页文件“%1”：%2。请换一个文件夹或文件名再试。")
                      .arg(nativePath(file), error));
}

void TMainForm::SaveAsTextExecute()
{
    const CookbookRow *recipe = shownRecipe();
    if (!recipe)
        return;
    // From now on the dialog offers text files only, for every command
    // that uses it.
    outPutSaveDialog()->setNameFilters({QStringLiteral("文本文件 (*.txt)")});
    const QString file = askOutputFile(fileNameFor(recipe->name, QStringLiteral(".txt")));
    if (file.isEmpty())
        return;
    QString error;
    if (!SaveRecipeAsText(file, *recipe, ShowDetails, &error, Servings))
        showError(QStringLiteral("无法把菜谱保存为文本文件“%1”：%2。请换一个文件夹或文件名再试。")
                      .arg(nativePath(file), error));
}

void TMainForm::SaveAsPdfExecute()
{
    const CookbookRow *recipe = shownRecipe();
    if (!recipe)
        return;
    // The shared dialog offers PDF files for this save only.
    const QStringList filters = outPutSaveDialog()->nameFilters();
    const QString selectedFilter = outPutSaveDialog()->selectedNameFilter();
    outPutSaveDialog()->setNameFilters({QStringLiteral("PDF文件 (*.pdf)")});
    const QString file = askOutputFile(fileNameFor(recipe->name, QStringLiteral(".pdf")));
    outPutSaveDialog()->setNameFilters(filters);
    outPutSaveDialog()->selectNameFilter(selectedFilter);
    if (file.isEmpty())
        return;
    QByteArray pdf;
    QString error;
    if (!PageToPdf(WebFrame, &pdf, &error) || !SaveWholeFile(file, pdf, &error))
        showError(QStringLiteral("无法把菜谱保存为PDF文件“%1”：%2。请换一个文件夹或文件名再试。")
                      .arg(nativePath(file), error));
}

void TMainForm::CopyToCipExecute()
{
    if (const CookbookRow *recipe = shownRecipe())
        CopyRecipeText(*recipe, ShowDetails, Servings);
}

void TMainForm::PrintCookBookExecute()
{
    if (!shownRecipe())
        return;
    QString error;
    if (!PrintPage(WebFrame, &error))
        showError(QStringLiteral("无法打印菜谱：%1请先在系统里安装并选好默认打印机；"
                                 "也可以用“保存为PDF”把菜谱存成文件，再到别处打印。")
                      .arg(error));
}

void TMainForm::PrintCookBookPreviewExecute()
{
    if (shownRecipe())
        PreviewPage(WebFrame);
}

void TMainForm::SelPictureExecute()
{
    const CookbookRow *recipe = shownRecipe();
    if (!recipe)
        return;
    const QString file = runFileDialog(openPictureDialog());
    if (file.isEmpty())
        return;
    const QString recipeName = recipe->name;
    const QString pictures = PictureChoice::pictureFolder(AppDir);
    QString value = PictureChoice::valueInFolder(file, pictures);
    QString unreadable;
    if (!PictureChoice::isShowablePicture(value.isEmpty() ? file : pictures + value.mid(1), &unreadable)) {
        showError(QStringLiteral("“%1”不是能显示的图片（%2），没有设为菜谱图片。请选择 JPG、PNG、GIF 或 BMP 图片。")
                      .arg(nativePath(file), unreadable));
        return;
    }
    if (value.isEmpty()) {
        if (!confirm(QStringLiteral("图片文件不在菜谱图片目录下，是否要复制到菜谱图片目录下？"))) {
            value = QFileInfo(file).absoluteFilePath();
        } else {
            // A picture of the same name stays; the copy's own name is
            // the one stored.
            const QString copied = PictureChoice::copyKeepingBoth(file, pictures);
            if (copied.isEmpty()) {
                showError(QStringLiteral("文件拷贝失败！"));
                return;
            }
            value = u'\\' + copied;
        }
    }
    QString error;
    if (!PictureChoice::storePicture(AppDir, recipeName, value, &error)) {
        showError(QStringLiteral("无法写入图片设置文件“%1”：%2。")
                      .arg(nativePath(QDir(AppDir).filePath(QStringLiteral("picture.ini"))), error));
        return;
    }
    ShowCookBook();
}

void TMainForm::LoadStyleMenu()
{
    mnuStyle->clear();
    if (!m_store || !m_store->isOpen(TMainDataModule::StyleTable))
        return;
    for (const StyleRow &row : m_store->styles()) {
        // A title is shown as written: '&' would otherwise mark a shortcut.
        QString caption = row.title;
        caption.replace(u'&', QStringLiteral("&&"));
        QAction *item = mnuStyle->addAction(caption);
        const QString title = row.title;
        connect(item, &QAction::triggered, this, [this, title] { mnuStyleClick(title); });
    }
}

void TMainForm::mnuStyleClick(const QString &title)
{
    if (!m_store)
        return;
    const QList<StyleRow> rows = m_store->styles();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&title](const StyleRow &r) { return r.title == title; });
    if (row == rows.end())
        return;
    const QString path = ResolveStylePath(AppDir, QStringLiteral("style/") + row->cssfile);
    if (QFileInfo(path).isFile())
        CurrentCssFile = path;
    RefreshShow();
}

void TMainForm::RunBinderDeskExecute()
{
    const QString program = binderProgramPath();
    if (QFileInfo(program).isFile())
        startProgram(program);
}

void TMainForm::ShowHelpExecute(const QString &page, const QString &anchor)
{
    if (!HelpWin) {
        HelpWin = new THelpWin(THelpWin::findHelpFolder(ProgramDir::shippedDataDir(ProgramFilesDir), AppDir), this);
        ScreenPlacement::centreOn(HelpWin, this);
    } else if (!HelpWin->isVisible()) {
        ScreenPlacement::keepOnScreen(HelpWin, this);
    }
    HelpWin->showPage(page.isEmpty() ? QStringLiteral("index.htm") : page, anchor);
    HelpWin->show();
    HelpWin->raise();
    HelpWin->activateWindow();
}

void TMainForm::VisitVuvuExecute()
{
    const QUrl url = WebLinkUrl(ReadOutputLinks(ProgramDir::cookbookIni(AppDir)).webSite);
    if (url.isValid())
        openUrl(url);
}

void TMainForm::DownLoadPackagesExecute()
{
    const QString setting = ReadOutputLinks(ProgramDir::cookbookIni(AppDir)).packages;
    if (setting.isEmpty()) {
        ShowHelpExecute(QStringLiteral("packages.htm"), QStringLiteral("download"));
        return;
    }
    const QUrl url = WebLinkUrl(setting);
    if (url.isValid())
        openUrl(url);
}

void TMainForm::MailToVuvuExecute()
{
    const QUrl url = MailLinkUrl(ReadOutputLinks(ProgramDir::cookbookIni(AppDir)).mail);
    if (url.isValid())
        openUrl(url);
}
