// The page view with a real browser: recipe pages as the viewer shows them.

#include "testfiles.h"
#include "recipefixture.h"
#include "ShowCookBook.h"
#include "ShowFrame.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "writefailure.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <ostream>

namespace {

// Its method carries markup, which must take effect on the page.
CookbookRow markedUpRow()
{
    // The <b> in the method is what the style sheet's italic rule is later checked against.
    return sampleRow(u8("鸡肉<b>切丁</b>。\r\n爆炒出锅。"));
}

// Polls until `done` holds; input events reach the page asynchronously.
template <typename Pred>
bool eventually(Pred done)
{
    // 400 polls 25 ms apart allow about ten seconds before the final check. qWait processes events
    // meanwhile, so the page can act on queued input.
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        QTest::qWait(25);
    }
    return done();
}

// Stands in for the system's browser and mail program.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Each scheme's handler is this object's open slot, named by string, so it must stay a slot
    // with that name. Links the view hands to QDesktopServices then land in opened instead of
    // another program. The destructor removes the handlers again.
    UrlCatcher()
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "tel"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "tel"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // URLs in the order they were handed over.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

class PageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appDir = dir.path() + u8("/");
        ASSERT_TRUE(QDir(appDir).mkpath(u8("style")));
        ASSERT_TRUE(QDir(appDir).mkpath(u8("picture")));
        cssPath = appDir + u8("style/softgreen.css");
        // A distinctive heading colour and italic bold let the tests prove through computed styles
        // that the sheet was applied.
        writeFile(cssPath, "H1 { color: rgb(1, 2, 3); }\r\nb { font-style: italic; }\r\n");
        // An 8 by 6 picture, so a naturalWidth of 8 shows the browser really loaded it.
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(appDir + u8("picture/gongbao.png")));
        // Maps the sample recipe's name to the picture through the leading-backslash form, which
        // means the picture folder.
        writeFile(appDir + u8("picture.ini"), Gbk::encode(u8("[File]\r\n宫保鸡丁=\\gongbao.png\r\n")));

        // Held in a unique_ptr so a test can destroy the view early and check that this does not
        // block.
        frame = std::make_unique<TWebFrame>();
        frame->resize(800, 600);
    }

    bool loadRecipe(const CookbookRow &row, bool withDetails)
    {
        // The page goes to the view as GBK bytes, the same form as the template resource. The
        // result is whatever LoadPageText reports.
        return LoadPageText(frame.get(), Gbk::encode(BuildRecipePage(row, withDetails, cssPath, appDir)));
    }

    QVariant js(const QString &script) { return RunScript(frame.get(), script); }

    QString detailDisplay()
    {
        // Computed rather than inline style, so it reflects both the template's initial hiding and
        // the heading's toggling.
        return js(u8("getComputedStyle(document.getElementById('detail')).display")).toString();
    }

    // A real mouse click on the centre of the element `selector` finds.
    void clickOn(const QString &selector)
    {
        // The selector goes inside a double-quoted script string, so it must not contain a double
        // quote. The centre is in viewport coordinates and is used as a position on the focus
        // proxy, the widget that takes the view's input.
        const QVariantList at = js(u8("(() => { const r = document.querySelector(\"%1\")"
                                      ".getBoundingClientRect(); return [r.x + r.width / 2,"
                                      " r.y + r.height / 2]; })()").arg(selector)).toList();
        ASSERT_EQ(at.size(), 2) << selector.toStdString();
        QTest::mouseClick(frame->browser()->focusProxy(), Qt::LeftButton, {},
                          QPoint(at[0].toInt(), at[1].toInt()));
    }

    void showFrame()
    {
        // Real mouse events need a shown and exposed window.
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    QTemporaryDir dir;
    QString appDir;
    QString cssPath;
    std::unique_ptr<TWebFrame> frame;
};

} // namespace

