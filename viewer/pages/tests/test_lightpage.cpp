// The light page view draws the recipe pages the program ships: a recipe
// of the built library in each page style of the program folder, drawn
// offscreen to an image.

#include "DataAccess.h"
#include "IniFileIO.h"
#include "LightPage.h"
#include "LightPagePrint.h"
#include "LightPageView.h"
#include "ShowCookBook.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QString plain(const QByteArray &scrambled)
{
    return Gbk::decode(StringCryp::UnscrambleText(scrambled));
}

// A picture no page style draws by itself: orange with a blue bar.
QImage dishPicture()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x80, 0x00));
    QPainter(&image).fillRect(0, 200, 320, 40, QColor(0x00, 0x40, 0xC0));
    return image;
}

// A copy of the program folder's styles and library, with a picture for
// the recipe the test shows.
class ShippedPages : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + "/";
        const QDir shipped(QStringLiteral(KS_PROGRAM_DIR));
        styles = QDir(shipped.filePath("style")).entryList({"*.css"}, QDir::Files, QDir::Name);
        styles.removeAll("temp.css");
        ASSERT_EQ(styles.size(), 5);
        ASSERT_TRUE(QDir().mkpath(app + "style") && QDir().mkpath(app + "data") && QDir().mkpath(app + "picture"));
        for (const QString &css : std::as_const(styles))
            ASSERT_TRUE(QFile::copy(shipped.filePath("style/" + css), app + "style/" + css));
        ASSERT_TRUE(QFile::copy(shipped.filePath("data/cookbook.mdb"), app + "data/cookbook.mdb"));

        TMainDataModule store(app);
        QString error;
        ASSERT_TRUE(store.OpenMDBExecute(&error)) << error.toStdString();
        // A recipe with a method of several steps, so that the order of
        // its lines shows.
        for (const IndexRow &entry : store.indexRows("style", "ctype", 40)) {
            const std::optional<CookbookRow> found = store.recipe(entry.locator);
            if (found && plain(found->cooking).count('\n') >= 3) {
                row = *found;
                break;
            }
        }
        ASSERT_FALSE(row.name.isEmpty());
        ASSERT_TRUE(dishPicture().save(app + "picture/dish.png", "PNG"));
        IniFile map(app + "picture.ini");
        map.writeString("File", row.name, "\\dish.png");
        ASSERT_TRUE(map.save());
    }

    QTemporaryDir dir;
    QString app;
    QStringList styles;
    CookbookRow row;
};

// Draws `page` laid out `width` pixels wide on an image of its height.
QImage drawn(LightPage &page, int width)
{
    page.layout(width, 600);
    QImage image(width, std::max(1, page.height()), QImage::Format_RGB32);
    image.fill(page.backgroundColor());
    QPainter painter(&image);
    page.draw(&painter, image.rect());
    return image;
}

