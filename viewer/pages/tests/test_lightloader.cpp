// The light page view's loader: which addresses a page may read, and what
// it reads from them.

#include "PageResourceLoader.h"
#include "gbktext.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray pngBytes(QColor colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A program folder with a sheet, pictures, and what a page must not reach:
// the library, settings, a file outside, links out of the folders, a FIFO.
class Loader : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && outside.isValid());
        app = dir.path() + "/app";
        writeFile(app + "/style/softgreen.css", "body { color: #123456; }");
        writeFile(app + "/style/bg.png", pngBytes(Qt::green));
        writeFile(app + "/picture/dish.png", pngBytes(Qt::red));
        writeFile(app + QString::fromUtf8("/picture/宫保 鸡丁#1.png"), pngBytes(Qt::blue));
        writeFile(app + "/picture.ini", "[File]\n");
        writeFile(app + "/data/cookbook.mdb", "SQLite format 3");
        writeFile(outside.path() + "/secret.css", "body { color: red; }");
        QDir().mkpath(app + "/picture/folder.png");
        ASSERT_EQ(symlink(QFile::encodeName(outside.path() + "/secret.css").constData(),
                          QFile::encodeName(app + "/style/out.css").constData()), 0);
        ASSERT_EQ(symlink(QFile::encodeName(app + "/picture/dish.png").constData(),
                          QFile::encodeName(app + "/picture/same.png").constData()), 0);
        ASSERT_EQ(mkfifo(QFile::encodeName(app + "/picture/fifo.png").constData(), 0600), 0);
    }

    QTemporaryDir dir;
    QTemporaryDir outside;
    QString app;
};

struct Case
{
    const char *url;  // "@" stands for the program folder
    const char *base; // likewise; empty: none
    PageResourceLoader::Kind kind;
    const char *served; // the file read, under the program folder; empty: refused
};

constexpr auto Picture = PageResourceLoader::Picture;
constexpr auto Sheet = PageResourceLoader::StyleSheet;

const Case Cases[] = {
    // What the page builder writes: absolute paths and file addresses.
    {"@/style/softgreen.css", "", Sheet, "style/softgreen.css"},
    {"file://@/style/softgreen.css", "", Sheet, "style/softgreen.css"},
    {"file://@/picture/dish.png", "", Picture, "picture/dish.png"},
    {"file://@/picture/%E5%AE%AB%E4%BF%9D%20%E9%B8%A1%E4%B8%81%231.png", "", Picture,
     "picture/\xE5\xAE\xAB\xE4\xBF\x9D \xE9\xB8\xA1\xE4\xB8\x81#1.png"},
    // Relative to the page or to the sheet that names them.
    {"picture/dish.png", "", Picture, "picture/dish.png"},
    {"bg.png", "file://@/style/softgreen.css", Picture, "style/bg.png"},
    {"../picture/dish.png", "@/style/softgreen.css", Picture, "picture/dish.png"},
    {"dish.png", "file://@/picture/", Picture, "picture/dish.png"},
    // A sheet may use its own folder's images; a picture is no sheet.
    {"@/style/bg.png", "", Picture, "style/bg.png"},
    {"@/picture/dish.png", "", Sheet, ""},
    // A link inside the folder is read as its target.
    {"@/picture/same.png", "", Picture, "picture/dish.png"},
    // Anything else of the program folder, and ways out of the folders.
    {"@/picture.ini", "", Picture, ""},
    {"@/data/cookbook.mdb", "", Sheet, ""},
    {"@/picture/../data/cookbook.mdb", "", Picture, ""},
    {"../data/cookbook.mdb", "file://@/picture/dish.png", Picture, ""},
    {"@/style/out.css", "", Sheet, ""},
    {"/etc/passwd", "", Picture, ""},
    // Only regular files that exist.
    {"@/picture/fifo.png", "", Picture, ""},
    {"@/picture/folder.png", "", Picture, ""},
    {"@/picture/missing.png", "", Picture, ""},
    {"", "", Picture, ""},
    // No network, no other scheme, no other host.
    {"http://example.com/a.png", "", Picture, ""},
    {"https://example.com/a.css", "", Sheet, ""},
    {"//example.com/a.png", "", Picture, ""},
    {"a.png", "http://example.com/", Picture, ""},
    {"file://example.com@/picture/dish.png", "", Picture, ""},
    {"data:image/png;base64,iVBORw0KGgo=", "", Picture, ""},
    {"qrc:/style/softgreen.css", "", Sheet, ""},
    {"ftp://example.com/a.css", "", Sheet, ""},
    {"C:/Windows/win.ini", "", Sheet, ""},
};