TEST_F(PageViewTest, RecipePageShowsWithItsStyleSheetPictureAndChineseText)
{
    ShowRecipePage(frame.get(), markedUpRow(), false, cssPath, appDir);

    // The page declares gb2312, and the browser reports that label as GBK.
    EXPECT_EQ(js(u8("document.characterSet")).toString(), u8("GBK"));
    EXPECT_EQ(js(u8("document.querySelector('h1').textContent")).toString(), u8("宫保鸡丁"));
    EXPECT_EQ(js(u8("getComputedStyle(document.querySelector('h1')).color")).toString(),
              u8("rgb(1, 2, 3)"));
    // Markup inside a recipe text takes effect and is styled by the sheet.
    EXPECT_EQ(js(u8("getComputedStyle(document.querySelector('p b')).fontStyle")).toString(),
              u8("italic"));
    EXPECT_TRUE(js(u8("document.body.textContent")).toString().contains(u8("花生米 50克")));
    // The picture from picture.ini loaded inside the detail block.
    EXPECT_EQ(js(u8("document.querySelector('#detail img').naturalWidth")).toInt(), 8);
    // The page needs only local files, so the view's guard refused nothing. A short page also
    // needs no spool file.
    EXPECT_EQ(frame->blockedRequestCount(), 0);
    EXPECT_TRUE(frame->spoolFilePath().isEmpty());
}

TEST_F(PageViewTest, HeadingTogglesTheDetailBlock)
{
    ASSERT_TRUE(loadRecipe(markedUpRow(), false));
    EXPECT_EQ(detailDisplay(), u8("none"));
    // click() runs the heading's onclick at once, so no polling is needed here.
    js(u8("document.querySelector('h1').click()"));
    EXPECT_EQ(detailDisplay(), u8("block"));
    js(u8("document.querySelector('h1').click()"));
    EXPECT_EQ(detailDisplay(), u8("none"));

    // The same with a real mouse click on the heading.
    showFrame();
    const QVariantList box = js(u8("(() => { const r = document.querySelector('h1')"
                                   ".getBoundingClientRect(); return [r.x + r.width / 4,"
                                   " r.y + r.height / 2]; })()")).toList();
    ASSERT_EQ(box.size(), 2);
    QWidget *surface = frame->browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
    // Real input reaches the page asynchronously, so the result is polled.
    EXPECT_TRUE(eventually([&] { return detailDisplay() == u8("block"); }));

    // With details shown, the block starts visible without any click.
    ASSERT_TRUE(loadRecipe(markedUpRow(), true));
    EXPECT_EQ(detailDisplay(), u8("block"));
}

