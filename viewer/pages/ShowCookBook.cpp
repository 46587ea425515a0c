#include "ShowCookBook.h"

#include "CssEdit.h"
#include "IniFileIO.h"
#include "PageSanitizer.h"
#include "ServingScale.h"
#include "StringCryp.h"
#include "gbktext.h"
#include "savefile.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

namespace {

// "<p>" and two ideographic spaces open every paragraph of the long texts.
const QString ParagraphStart = QStringLiteral("<p>\u3000\u3000");

QString plainText(const QByteArray &scrambled)
{
    return Gbk::decode(StringCryp::UnscrambleText(scrambled));
}

QString inFolder(const QString &dir, const QString &name)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir + name;
    return dir + u'/' + name;
}

} // namespace

QString FindRecipePicture(const QString &appDir, const QString &name)
{
    const IniFile map(inFolder(appDir, QStringLiteral("picture.ini")));
    const QString value = map.readString(QStringLiteral("File"), name);
    if (value.isEmpty())
        return {};
    QString path = value;
    if (value.startsWith(u'\\')) {
        QString file = value.mid(1);
        file.replace(u'\\', u'/');
        path = inFolder(appDir, QStringLiteral("picture/") + file);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

QString PictureTag(const QString &appDir, const QString &name)
{
    const QString path = FindRecipePicture(appDir, name);
    if (path.isEmpty())
        return {};
    // As an address: "#", "?", spaces and quotes in a file name would
    // otherwise cut the path short or end the attribute.
    const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    return QStringLiteral("<img src=\"") + url + QStringLiteral("\" height=160>");
}

PlaceholderPairs RecipePagePairs(const CookbookRow &row, bool withDetails,
                                 const QString &cssPath, const QString &appDir,
                                 double servings)
{
    using PageSanitizer::CleanMarkup;
    // Scaled after cleaning: what is inserted around an amount is our own
    // markup, and the cleaner has already decided what the recipe's may be.
    const QString source = ServingScale::scaleHtml(CleanMarkup(plainText(row.source)), servings);
    const QString cooking = CleanMarkup(plainText(row.cooking));
    QString name = CleanMarkup(row.name);
    const QString heading = ServingScale::factorHeading(servings);
    if (!heading.isEmpty())
        name += QStringLiteral("<br><small class=\"servings\" style=\"font-size:50%\">%1</small>").arg(heading);

    PlaceholderPairs pairs = {
        {QStringLiteral("<!#css>"), cssPath},
        {QStringLiteral("<!#name>"), name},
        {QStringLiteral("<!#style>"), CleanMarkup(row.style)},
        {QStringLiteral("<!#time>"), CleanMarkup(row.time)},
        {QStringLiteral("<!#stype>"), CleanMarkup(row.stype)},
        {QStringLiteral("<!#taste>"), CleanMarkup(row.taste)},
        {QStringLiteral("<!#season>"), CleanMarkup(row.season)},
        {QStringLiteral("<!#ctype>"), CleanMarkup(row.ctype)},
        // Only the line feed opens a paragraph; a CR before it stays and
        // becomes a line break of the page text.
        {QStringLiteral("<!#source>"),
         ParagraphStart + ReplaceAll(source, QStringLiteral("\n"), ParagraphStart) + QStringLiteral("<br>")},
        {QStringLiteral("<!#cooking>"),
         ParagraphStart + ReplaceAll(cooking, QStringLiteral("\n"), ParagraphStart)},
        // Dropping the attribute that hides the detail block shows it from
        // the start; an empty key leaves the page alone.
        {withDetails ? QStringLiteral("style=\"display:none\"") : QString(), QString()},
        {QStringLiteral("<!#img>"), PictureTag(appDir, row.name)},
    };
    return pairs;
}

QString BuildRecipePage(const CookbookRow &row, bool withDetails,
                        const QString &cssPath, const QString &appDir, double servings)
{
    return FillPageTemplate(RecipePagePairs(row, withDetails, cssPath, appDir, servings));
}

namespace {

QString mimeTypeOfPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format == "jpg" || format == "jpeg")
        return QStringLiteral("image/jpeg");
    if (format == "svg")
        return QStringLiteral("image/svg+xml");
    if (format.isEmpty())
        return QStringLiteral("application/octet-stream");
    return QStringLiteral("image/") + QString::fromLatin1(format);
}

// The picture element with the picture itself as its source.
QString embeddedPictureTag(const QString &appDir, const QString &name)
{
    const QString path = FindRecipePicture(appDir, name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("<img src=\"data:%1;base64,%2\" height=160>")
        .arg(mimeTypeOfPicture(path), QString::fromLatin1(file.readAll().toBase64()));
}

// The sheet's text as a style element; a "</style" inside it would end
// the element early and is escaped the CSS way.
QString styleElement(const QString &cssPath)
{
    QString css;
    QFile file(cssPath);
    if (file.open(QIODevice::ReadOnly))
        css = CssTextFromBytes(file.readAll());
    static const QRegularExpression endTag(QStringLiteral("</(style)"), QRegularExpression::CaseInsensitiveOption);
    css.replace(endTag, QStringLiteral("<\\/\\1"));
    return QStringLiteral("<style type=\"text/css\">\r\n") + css + QStringLiteral("\r\n</style>");
}

} // namespace

QString BuildStandalonePage(const CookbookRow &row, bool withDetails, const QString &cssPath, const QString &appDir,
                            double servings)
{
    // The template's sheet link and picture are filled with markers that no
    // field can hold once cleaned, then replaced whole.
    const QString sheetMarker = QStringLiteral("\x01sheet\x01");
    PlaceholderPairs pairs = RecipePagePairs(row, withDetails, sheetMarker, appDir, servings);
    for (auto &pair : pairs) {
        if (pair.key == QLatin1String("<!#img>"))
            pair.value = embeddedPictureTag(appDir, row.name);
    }
    QString page = FillPageTemplate(pairs);
    page.replace(QStringLiteral("<link href=\"%1\" type=text/css rel=Stylesheet>").arg(sheetMarker),
                 styleElement(cssPath));
    page.replace(QStringLiteral("<TITLE>Main</TITLE>"),
                 QStringLiteral("<TITLE>") + row.name.toHtmlEscaped() + QStringLiteral("</TITLE>"));
    page.replace(QStringLiteral("charset=gb2312"), QStringLiteral("charset=utf-8"));
    return page;
}

bool SaveStandalonePage(const QString &fileName, const CookbookRow &row, bool withDetails, const QString &cssPath,
                        const QString &appDir, QString *error, double servings)
{
    return SaveWholeFile(fileName, BuildStandalonePage(row, withDetails, cssPath, appDir, servings).toUtf8(), error);
}

QString RecipeToText(const CookbookRow &row, bool withDetails, double servings)
{
    QStringList entries;
    entries << row.name;
    const QString heading = ServingScale::factorHeading(servings);
    if (!heading.isEmpty())
        entries << heading;
    entries << QString();
    if (withDetails) {
        // ASCII colons here, unlike the page, and a different order.
        entries << QStringLiteral("菜系:\u3000\u3000\u3000") + row.style
                << QStringLiteral("时间:\u3000\u3000\u3000") + row.time
                << QStringLiteral("食材类型:\u3000") + row.stype
                << QStringLiteral("味道:\u3000\u3000\u3000") + row.taste
                << QStringLiteral("适宜季节:\u3000") + row.season
                << QStringLiteral("烹调类型:\u3000") + row.ctype
                << QString();
    }
    entries << QStringLiteral("原料:\u3000\u3000") << ServingScale::scaleText(plainText(row.source), servings)
            << QString()
            << QStringLiteral("做法:\u3000\u3000") << plainText(row.cooking);
    QString text;
    for (const QString &entry : std::as_const(entries))
        text += entry + QStringLiteral("\r\n");
    return text;
}

bool SaveRecipeAsText(const QString &fileName, const CookbookRow &row, bool withDetails,
                      QString *error, double servings)
{
    return SaveWholeFile(fileName, Gbk::encode(EndLinesWithCrLf(RecipeToText(row, withDetails, servings))),
                         error);
}

void CopyRecipeText(const CookbookRow &row, bool withDetails, double servings)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(RecipeToText(row, withDetails, servings));
}

QString ResolveStylePath(const QString &appDir, const QString &cssfileSetting)
{
    QString wanted = cssfileSetting;
    wanted.replace(u'\\', u'/');
    const bool absolute = QDir::isAbsolutePath(wanted);
    const QString converted = absolute ? wanted : inFolder(appDir, wanted);
    if (QFileInfo::exists(converted))
        return converted;

    // Walk the parts below the known folder, taking the part as written
    // when it exists and otherwise the entry that differs only in case.
    QString found = absolute ? QStringLiteral("/") : appDir;
    const QStringList parts = wanted.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString direct = inFolder(found, part);
        if (part == u"." || part == u".." || QFileInfo::exists(direct)) {
            found = direct;
            continue;
        }
        QStringList entries = QDir(found.isEmpty() ? QStringLiteral(".") : found)
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot,
                                             QDir::Name);
        QString match;
        for (const QString &entry : std::as_const(entries)) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return converted;
        found = inFolder(found, match);
    }
    return found;
}
