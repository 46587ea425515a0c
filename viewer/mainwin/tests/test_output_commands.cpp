// The output commands on a real main window: what they allow before and
// after a recipe is shown, the shared save dialog, the files they write,
// pictures, styles, the editor, help and the link settings.
#include "testfiles.h"
#include "ProgramDir.h"
#include "HelpWin.h"
#include "IniFileIO.h"
#include "OutputLinks.h"
#include "PictureChoice.h"
#include "ShowCookBook.h"
#include "ShowFrame.h"
#include "gbktext.h"
#include "helpmanual.h"
#include "viewerfixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

namespace {

QString js(TWebFrame *frame, const QString &script)
{
    return RunScript(frame, script).toString();
}

// The window on a library of two recipes and two styles, with the file
// dialogs answered by `chooseFile` and the system's openers recorded.
struct OutputWindow : ViewerWindow
{
    QTemporaryDir programFiles;
    QString chooseFile;            // what the next file dialog returns
    QStringList dialogFilters;     // what the last dialog offered
    QString dialogProposal;        // the file name it proposed
    QString dialogFolder;
    QList<QUrl> opened;
    QStringList started;

    OutputWindow()
        : ViewerWindow([](TempLibrary &library) {
            library.add(QStringLiteral("宫保鸡丁"), QStringLiteral("川菜"), QStringLiteral("麻辣"),
                        QStringLiteral("鸡胸肉 300克\n花生米 50克"), QStringLiteral("鸡肉切丁，爆炒。"));
            library.add(QStringLiteral("白切鸡"), QStringLiteral("粤菜"), QStringLiteral("清淡"));
            library.store->appendStyle({QStringLiteral("淡绿"), QStringLiteral("softgreen.css"), {}});
            library.store->appendStyle({QStringLiteral("酱红 & 金"), QStringLiteral("red.css"), {}});
            library.store->appendStyle({QStringLiteral("不见了"), QStringLiteral("missing.css"), {}});
            writeFile(library.appDir() + "style/softgreen.css", "h1 { color: #2E7D32; }\r\n");
            writeFile(library.appDir() + "style/red.css", "h1 { color: #C0392B; }\r\n");
        })
    {
        form->ProgramFilesDir = programFiles.path();
        // The manual lies beside the executables.
        QDir().mkpath(programFiles.path() + "/help");
        const QDir shipped(QStringLiteral(KS_PROGRAM_DIR "/help"));
        for (const QString &page : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(page), programFiles.path() + "/help/" + page);
        form->runFileDialog = [this](QFileDialog *dialog) {
            dialogFilters = dialog->nameFilters();
            dialogProposal = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialogFolder = dialog->directory().absolutePath();
            return chooseFile;
        };
        form->openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        form->startProgram = [this](const QString &program) {
            started << program;
            return true;
        };
        form->show();
    }

    void showRecipe(const QString &name)
    {
        QTreeWidgetItem *node = indexNode(name);
        ASSERT_TRUE(node);
        form->BrwTreeView->setCurrentItem(node);
        form->OutputCommandsUpdate();
    }
    QString heading() { return js(form->WebFrame, QStringLiteral("document.querySelector('h1').textContent")); }
    QString appDir() const { return lib.appDir(); }
};

QList<QAction *> recipeCommands(TMainForm *form)
{
    return {form->SaveAsHtml, form->SaveAsText, form->SaveAsPdf, form->CopyToCip, form->PrintCookBook,
            form->PrintCookBookPreview, form->SelPicture, form->PrintTool, form->StartCooking};
}

// Lets the program wait for input for a moment, as it does between a
// user's actions.
void idle(int ms = 30)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(OutputCommands, RecipeCommandsWaitForAShownRecipe)
{
    OutputWindow w;
    for (QAction *a : recipeCommands(w.form.get())) {
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    // Triggered anyway (a stale shortcut), they write nothing.
    w.chooseFile = w.appDir() + "x.txt";
    w.form->SaveAsText->trigger();
    EXPECT_FALSE(QFile::exists(w.chooseFile));

    w.showRecipe(QStringLiteral("宫保鸡丁"));
    for (QAction *a : recipeCommands(w.form.get()))
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // The page menu, in order.
    QStringList items;
    for (const QAction *a : w.form->webpop->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items.join(u','), QStringLiteral("开始烹饪,-,复制到剪贴板,保存为网页,保存为文本,-,打印菜谱,保存为PDF,打印预览,-,"
                                               "显示风格,-,选择图片,-,梅林！梅林！"));
}

TEST(OutputCommands, SavedPageTextAndPdfReadBack)
{
    OutputWindow w;
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    // A fresh program folder has no output folder: the first save makes it
    // and its dialog starts there.
    const QString out = w.appDir() + "output";
    ASSERT_FALSE(QFileInfo::exists(out));

    // The page, proposed under the recipe's name in the output folder.
    w.chooseFile = out + "/page.html";
    w.form->SaveAsHtml->trigger();
    EXPECT_EQ(w.dialogProposal, QStringLiteral("宫保鸡丁.html"));
    EXPECT_EQ(w.dialogFolder, QDir(out).absolutePath());
    EXPECT_EQ(w.dialogFilters, QStringList({QStringLiteral("文本文件 (*.txt)"), QStringLiteral("网页文件 (*.html)")}));
    const QString page = QString::fromUtf8(readFile(w.chooseFile));
    EXPECT_TRUE(page.contains(QStringLiteral("宫保鸡丁</H1>"), Qt::CaseInsensitive)) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive));