// Hostile recipe texts as a downloaded package might carry them. What
// counts is the document the browser builds from the finished page.
TEST_F(PageViewTest, HostileRecipeTextsRunNothing)
{
    CookbookRow row = markedUpRow();
    row.name = u8("<img src=x onerror=\"window.pwned='name'\">宫保<div id=detail>鸡丁</div>");
    // The taste field leaves an img tag and its quote open, and the style field carries what would
    // complete them as a handler. The page must not join the two across the template text between
    // the fields.
    row.taste = u8("<img src=\"x");                       // left open into the template
    row.style = u8(" onerror=window.pwned='open' x=");
    row.cooking = scrambled(u8(
        "<script>window.pwned='script'</script>"
        "<svg onload=\"window.pwned='svg'\"><style><img src=x onerror=\"window.pwned='svgstyle'\"></style></svg>"
        "<math><mtext><table><mglyph><style><img src=x onerror=\"window.pwned='math'\"></style></table></math>"
        "<noscript><p title=\"</noscript><img src=x onerror=window.pwned='noscript'>\">"
        "<select><style></select><img src=x onerror=\"window.pwned='select'\"></style>"
        "<iframe srcdoc=\"<script>parent.pwned='iframe'</script>\"></iframe>"
        "<a href=\"jav&#x09;ascript:window.pwned='href'\">a</a>"
        "<object data=\"javascript:window.pwned='object'\"></object>"
        "<form><button formaction=\"javascript:window.pwned='form'\">b</button></form>"
        "<meta http-equiv=refresh content=\"0;url=javascript:window.pwned='meta'\">"
        "<input autofocus onfocus=\"window.pwned='focus'\">"
        "<details open ontoggle=\"window.pwned='toggle'\">d</details>"
        "<b>留下</b>"));
    ASSERT_TRUE(loadRecipe(row, false));

    // Each payload writes a different word, so any value would name the one that ran.
    EXPECT_EQ(js(u8("String(window.pwned)")).toString(), u8("undefined"));
    // Lists every forbidden element in the body and every handler attribute except those on the
    // heading. Whitespace is removed before the javascript: check, so a scheme split by tabs or
    // newlines still counts.
    const QString offences = js(u8(R"((() => {
        const found = [];
        for (const el of document.body.querySelectorAll('*')) {
            const tag = el.localName;
            if (['script', 'iframe', 'object', 'embed', 'frame', 'meta', 'link', 'base',
                 'form', 'svg', 'math'].includes(tag))
                found.push(tag);
            for (const a of el.attributes) {
                const value = a.value.replace(/\s/g, '').toLowerCase();
                if ((a.name.startsWith('on') && tag !== 'h1') || value.includes('javascript:'))
                    found.push(tag + '@' + a.name);
            }
        }
        return found.join(' ');
    })())")).toString();
    EXPECT_EQ(offences, QString());
    // Harmless markup around the hostile parts still takes effect.
    EXPECT_TRUE(js(u8("[...document.querySelectorAll('b')].some(b => b.textContent === '\\u7559\\u4E0B')")).toBool());

    // The heading still finds its one detail block.
    js(u8("document.querySelector('h1').click()"));
    EXPECT_EQ(detailDisplay(), u8("block"));
}

TEST_F(PageViewTest, NothingIsFetchedFromTheNetwork)
{
    const QByteArray page =
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">\r\n"
        "<link rel=stylesheet href=\"https://example.invalid/s.css\"></head><body>\r\n"
        "<img id=remote src=\"http://example.invalid/x.png\">\r\n"
        "<img id=local src=\"" + (appDir + u8("picture/gongbao.png")).toUtf8() + "\">\r\n";
    ASSERT_TRUE(LoadPageText(frame.get(), page));
    EXPECT_EQ(js(u8("document.getElementById('remote').naturalWidth")).toInt(), 0);
    EXPECT_EQ(js(u8("document.getElementById('local').naturalWidth")).toInt(), 8);

    // The browser already keeps a local page from remote addresses; with
    // that relaxed, the view's own guard still refuses them.
    frame->browser()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    ASSERT_TRUE(LoadPageText(frame.get(), page));
    const QStringList blocked = frame->blockedRequests();
    EXPECT_TRUE(blocked.contains(u8("http://example.invalid/x.png"))) << blocked.join(u8(" ")).toStdString();
    EXPECT_TRUE(blocked.contains(u8("https://example.invalid/s.css")));
    // The count and the list must describe the same refused requests.
    EXPECT_EQ(frame->blockedRequestCount(), blocked.size());
    EXPECT_EQ(js(u8("document.getElementById('remote').naturalWidth")).toInt(), 0);
    EXPECT_EQ(js(u8("document.getElementById('local').naturalWidth")).toInt(), 8);

    // Navigating away to the web is refused; the page stays.
    QSignalSpy finished(frame.get(), &TWebFrame::pageLoaded);
    js(u8("location.href = 'http://example.invalid/'"));
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    // The first argument of pageLoaded is false, so the navigation did not complete, and the local
    // picture is still on the page.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(js(u8("!!document.getElementById('local')")).toBool());
}