QString fill(const char *text, const QString &app)
{
    return QString::fromUtf8(text).replace(u'@', app);
}

TEST_F(Loader, ServesOnlyTheProgramFoldersPicturesAndSheets)
{
    const PageResourceLoader loader(app);
    const QString realApp = QFileInfo(app).canonicalFilePath();
    for (const Case &c : Cases) {
        const QString url = fill(c.url, app);
        const QString got = loader.allowedPath(url, fill(c.base, app), c.kind);
        const QString want = *c.served ? realApp + u'/' + QString::fromUtf8(c.served) : QString();
        EXPECT_EQ(got.toStdString(), want.toStdString()) << c.url << " from " << c.base;
    }
}

// Help pages read their own folder too; other pages do not.
TEST_F(Loader, ServesAPagesOwnFolderWhenAsked)
{
    writeFile(app + "/help/help.css", "h1 { color: #A93226; }");
    writeFile(app + "/help/shot-main.png", pngBytes(Qt::gray));
    const PageResourceLoader plain(app);
    const PageResourceLoader help(app, {"help"});
    const QString page = QUrl::fromLocalFile(app + "/help/index.htm").toString();
    for (const char *name : {"help.css", "shot-main.png"}) {
        EXPECT_TRUE(plain.allowedPath(name, page, Picture).isEmpty()) << name;
        EXPECT_FALSE(help.allowedPath(name, page, Sheet).isEmpty()) << name;
    }
    EXPECT_TRUE(help.allowedPath("../data/cookbook.mdb", page, Picture).isEmpty());
    EXPECT_TRUE(help.allowedPath("../picture.ini", page, Sheet).isEmpty());
}

TEST_F(Loader, ReadsSheetsAsTextAndPicturesAsImages)
{
    const PageResourceLoader loader(app);
    writeFile(app + "/style/gbk.css", Gbk::encode(QString::fromUtf8("/* 柔和绿 */ h1 { color: #2E7D32; }")));
    EXPECT_EQ(loader.styleSheet(app + "/style/gbk.css", {}),
              QString::fromUtf8("/* 柔和绿 */ h1 { color: #2E7D32; }"));
    EXPECT_TRUE(loader.styleSheet(app + "/style/out.css", {}).isEmpty());

    const QImage dish = loader.picture("picture/dish.png", {});
    ASSERT_FALSE(dish.isNull());
    EXPECT_EQ(dish.size(), QSize(4, 3));
    EXPECT_EQ(dish.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(loader.picture(app + "/picture/fifo.png", {}).isNull());
    // A sheet's bytes are no picture.
    EXPECT_TRUE(loader.picture(app + "/style/softgreen.css", {}).isNull());
}

TEST_F(Loader, RefusesFilesBeyondTheirBound)
{
    const PageResourceLoader loader(app);
    QByteArray big = "body { color: #123456; }\n";
    big += QByteArray(PageResourceLoader::MostStyleSheetBytes, ' ');
    writeFile(app + "/style/big.css", big);
    EXPECT_TRUE(loader.styleSheet(app + "/style/big.css", {}).isEmpty());

    // A picture that says it is huge is not decoded.
    QImage wide(9000, 1, QImage::Format_Mono);
    wide.fill(0);
    ASSERT_TRUE(wide.save(app + "/picture/wide.png", "PNG"));
    EXPECT_TRUE(loader.picture(app + "/picture/wide.png", {}).isNull());
}

} // namespace