    // The text: GBK, CR LF; from now on the dialog offers text files only,
    // even to the page save, which still proposes ".html".
    w.chooseFile = out + "/recipe.txt";
    w.form->SaveAsText->trigger();
    EXPECT_EQ(w.dialogProposal, QStringLiteral("宫保鸡丁.txt"));
    EXPECT_EQ(w.dialogFolder, QDir(out).absolutePath());
    QByteArray text = readFile(w.chooseFile);
    EXPECT_TRUE(text.startsWith(Gbk::encode(QStringLiteral("宫保鸡丁\r\n"))));
    EXPECT_TRUE(text.contains(Gbk::encode(QStringLiteral("花生米 50克\r\n"))));
    EXPECT_FALSE(text.contains("\n\n"));
    EXPECT_FALSE(text.replace("\r\n", "").contains('\n'));

    w.chooseFile.clear(); // cancelled
    w.form->SaveAsHtml->trigger();
    EXPECT_EQ(w.dialogFilters, QStringList{QStringLiteral("文本文件 (*.txt)")});
    EXPECT_EQ(w.dialogProposal, QStringLiteral("宫保鸡丁.html"));

    // The PDF: the printed page, with the name as text; the dialog's
    // filter is the PDF one for this save only.
    w.chooseFile = out + "/recipe.pdf";
    w.form->SaveAsPdf->trigger();
    EXPECT_EQ(w.dialogProposal, QStringLiteral("宫保鸡丁.pdf"));
    EXPECT_EQ(w.dialogFilters, QStringList{QStringLiteral("PDF文件 (*.pdf)")});
    EXPECT_EQ(w.form->OutPutSaveDialog->nameFilters(), QStringList{QStringLiteral("文本文件 (*.txt)")});
    ASSERT_TRUE(readFile(w.chooseFile).startsWith("%PDF"));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(w.chooseFile), QPdfDocument::Error::None);
    ASSERT_GE(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.getAllText(0).text().contains(QStringLiteral("宫保鸡丁"))) << pdf.getAllText(0).text().toStdString();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(u'\n').toStdString();
}

// A saved page moved to another machine keeps its look and picture: the
// sheet and the picture travel inside it, and its title is the dish.
TEST(OutputCommands, SavedPageCarriesItsStyleAndPicture)
{
    OutputWindow w;
    QDir().mkpath(w.appDir() + "picture");
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(w.appDir() + "picture/gongbao.png"));
    writeFile(w.appDir() + "picture.ini", Gbk::encode(u"[File]\r\n宫保鸡丁=\\gongbao.png\r\n"));
    // A sheet that tries to end its own element early.
    writeFile(w.appDir() + "style/softgreen.css", "/* </style><script>x=1</script> */\r\nh1 { color: #2E7D32; }\r\n");
    w.form->CurrentCssFile = w.appDir() + "style/softgreen.css";
    w.showRecipe(QStringLiteral("宫保鸡丁"));

    QTemporaryDir elsewhere;
    w.chooseFile = w.appDir() + "page.html";
    w.form->SaveAsHtml->trigger();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join(u'\n').toStdString();
    const QString moved = elsewhere.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(QFile::rename(w.chooseFile, moved));
    ASSERT_TRUE(QFile::remove(w.appDir() + "picture/gongbao.png"));
    ASSERT_TRUE(QFile::remove(w.appDir() + "style/softgreen.css"));

    const QString page = QString::fromUtf8(readFile(moved));
    EXPECT_FALSE(page.contains(w.appDir())) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("file:"), Qt::CaseInsensitive));
    ASSERT_TRUE(OpenPageFile(w.form->WebFrame, moved));
    EXPECT_EQ(js(w.form->WebFrame, "document.title"), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(js(w.form->WebFrame, "getComputedStyle(document.querySelector('h1')).color"),
              QStringLiteral("rgb(46, 125, 50)"));
    EXPECT_EQ(js(w.form->WebFrame, "document.images.length ? document.images[0].naturalWidth : -1"),
              QStringLiteral("8"));
    EXPECT_EQ(js(w.form->WebFrame, "document.scripts.length"), QStringLiteral("0"));
}