TEST_F(PageViewTest, SavedSourceIsTheCurrentDocumentInGbk)
{
    ASSERT_TRUE(loadRecipe(markedUpRow(), false));
    // A change made by script is saved too; a character GBK cannot hold
    // becomes a reference instead of '?'.
    js(u8("document.querySelector('h1').click();"
          "document.body.appendChild(document.createTextNode('\\u{1F600}'))"));

    const QString path = appDir + u8("页面.htm");
    QString error;
    ASSERT_TRUE(SavePageSource(frame.get(), path, &error)) << error.toStdString();
    const QByteArray saved = readFile(path);
    EXPECT_TRUE(saved.contains(Gbk::encode(u8("宫保鸡丁</h1>"))));
    EXPECT_TRUE(saved.contains("charset=gb2312"));
    EXPECT_TRUE(saved.contains("&#128512;"));
    // The saved text is the browser's serialization, with double-quoted attributes and the style
    // left empty by the click.
    EXPECT_TRUE(saved.contains("<div id=\"detail\" style=\"\">"));
    EXPECT_TRUE(saved.contains(Gbk::encode(u8("<b>切丁</b>"))));

    // Opened again as a file, it reads the same.
    ASSERT_TRUE(OpenPageFile(frame.get(), path));
    EXPECT_EQ(js(u8("document.querySelector('h1').textContent")).toString(), u8("宫保鸡丁"));
    // The empty inline style was saved, so the reopened block shows.
    EXPECT_EQ(detailDisplay(), u8("block"));

    error.clear();
    EXPECT_FALSE(SavePageSource(frame.get(), appDir + u8("no/such/dir/p.htm"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A write the disk refuses leaves the earlier save as it was.
    error.clear();
    bool saved2 = true;
    {
        // The limit holds only inside these braces, so the later reads of the file are not
        // affected.
        const FileSizeLimit limit(100);
        saved2 = SavePageSource(frame.get(), path, &error);
    }
    EXPECT_FALSE(saved2);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), saved);
    // Besides the unchanged bytes, no second file starting with the page's name is left next to
    // the old one.
    EXPECT_EQ(QDir(appDir).entryList({u8("页面*")}, QDir::Files), QStringList{u8("页面.htm")});
}

TEST_F(PageViewTest, PageTooLongForAnAddressIsLoadedThroughAFile)
{
    CookbookRow row = markedUpRow();
    // 1.5 million characters are more than the view puts into an address, so the page goes through
    // a spool file. The marker at the end shows the text arrived whole.
    row.cooking = scrambled(QString(1500000, QChar(0x83DC)) + u8("完END"));
    ASSERT_TRUE(loadRecipe(row, false));
    EXPECT_FALSE(frame->spoolFilePath().isEmpty());
    EXPECT_EQ(js(u8("document.characterSet")).toString(), u8("GBK"));
    EXPECT_TRUE(js(u8("document.body.textContent.includes('\\u83DC\\u83DC\\u5B8CEND')")).toBool());
    // The style sheet still applies when the page comes from the spool file.
    EXPECT_EQ(js(u8("getComputedStyle(document.querySelector('h1')).color")).toString(),
              u8("rgb(1, 2, 3)"));

    const QString spool = frame->spoolFilePath();
    ASSERT_TRUE(loadRecipe(markedUpRow(), false));
    EXPECT_TRUE(frame->spoolFilePath().isEmpty());
    // The next short load needs no spool file, and the previous one is deleted.
    EXPECT_FALSE(QFile::exists(spool));
    EXPECT_EQ(js(u8("document.querySelector('h1').textContent")).toString(), u8("宫保鸡丁"));
}

TEST_F(PageViewTest, RightButtonAsksTheOwnerForItsMenu)
{
    showFrame();
    ASSERT_TRUE(loadRecipe(markedUpRow(), false));
    QSignalSpy wanted(frame.get(), &TWebFrame::contextMenuWanted);
    QWidget *surface = frame->browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    const QPoint at(120, 90);
    QTest::mouseClick(surface, Qt::RightButton, {}, at);
    ASSERT_TRUE(wanted.count() > 0 || wanted.wait(10000));
    // The signal carries a global position: the click point mapped from the browser widget.
    EXPECT_EQ(wanted.first().first().toPoint(), frame->browser()->mapToGlobal(at));
    // The browser's own menu never opens.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PageViewTest, PrintsToTheGivenPrinter)
{
    ASSERT_TRUE(loadRecipe(markedUpRow(), true));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = appDir + u8("page.pdf");
    printer.setOutputFileName(pdf);
    QString error;
    ASSERT_TRUE(PrintPageTo(frame.get(), &printer, &error)) << error.toStdString();
    // The file must start with the PDF header, so output really went to the given printer.
    EXPECT_TRUE(readFile(pdf).startsWith("%PDF"));
}

TEST_F(PageViewTest, PreviewDrawsThePage)
{
    ASSERT_TRUE(loadRecipe(markedUpRow(), true));
    int pagesShown = -1;
    QTimer poll;
    int ticks = 0;
    // PreviewPage shows a modal dialog and runs its own loop, so this timer checks it from inside
    // that loop. The dialog is closed once pages are counted or after 400 ticks of 25 ms, so the
    // test cannot hang. pagesShown stays -1 if no dialog was found.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        if (preview && preview->pageCount() > 0)
            pagesShown = preview->pageCount();
        if (pagesShown > 0 || ++ticks > 400)
            dialog->reject();
    });
    poll.start(25);
    PreviewPage(frame.get());
    EXPECT_GT(pagesShown, 0);
}