TEST_F(ShippedPages, DrawEveryStyleWithTextInOrderHeadingAndPicture)
{
    const QString shots = qEnvironmentVariable("KS_LIGHTPAGE_SHOTS");
    for (const QString &css : std::as_const(styles)) {
        SCOPED_TRACE(css.toStdString());
        LightPage page(app);
        page.setHtml(BuildRecipePage(row, true, app + "style/" + css, app));
        const QImage image = drawn(page, 800);
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QFileInfo(css).baseName() + ".png"));

        // Every piece of the document's text was drawn, once, in order.
        const QList<LightPage::TextRun> runs = page.textRuns();
        ASSERT_FALSE(runs.isEmpty());
        QString text;
        for (const LightPage::TextRun &run : runs)
            text += run.text;
        EXPECT_EQ(withoutBlanks(text), withoutBlanks(page.documentText()));

        // The recipe's own lines come in the order the recipe has them.
        QStringList lines{row.name, row.ctype, row.time, row.stype, row.taste, row.season, row.style};
        lines += plain(row.source).split('\n');
        lines += plain(row.cooking).split('\n');
        const QString flat = withoutBlanks(text);
        qsizetype at = 0;
        for (const QString &line : std::as_const(lines)) {
            const QString wanted = withoutBlanks(line);
            if (wanted.isEmpty())
                continue;
            const qsizetype found = flat.indexOf(wanted, at);
            EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString();
            if (found >= 0)
                at = found + wanted.size();
        }

        // The heading is the name, first, at the top and larger than the
        // rest; the lines below it run down the page.
        QString heading;
        for (const LightPage::TextRun &run : runs) {
            if (run.box.top() == runs.first().box.top())
                heading += run.text;
        }
        EXPECT_EQ(heading, row.name);
        EXPECT_LT(runs.first().box.top(), 80);
        QList<int> sizes;
        for (const LightPage::TextRun &run : runs)
            sizes << run.pixelSize;
        std::sort(sizes.begin(), sizes.end());
        EXPECT_GT(runs.first().pixelSize, sizes[sizes.size() / 2]);
        EXPECT_GT(runs.last().box.top(), runs.first().box.bottom());
        for (const LightPage::TextRun &run : runs)
            EXPECT_TRUE(image.rect().contains(run.box.center())) << run.text.toStdString();

        // The picture: 160 pixels high as the page asks, its width kept in
        // proportion, below the heading, and drawn there.
        const QList<LightPage::PictureRun> pictures = page.pictureRuns();
        ASSERT_EQ(pictures.size(), 1);
        const QRect box = pictures.first().box;
        EXPECT_EQ(box.height(), 160);
        EXPECT_NEAR(box.width(), 213, 1);
        EXPECT_GT(box.top(), runs.first().box.bottom());
        EXPECT_TRUE(image.rect().contains(box));
        EXPECT_EQ(image.pixelColor(box.center()), QColor(0xFF, 0x80, 0x00));
        EXPECT_EQ(image.pixelColor(box.center().x(), box.bottom() - 4), QColor(0x00, 0x40, 0xC0));

        // Not blank: text in its colours over the background.
        QSet<QRgb> colours;
        int unlike = 0;
        const QRgb background = page.backgroundColor().rgb();
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                colours.insert(pixel);
                unlike += pixel != background;
            }
        }
        EXPECT_GT(colours.size(), 20);
        EXPECT_GT(unlike, image.width() * image.height() / 4 / 20);
    }
}

// The front page and the help pages, with their tables, lists and inline
// styles: all their text is drawn, in order, inside the page.
TEST(ShippedDocuments, DrawAllTheirTextInOrder)
{
    const QDir program(QStringLiteral(KS_PROGRAM_DIR));
    QStringList pages{program.filePath("front/front.htm")};
    for (const QString &help : QDir(program.filePath("help")).entryList({"*.htm"}, QDir::Files, QDir::Name))
        pages << program.filePath("help/" + help);
    ASSERT_GE(pages.size(), 10);
    const QString shots = qEnvironmentVariable("KS_LIGHTPAGE_SHOTS");
    for (const QString &path : std::as_const(pages)) {
        SCOPED_TRACE(path.toStdString());
        LightPage page(program.path(), {QFileInfo(path).dir().dirName()});
        page.setHtml(QString::fromUtf8(readFile(path)), QUrl::fromLocalFile(path).toString());
        const QImage image = drawn(page, 800);
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QFileInfo(path).baseName() + ".png"));
        QString text;
        // litehtml draws the boxes of a page before its text, and with
        // them the numbers of ordered lists.
        QList<LightPage::TextRun> runs = page.textRuns();
        static const QRegularExpression number(QStringLiteral("^\\d+\\.$"));
        while (!runs.isEmpty() && number.match(runs.first().text).hasMatch())
            runs.removeFirst();
        for (const LightPage::TextRun &run : std::as_const(runs)) {
            text += run.text;
            EXPECT_TRUE(QRect(0, 0, 800, page.height()).intersects(run.box)) << run.text.toStdString();
        }
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(withoutBlanks(text), withoutBlanks(page.documentText()));
    }
}

// A picture with transparent parts shows the page through them, and a
// picture the loader refuses is simply left out.
TEST_F(ShippedPages, DrawsTransparentPicturesOverThePage)
{
    QImage ring(40, 40, QImage::Format_ARGB32);
    ring.fill(Qt::transparent);
    QPainter(&ring).fillRect(10, 10, 20, 20, Qt::red);
    ASSERT_TRUE(ring.save(app + "picture/ring.png", "PNG"));
    LightPage page(app);
    page.setHtml(QStringLiteral("<body style='margin:0;background:#F0F8F0'><img src='picture/ring.png'>"
                                "<img src='data/cookbook.mdb' width=40 height=40></body>"));
    const QImage image = drawn(page, 200);
    ASSERT_EQ(page.pictureRuns().size(), 1);
    const QRect box = page.pictureRuns().first().box;
    EXPECT_EQ(box.size(), QSize(40, 40));
    EXPECT_EQ(image.pixelColor(box.topLeft() + QPoint(2, 2)), QColor(0xF0, 0xF8, 0xF0));
    EXPECT_EQ(image.pixelColor(box.center()), QColor(Qt::red));
}