TEST(OutputCommands, FailedSavesSayWhyAndLeaveNoFile)
{
    OutputWindow w;
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    const QString existing = w.appDir() + "keep.txt";
    writeFile(existing, "old");
    // A folder that does not exist, and a file name that is a folder.
    for (const QString &target : {w.appDir() + "no/such/folder/x.txt", w.appDir() + "style"}) {
        for (QAction *save : {w.form->SaveAsText, w.form->SaveAsHtml, w.form->SaveAsPdf}) {
            w.errors.clear();
            w.chooseFile = target;
            save->trigger();
            ASSERT_EQ(w.errors.size(), 1) << save->objectName().toStdString();
            EXPECT_TRUE(w.errors[0].contains(QDir::toNativeSeparators(target))) << w.errors[0].toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(w.appDir() + "no"));
    EXPECT_EQ(QDir(w.appDir()).entryList({QStringLiteral("*.txt*")}, QDir::Files), QStringList{"keep.txt"});

    // A disk that fills up while the file is written: the old file stays
    // and no part of the new one is left behind.
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        for (QAction *save : {w.form->SaveAsText, w.form->SaveAsHtml, w.form->SaveAsPdf}) {
            w.errors.clear();
            w.chooseFile = existing;
            rlimit small = saved;
            small.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &small);
            save->trigger();
            setrlimit(RLIMIT_FSIZE, &saved);
            ASSERT_EQ(w.errors.size(), 1) << save->objectName().toStdString();
            EXPECT_TRUE(w.errors[0].contains(QDir::toNativeSeparators(existing))) << w.errors[0].toStdString();
            EXPECT_EQ(readFile(existing), "old");
        }
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(QDir(w.appDir()).entryList({QStringLiteral("keep*")}, QDir::Files), QStringList{"keep.txt"});
    }

    // Over an existing file: replaced whole.
    w.chooseFile = existing;
    w.form->SaveAsText->trigger();
    EXPECT_TRUE(readFile(existing).startsWith(Gbk::encode(QStringLiteral("宫保鸡丁"))));
}

TEST(OutputCommands, CopyPutsTheRecipeTextOnTheClipboard)
{
    OutputWindow w;
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    QApplication::clipboard()->clear();
    w.form->CopyToCip->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("宫保鸡丁")));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("鸡肉切丁，爆炒。")));
}

TEST(OutputCommands, ServingsScaleThePageAndEveryOutputButNotTheRecipe)
{
    OutputWindow w;
    ASSERT_TRUE(w.form->ServingsButton);
    EXPECT_FALSE(w.form->ServingsButton->isEnabled());
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    EXPECT_TRUE(w.form->ServingsButton->isEnabled());
    EXPECT_EQ(w.form->ServingsButton->text(), QStringLiteral("份量 ×1"));
    const auto choose = [&w](const QString &label) {
        for (QAction *choice : w.form->ServingsButton->menu()->actions()) {
            if (choice->text() == label)
                choice->trigger();
        }
    };
    choose(QStringLiteral("×2"));
    EXPECT_EQ(w.form->ServingsButton->text(), QStringLiteral("份量 ×2"));

    // The page: scaled amounts with the original beside, the factor once.
    const QString body = js(w.form->WebFrame, QStringLiteral("document.body.innerText"));
    EXPECT_TRUE(body.contains(QStringLiteral("花生米 100克（50克）"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("按2倍份量")));

    // Copy, text file and the saved page say the same.
    QApplication::clipboard()->clear();
    w.form->CopyToCip->trigger();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("宫保鸡丁\r\n按2倍份量\r\n"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("鸡胸肉 600克")) && copied.contains(QStringLiteral("花生米 100克")));
    const QString out = w.appDir() + "output";
    QDir().mkpath(out);
    w.chooseFile = out + "/scaled.html";
    w.form->SaveAsHtml->trigger();
    EXPECT_TRUE(QString::fromUtf8(readFile(w.chooseFile)).contains(QStringLiteral("鸡胸肉 <span class=\"scaled\">600克</span>")));

    // The stored recipe is untouched; another recipe starts at ×1.
    EXPECT_TRUE(RecipeToText(w.store->currentRecipe(), false).contains(QStringLiteral("鸡胸肉 300克")));
    w.showRecipe(QStringLiteral("白切鸡"));
    EXPECT_EQ(w.form->ServingsButton->text(), QStringLiteral("份量 ×1"));
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    QApplication::clipboard()->clear();
    w.form->CopyToCip->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("鸡胸肉 300克")));
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("份量")));
}