TEST(RecipeClipboard, CopiesThePlainText)
{
    const CookbookRow row = markedUpRow();
    // The clipboard gets the same text that RecipeToText gives for the same flag.
    CopyRecipeText(row, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), RecipeToText(row, true));
}

TEST_F(PageViewTest, LinksGoToTheSystemAndLocalFilesAreNotFollowed)
{
    UrlCatcher system;
    const QString other = appDir + u8("other.htm");
    writeFile(other, "<html><body id=other>other</body></html>");
    // One link each for a local file, a web page with target _blank, mail and a phone number. The
    // file link's address is filled in as a file URL.
    CookbookRow row = sampleRow(u8("<a id=f href=\"%1\">本地</a> <a id=w href=\"https://example.invalid/r\" target=_blank>网页</a> "
                                   "<a id=m href=\"mailto:cook@example.invalid\">写信</a> <a id=t href=\"tel:123\">电话</a>")
                                    .arg(QUrl::fromLocalFile(other).toString()));
    ASSERT_TRUE(loadRecipe(row, false));
    showFrame();

    // The file and tel links are clicked first. Since the final list holds only the web and mail
    // addresses, neither of those two reached the system handlers.
    clickOn(u8("#f"));
    clickOn(u8("#t"));
    clickOn(u8("#w"));
    ASSERT_TRUE(eventually([&] { return system.opened.size() >= 1; }));
    clickOn(u8("#m"));
    ASSERT_TRUE(eventually([&] { return system.opened.size() >= 2; }));
    EXPECT_EQ(system.opened, (QList<QUrl>{QUrl(u8("https://example.invalid/r")),
                                          QUrl(u8("mailto:cook@example.invalid"))}));
    EXPECT_TRUE(js(u8("!!document.getElementById('f')")).toBool());
    // The other page's body never loaded, so the click on the file link did not navigate.
    EXPECT_FALSE(js(u8("!!document.getElementById('other')")).toBool());

    // Nor does the page get there by script of its own.
    js(u8("location.href = '%1'").arg(QUrl::fromLocalFile(other).toString()));
    // A fixed wait gives a script navigation time to happen before the check.
    QTest::qWait(300);
    EXPECT_TRUE(js(u8("!!document.getElementById('f')")).toBool());
}