// Markup from a package nested without end is drawn, not a crash.
TEST(LightPageInput, DeeplyNestedMarkupIsDrawn)
{
    QTemporaryDir dir;
    LightPage page(dir.path());
    page.setHtml(QStringLiteral("<body>") + QStringLiteral("<b>").repeated(30000) + QString::fromUtf8("深")
                 + QStringLiteral("</b>").repeated(30000) + QString::fromUtf8("<p>后文</p></body>"));
    const QImage image = drawn(page, 400);
    QString text;
    for (const LightPage::TextRun &run : page.textRuns())
        text += run.text;
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("后文")));
}

// The recipe's lines, in page order, that every drawing must show.
QStringList recipeLines(const CookbookRow &row)
{
    QStringList lines{row.name};
    lines += plain(row.source).split('\n');
    lines += plain(row.cooking).split('\n');
    return lines;
}

// The first line of `lines` missing from `text` (after what came before
// it); empty when all are there in order.
QString firstMissing(const QString &text, const QStringList &lines)
{
    const QString flat = withoutBlanks(text).normalized(QString::NormalizationForm_KC);
    qsizetype at = 0;
    for (const QString &line : lines) {
        const QString wanted = withoutBlanks(line).normalized(QString::NormalizationForm_KC);
        const qsizetype found = flat.indexOf(wanted, at);
        if (found < 0)
            return line;
        // Each line once: a line cut at a sheet's end is not repeated.
        if (flat.indexOf(wanted, found + 1) >= 0 && wanted.size() > 8)
            return line + QStringLiteral(" (twice)");
        at = found + wanted.size();
    }
    return {};
}

// Printing: a long page over several sheets of paper loses no line at the
// sheet ends, and each sheet is drawn at the paper's width.
TEST_F(ShippedPages, PrintsToPdfPageByPageWithoutLosingText)
{
    LightPage page(app);
    page.setHtml(BuildRecipePage(row, true, app + "style/bigprint.css", app));
    QByteArray pdf;
    QBuffer out(&pdf);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&out);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        QString error;
        ASSERT_TRUE(DrawLightPagePages(page, &writer, &error)) << error.toStdString();
    }
    out.close();
    QBuffer in(&pdf);
    in.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&in);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    EXPECT_GE(document.pageCount(), 3);
    QString text;
    const QString shots = qEnvironmentVariable("KS_LIGHTPAGE_SHOTS");
    for (int i = 0; i < document.pageCount(); ++i) {
        text += document.getAllText(i).text();
        if (!shots.isEmpty())
            document.render(i, QSize(420, 595)).save(QDir(shots).filePath(QStringLiteral("sheet%1.png").arg(i + 1)));
    }
    // The PDF's text names some characters by the code of a radical drawn
    // with the same glyph of the font (U+2F69 for 白, U+2EDD for 食), and
    // the en dash by the figure dash: the PDF writer maps each glyph to one
    // code. Compatibility folding (in firstMissing) maps the first kind
    // back, this table the others.
    const std::pair<char16_t, char16_t> sameGlyph[] = {
        {u'\u2012', u'\u2013'},
        {u'\u2EDD', u'食'}, {u'\u2EC5', u'见'}, {u'\u2ED3', u'长'}, {u'\u2ED4', u'门'},
        {u'\u2EE2', u'马'}, {u'\u2EC9', u'贝'}, {u'\u2EDB', u'风'}, {u'\u2EDC', u'飞'},
        {u'\u2EDA', u'页'}, {u'\u2ED8', u'青'}, {u'\u2EE5', u'鱼'},
        {u'\u2EE6', u'鸟'}, {u'\u2EE8', u'麦'}, {u'\u2EE9', u'黄'}, {u'\u2EEC', u'齐'},
        {u'\u2EEE', u'齿'}, {u'\u2EF3', u'龟'}, {u'\u2EC4', u'西'}, {u'\u2EE4', u'鬼'},
    };
    for (const auto &[named, character] : sameGlyph)
        text.replace(QChar(named), QChar(character));
    EXPECT_EQ(firstMissing(text, recipeLines(row)), QString()) << text.toStdString();

    // Drawing nothing fails with a reason.
    LightPage empty(app);
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter writer(&nowhere);
    QString error;
    EXPECT_FALSE(DrawLightPagePages(empty, &writer, &error));
    EXPECT_FALSE(error.isEmpty());
}

