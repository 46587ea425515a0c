// The light page view draws the recipe pages the program ships: a recipe
// of the built library in each page style of the program folder, drawn
// offscreen to an image.

#include "DataAccess.h"
#include "IniFileIO.h"
#include "LightPage.h"
#include "ShowCookBook.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "testfiles.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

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

} // namespace