TEST(OutputCommands, PrintWithoutPrinterSaysSoAndToolButtonPreviews)
{
    OutputWindow w;
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    if (QPrinterInfo::defaultPrinter().isNull()) {
        w.form->PrintCookBook->trigger();
        ASSERT_EQ(w.errors.size(), 1);
        EXPECT_TRUE(w.errors[0].contains(QStringLiteral("打印机"))) << w.errors[0].toStdString();
    }

    // "打印" opens the preview (closed again as soon as it is up).
    bool previewed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            previewed = true;
            dialog->reject();
        }
    });
    poll.start(50);
    w.form->PrintTool->trigger();
    EXPECT_TRUE(previewed);
}

TEST(OutputCommands, ChoosingAPicture)
{
    struct Case
    {
        const char *what;
        const char *chosen;  // relative to the program folder
        bool answer;
        const char *stored;  // the map's value; "<full>" for the chosen path
        bool asked;
    };
    const Case cases[] = {
        {"in the folder, written in other case", "PICTURE/dish.png", true, "\\dish.png", false},
        {"elsewhere, not copied", "elsewhere/dish.png", false, "<full>", true},
        {"elsewhere, copied beside one of the same name", "elsewhere/dish.png", true, "\\dish (2).png", true},
        {"elsewhere, new name", "elsewhere/红烧 #1?.png", true, "\\红烧 #1?.png", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OutputWindow w;
        const QString pictures = w.appDir() + "picture/";
        QDir().mkpath(pictures);
        QDir().mkpath(w.appDir() + "elsewhere");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(pictures + "dish.png"));
        const QByteArray before = readFile(pictures + "dish.png");
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(w.appDir() + "elsewhere/dish.png"));
        ASSERT_TRUE(picture.save(w.appDir() + QString::fromUtf8("elsewhere/红烧 #1?.png")));

        w.showRecipe(QStringLiteral("宫保鸡丁"));
        w.answer = c.answer;
        w.chooseFile = w.appDir() + QString::fromUtf8(c.chosen);
        w.form->SelPicture->trigger();

        const QString expected = qstrcmp(c.stored, "<full>") == 0 ? w.chooseFile : QString::fromUtf8(c.stored);
        EXPECT_EQ(IniFile(w.appDir() + "picture.ini").readString("File", QStringLiteral("宫保鸡丁")), expected);
        EXPECT_EQ(w.questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(readFile(pictures + "dish.png"), before); // never overwritten
        EXPECT_EQ(QFileInfo::exists(pictures + "dish (2).png"), QString::fromUtf8(c.stored).contains("(2)"));
        // The page is drawn again with the picture, and it loads.
        EXPECT_EQ(js(w.form->WebFrame, "document.images.length ? document.images[0].naturalWidth : -1"),
                  QStringLiteral("8"));
        EXPECT_EQ(w.heading(), QStringLiteral("宫保鸡丁"));
        EXPECT_EQ(w.form->History.size(), 1);
    }
}

TEST(OutputCommands, PictureCopyFailureAndCancelWriteNothing)
{
    OutputWindow w;
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(w.appDir() + "elsewhere.png"));
    // The picture folder's place is taken by a file: the copy cannot be made.
    writeFile(w.appDir() + "picture", "");
    w.chooseFile = w.appDir() + "elsewhere.png";
    w.form->SelPicture->trigger();
    EXPECT_EQ(w.errors, QStringList{QStringLiteral("文件拷贝失败！")});
    EXPECT_FALSE(QFileInfo::exists(w.appDir() + "picture.ini"));

    w.chooseFile.clear();
    w.form->SelPicture->trigger();
    EXPECT_FALSE(QFileInfo::exists(w.appDir() + "picture.ini"));

    EXPECT_EQ(w.heading(), QStringLiteral("宫保鸡丁"));
}