// A FIFO never gets a writer: reading it would block the loader, and the
// program's exit with it.
TEST_F(PageViewTest, PicturesAreReadOnlyFromRegularFiles)
{
    const QString fifo = appDir + u8("picture/fifo.png");
    // The FIFO is created without any writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A folder whose name ends like a picture file.
    ASSERT_TRUE(QDir(appDir).mkpath(u8("picture/folder.png")));
    writeFile(appDir + u8("picture.ini"),
              Gbk::encode(u8("[File]\r\n宫保鸡丁=\\fifo.png\r\n鱼香肉丝=\\folder.png\r\n")));
    // Neither the FIFO nor the folder is a regular file, so the map gives no tag for either name.
    EXPECT_EQ(PictureTag(appDir, u8("宫保鸡丁")), QString());
    EXPECT_EQ(PictureTag(appDir, u8("鱼香肉丝")), QString());

    // Picture elements point at the FIFO, a device file that never ends and the folder, all given
    // directly in the recipe text.
    CookbookRow row = sampleRow(u8("<img id=a src=\"%1\"><img id=b src=\"/dev/zero\"><img id=c src=\"%2\">")
                                    .arg(fifo, appDir + u8("picture/folder.png")));
    ASSERT_TRUE(loadRecipe(row, true));
    const QStringList blocked = frame->blockedRequests();
    // The view's request guard lists these as refused instead of reading them.
    EXPECT_TRUE(blocked.contains(QUrl::fromLocalFile(fifo).toString())) << blocked.join(u8(" ")).toStdString();
    EXPECT_TRUE(blocked.contains(u8("file:///dev/zero"))) << blocked.join(u8(" ")).toStdString();
    frame.reset(); // and the view goes without waiting for anything
}

TEST_F(PageViewTest, HeadingToggleSurvivesElementsNamedLikeThePagesObjects)
{
    // Named img and form elements become properties of the document, so names like all and
    // document can shadow what a handler looks up there. The heading's toggle must still find its
    // block.
    CookbookRow row = sampleRow(u8("<img name=all><form name=document><img name=document>"));
    row.name = u8("宫保<img name=all>鸡丁");
    ASSERT_TRUE(loadRecipe(row, false));
    EXPECT_EQ(detailDisplay(), u8("none"));
    js(u8("document.querySelector('h1').click()"));
    EXPECT_EQ(detailDisplay(), u8("block"));
    js(u8("document.querySelector('h1').click()"));
    EXPECT_EQ(detailDisplay(), u8("none"));
}

// Elements read as raw text end at their field; the page keeps its form.
TEST_F(PageViewTest, RawTextElementsEndAtTheirField)
{
    CookbookRow row = sampleRow();
    // Each field opens an element whose content the browser reads as raw text up to its end tag.
    // Left open, it would swallow the rest of the template.
    row.ctype = u8("<xmp>炒");
    row.time = u8("<textarea>20");
    row.stype = u8("<title>禽肉");
    row.taste = u8("<style>麻辣");
    row.season = u8("<plaintext>四季");
    row.style = u8("<XMP>川菜</xmp>");
    ASSERT_TRUE(loadRecipe(row, false));
    // Six bold labels in the detail block and one hr as a direct child of the body show that the
    // template after the fields was parsed as markup.
    EXPECT_EQ(js(u8("document.querySelectorAll('#detail > b').length")).toInt(), 6);
    EXPECT_EQ(js(u8("document.querySelectorAll('body > hr').length")).toInt(), 1);
    EXPECT_TRUE(js(u8("document.body.textContent.includes('爆炒出锅')")).toBool());
    // The textarea holds only its own field's value.
    EXPECT_EQ(js(u8("document.querySelector('textarea').value")).toString(), u8("20"));
    js(u8("document.querySelector('h1').click()"));
    EXPECT_EQ(detailDisplay(), u8("block"));
}

#include "test_pageview.moc"