QWheelEvent ctrlWheel(QWidget *on, int delta)
{
    const QPointF at(on->width() / 2.0, on->height() / 2.0);
    return QWheelEvent(at, on->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                       Qt::NoScrollPhase, false);
}

// The view lays the page out at its width, scrolls it, and zooms it with
// Ctrl+wheel and back with Ctrl+0.
TEST_F(ShippedPages, ViewScrollsAndZooms)
{
    LightPageView view(app);
    view.resize(600, 400);
    view.show();
    view.setHtml(BuildRecipePage(row, true, app + "style/softgreen.css", app));
    QScrollBar *bar = view.verticalScrollBar();
    const int range = bar->maximum();
    EXPECT_GT(range, 0);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    const QImage top = view.viewport()->grab().toImage();
    bar->setValue(range);
    const QImage bottom = view.viewport()->grab().toImage();
    EXPECT_NE(top, bottom);
    // The end of the method is on screen at the bottom.
    QString shown;
    for (const LightPage::TextRun &run : view.page().textRuns())
        shown += run.text;
    EXPECT_TRUE(withoutBlanks(shown).contains(withoutBlanks(recipeLines(row).last())));

    QSignalSpy zoomed(&view, &LightPageView::zoomChanged);
    QWheelEvent in = ctrlWheel(view.viewport(), 240);
    QApplication::sendEvent(view.viewport(), &in);
    EXPECT_NEAR(view.zoom(), 1.21, 0.001);
    EXPECT_GT(bar->maximum(), range);
    QWheelEvent outward = ctrlWheel(view.viewport(), -120 * 40);
    QApplication::sendEvent(view.viewport(), &outward);
    EXPECT_EQ(view.zoom(), LightPageView::SmallestZoom);
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view.zoom(), 1.0);
    EXPECT_EQ(bar->maximum(), range);
    EXPECT_EQ(zoomed.count(), 3);

    // A narrower view wraps the page into more lines.
    view.resize(300, 400);
    EXPECT_GT(bar->maximum(), range);

    const QString shots = qEnvironmentVariable("KS_LIGHTPAGE_SHOTS");
    if (!shots.isEmpty()) {
        view.resize(700, 900);
        view.setHtml(BuildRecipePage(row, true, app + "style/softgreen.css", app, 2));
        view.grab().save(QDir(shots).filePath("view-servings2.png"));
    }
}

// A click on a recipe page's heading is reported, so that its details can
// be shown or hidden; a click elsewhere is not.
TEST_F(ShippedPages, ViewReportsHeadingClicks)
{
    LightPageView view(app);
    view.resize(600, 400);
    view.show();
    view.setHtml(BuildRecipePage(row, false, app + "style/softgreen.css", app));
    view.viewport()->grab();
    const QList<LightPage::TextRun> runs = view.page().textRuns();
    ASSERT_GE(runs.size(), 2);
    QSignalSpy heading(&view, &LightPageView::headingClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, runs.last().box.center());
    EXPECT_EQ(heading.count(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, runs.first().box.center());
    EXPECT_EQ(heading.count(), 1);
}

// A click on a link to the web or to mail is reported; a click on any other
// link goes nowhere.
TEST_F(ShippedPages, ViewReportsOnlyOutsideLinks)
{
    LightPageView view(app);
    view.resize(600, 400);
    view.show();
    view.setHtml(QString::fromUtf8("<body style='margin:0'>"
                                   "<p><a href='https://example.com/recipes'>网页</a></p>"
                                   "<p><a href='mailto:cook@example.com'>邮件</a></p>"
                                   "<p><a href='file:///etc/passwd'>文件</a></p>"
                                   "<p><a href='javascript:alert(1)'>脚本</a></p></body>"));
    view.viewport()->grab();
    QSignalSpy links(&view, &LightPageView::linkActivated);
    int line = -1;
    for (const LightPage::TextRun &run : view.page().textRuns()) {
        // One click a link.
        if (run.box.top() == line)
            continue;
        line = run.box.top();
        QTest::mouseMove(view.viewport(), run.box.center());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, run.box.center());
    }
    ASSERT_EQ(links.count(), 2);
    EXPECT_EQ(links.at(0).at(0).toUrl(), QUrl("https://example.com/recipes"));
    EXPECT_EQ(links.at(1).at(0).toUrl(), QUrl("mailto:cook@example.com"));
}

} // namespace