// What is not a picture the page can show is refused before anything is
// copied or stored, with the file named.
TEST(OutputCommands, PictureThatIsNoPictureIsRefused)
{
    OutputWindow w;
    w.showRecipe(QStringLiteral("宫保鸡丁"));
    QDir().mkpath(w.appDir() + "elsewhere");
    writeFile(w.appDir() + "elsewhere/fake.png", "not really a picture");
    writeFile(w.appDir() + "elsewhere/empty.jpg", "");
    QDir().mkpath(w.appDir() + "elsewhere/folder.png");
    for (const char *name : {"fake.png", "empty.jpg", "folder.png"}) {
        SCOPED_TRACE(name);
        w.errors.clear();
        w.answer = true;
        w.chooseFile = w.appDir() + "elsewhere/" + QString::fromLatin1(name);
        w.form->SelPicture->trigger();
        ASSERT_EQ(w.errors.size(), 1);
        EXPECT_TRUE(w.errors[0].contains(QString::fromLatin1(name))) << w.errors[0].toStdString();
        EXPECT_TRUE(w.questions.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(w.appDir() + "picture/" + QString::fromLatin1(name)));
        EXPECT_FALSE(QFileInfo::exists(w.appDir() + "picture.ini"));
    }
}

TEST(OutputCommands, StyleMenu)
{
    OutputWindow w;
    EXPECT_EQ(ViewerWindow::captions(w.form->mnuStyle),
              QStringList({QStringLiteral("淡绿"), QStringLiteral("酱红 && 金"), QStringLiteral("不见了")}));
    // Before a recipe is shown a style still takes effect for later pages.
    w.form->mnuStyle->actions()[1]->trigger();
    EXPECT_TRUE(w.form->CurrentCssFile.endsWith(QStringLiteral("style/red.css")));

    w.showRecipe(QStringLiteral("宫保鸡丁"));
    const QString colour = QStringLiteral("getComputedStyle(document.querySelector('h1')).color");
    EXPECT_EQ(js(w.form->WebFrame, colour), QStringLiteral("rgb(192, 57, 43)"));
    w.form->mnuStyle->actions()[0]->trigger();
    EXPECT_EQ(js(w.form->WebFrame, colour), QStringLiteral("rgb(46, 125, 50)"));

    // A style whose sheet is gone: the page is shown again as it was.
    const QString css = w.form->CurrentCssFile;
    w.form->mnuStyle->actions()[2]->trigger();
    EXPECT_EQ(w.form->CurrentCssFile, css);
    EXPECT_EQ(w.heading(), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(js(w.form->WebFrame, colour), QStringLiteral("rgb(46, 125, 50)"));
}

TEST(OutputCommands, EditorCommandFollowsItsFile)
{
    OutputWindow w;
    const QString binder = w.programFiles.path() + "/recipebinder";
    idle();
    EXPECT_FALSE(w.form->RunBinderDesk->isEnabled());

    writeFile(binder, "#!/bin/sh\n");
    idle(); // refreshed once the program waits for input again
    EXPECT_TRUE(w.form->RunBinderDesk->isEnabled());
    w.form->RunBinderDesk->trigger();
    EXPECT_EQ(w.started, QStringList{binder});

    QFile::remove(binder);
    idle();
    EXPECT_FALSE(w.form->RunBinderDesk->isEnabled());
}

TEST(OutputCommands, LinkSettings)
{
    struct Case { const char *setting; const char *web; const char *mail; };
    const Case cases[] = {
        {"", "", ""},
        {"https://cook.example.cn/gb/", "https://cook.example.cn/gb/", ""},
        {"www.example.com/cookbook", "http://www.example.com/cookbook", ""},
        {"file:///etc/passwd", "", ""},
        {"javascript:alert(1)", "", ""},
        {"cook@example.cn", "", "mailto:cook@example.cn"},
        {"mailto:cook@example.cn", "", "mailto:cook@example.cn"},
        {"cook@example.cn?cc=all@example.cn", "", ""},
        {"cook@example.cn,b@example.cn", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WebLinkUrl(QString::fromUtf8(c.setting)).toString(), QString::fromUtf8(c.web)) << c.setting;
        EXPECT_EQ(MailLinkUrl(QString::fromUtf8(c.setting)).toString(), QString::fromUtf8(c.mail)) << c.setting;
    }

    OutputWindow w;
    // Nothing set: web and mail are disabled, on the menu and the tool bar,
    // and do nothing; packages lead to the manual.
    const auto toolButton = [&w] {
        for (QAction *a : w.form->findChildren<QAction *>())
            if (a->objectName() == QStringLiteral("VisitVuvuTool"))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    w.form->OutputCommandsUpdate();
    EXPECT_FALSE(w.form->VisitVuvu->isEnabled());
    EXPECT_FALSE(w.form->MailToVuvu->isEnabled());
    ASSERT_TRUE(toolButton());
    EXPECT_FALSE(toolButton()->isEnabled());
    w.form->VisitVuvu->trigger();
    w.form->MailToVuvu->trigger();
    EXPECT_TRUE(w.opened.isEmpty());
    w.form->DownLoadPackages->trigger();
    ASSERT_TRUE(w.form->HelpWin);
    EXPECT_TRUE(w.form->screen()->availableGeometry().contains(w.form->HelpWin->frameGeometry()));
    EXPECT_EQ(w.form->HelpWin->currentSource().fileName(), QStringLiteral("packages.htm"));
    EXPECT_EQ(w.form->HelpWin->currentSource().fragment(), QStringLiteral("download"));
    EXPECT_TRUE(w.opened.isEmpty());

    writeFile(ProgramDir::cookbookIni(w.appDir()),
              "[Links]\r\nWebSite=https://cook.example.cn/gb/\r\nMail=cook@example.cn\r\n"
              "Packages=https://cook.example.cn/cookbook/packages/index.html\r\n");
    w.form->OutputCommandsUpdate();
    EXPECT_TRUE(w.form->VisitVuvu->isEnabled());
    EXPECT_TRUE(w.form->MailToVuvu->isEnabled());
    EXPECT_TRUE(toolButton()->isEnabled());
    w.form->VisitVuvu->trigger();
    w.form->MailToVuvu->trigger();
    w.form->DownLoadPackages->trigger();
    EXPECT_EQ(w.opened, QList<QUrl>({QUrl("https://cook.example.cn/gb/"), QUrl("mailto:cook@example.cn"),
                                     QUrl("https://cook.example.cn/cookbook/packages/index.html")}));
}

TEST(HelpManual, EveryChapterOfTheContentsIsThere)
{
    const QString folder = QStringLiteral(KS_PROGRAM_DIR "/help");
    THelpWin help(folder);
    help.showPage(QStringLiteral("index.htm"));
    const QString contents = help.browser()->toHtml();
    // Every page links only to pages and anchors that exist.
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.htm")});
    ASSERT_GE(pages.size(), 10);
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    for (const QString &page : pages) {
        const QString html = QString::fromUtf8(readFile(folder + u'/' + page));
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const auto hit = m.next();
            const QString target = hit.captured(1).isEmpty() ? page : hit.captured(1);
            ASSERT_TRUE(pages.contains(target) || target.endsWith(QStringLiteral(".css")))
                << (page + QStringLiteral(" -> ") + target).toStdString();
            if (!hit.captured(2).isEmpty()) {
                EXPECT_TRUE(readFile(folder + u'/' + target).contains("id=\"" + hit.captured(2).toUtf8() + "\""))
                    << hit.captured(0).toStdString();
            }
        }
        if (page != QStringLiteral("index.htm")) {
            EXPECT_TRUE(contents.contains(page)) << page.toStdString() << " is missing from the contents";
        }
        // Pictures lie beside the pages and stay small.
        const QRegularExpression picture(QStringLiteral("src=\"([^\"]*)\""));
        for (auto m = picture.globalMatch(html); m.hasNext();) {
            const QFileInfo file(folder + u'/' + m.next().captured(1));
            EXPECT_TRUE(file.isFile() && file.absolutePath() == QFileInfo(folder).absoluteFilePath())
                << (page + QStringLiteral(" shows ") + file.filePath()).toStdString();
            EXPECT_LT(file.size(), 100 * 1024) << file.filePath().toStdString();
        }
    }

    // Links are followed inside the manual only.
    help.showPage(QStringLiteral("menus.htm"));
    emit help.browser()->anchorClicked(QUrl(QStringLiteral("packages.htm#download")));
    EXPECT_EQ(help.currentSource().fileName(), QStringLiteral("packages.htm"));
    emit help.browser()->anchorClicked(QUrl(QStringLiteral("../front/front.htm")));
    emit help.browser()->anchorClicked(QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(help.currentSource().fileName(), QStringLiteral("packages.htm"));

    // A missing manual says where it was looked for.
    THelpWin missing(QStringLiteral("/no/such/help"));
    missing.showPage(QStringLiteral("index.htm"));
    EXPECT_TRUE(missing.browser()->toPlainText().contains(QStringLiteral("找不到使用帮助")));
}

TEST(HelpManual, ExplainsEveryMenuCommandAndButtonOfTheViewer)
{
    OutputWindow w;
    w.form->show();
    QCoreApplication::processEvents();
    // The entries of these sub-menus are the user's themes and styles.
    const QSet<QString> fromData = {QStringLiteral("mnuAddToThemeBrw"), QStringLiteral("mnuAddToThemeSearch"),
                                    QStringLiteral("mnuStyle")};
    const QStringList captions = menuCaptions(w.form.get(), fromData);
    // The menu bar, the index and page pop-ups and the themes are all there.
    for (const char *expected : {"文件", "按菜系", "保存为PDF", "全部折叠", "新建主题", "从今日餐桌删除", "梅林！梅林！"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(expected))) << expected;
    const QString manual = helpManualText();
    EXPECT_EQ(captionsMissingFrom(manual, captions), QStringList());
    const QStringList buttons = toolBarCaptions(w.form.get());
    EXPECT_TRUE(buttons.contains(QStringLiteral("随便翻翻")));
    EXPECT_EQ(captionsMissingFrom(manual, buttons), QStringList());
}

TEST(HelpManual, FrontPageNamesTheGroupingsAsTheMenuDoesAndDefinesTheSpoons)
{
    OutputWindow w;
    QStringList groupings;
    for (const QAction *a : {w.form->GroupByStyle, w.form->GroupByTaste, w.form->GroupByStype, w.form->GroupByCtype,
                             w.form->GroupBySeason})
        groupings << helpCaption(a->text()).remove(0, 1); // "按菜系" -> "菜系"
    QTextDocument front;
    front.setHtml(QString::fromUtf8(readFile(QStringLiteral(KS_PROGRAM_DIR "/front/front.htm"))));
    const QString text = front.toPlainText();
    EXPECT_TRUE(text.contains(groupings.join(QStringLiteral("、")))) << groupings.join(u'、').toStdString();
    // 主题 is a recipe collection here; the window has no colour themes.
    EXPECT_FALSE(text.contains(QStringLiteral("主题配色")));

    // The recipes' spoons are defined on the front page and on one page of
    // the manual, so the two cannot drift apart across several pages.
    const QStringList spoons = {QStringLiteral("汤匙"), QStringLiteral("15毫升"), QStringLiteral("茶匙"),
                                QStringLiteral("5毫升")};
    for (const QString &s : spoons)
        EXPECT_TRUE(text.contains(s)) << s.toStdString();
    QStringList defining;
    const QDir help(helpManualFolder());
    for (const QString &page : help.entryList({QStringLiteral("*.htm")})) {
        if (helpManualText(help.path(), page).contains(spoons.at(1)))
            defining << page;
    }
    EXPECT_EQ(defining.size(), 1) << defining.join(u' ').toStdString();
}

TEST(HelpManual, OpensFromMenuToolBarAndGroup)
{
    OutputWindow w;
    auto *tool = w.form->findChild<QAction *>(QStringLiteral("HelpTool"));
    auto *groupButton = w.form->findChild<QToolButton *>(QStringLiteral("ShowHelpButton"));
    ASSERT_TRUE(tool && groupButton);
    EXPECT_EQ(groupButton->defaultAction(), w.form->ShowHelp);
    for (QAction *a : {w.form->ShowHelp, tool}) {
        a->trigger();
        ASSERT_TRUE(w.form->HelpWin);
        EXPECT_TRUE(w.form->HelpWin->isVisible());
        EXPECT_EQ(w.form->HelpWin->currentSource().fileName(), QStringLiteral("index.htm"));
        w.form->HelpWin->hide();
    }
}
