// The package's header values (title, author, introduction, defaults of
// new recipes) and the category lists the settings offer.
#include "packdata.h"

#include "PackDataCommon.h"
#include "gbktext.h"

#include <QFile>

using namespace PackData;

// ---------------------------------------------------------------------------
// SelectionLists

QStringList SelectionLists::loadFile(const QString &path)
{
    // Unreadable or missing files give an empty list. Text is decoded from GBK and every line
    // break becomes LF before splitting, so CR LF, lone CR and LF files all load alike.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = Gbk::decode(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one trailing break is dropped, so a file ending in a newline gives no empty last entry.
    // For example "川菜\r\n粤菜\r\n" becomes "川菜\n粤菜", which gives two entries. Blank lines inside the
    // file stay as empty entries.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Splitting an empty text would give one empty entry, so an empty file gives no entries at
    // all.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

SelectionLists SelectionLists::load(const QString &programDir)
{
    // withSlash makes "dir" and "dir/" both end in one slash before "data/" is added. Each of the
    // six files loads on its own, so a missing file empties only its own list.
    const QString data = withSlash(programDir) + QStringLiteral("data/");
    SelectionLists lists;
    lists.season = loadFile(data + QStringLiteral("Season.txt"));
    lists.time = loadFile(data + QStringLiteral("Time.txt"));
    lists.style = loadFile(data + QStringLiteral("Style.txt"));
    lists.stype = loadFile(data + QStringLiteral("Stype.txt"));
    lists.ctype = loadFile(data + QStringLiteral("Ctype.txt"));
    lists.taste = loadFile(data + QStringLiteral("Taste.txt"));
    return lists;
}

// ---------------------------------------------------------------------------
// Header values of TPackageDataModule

TPackageInfo TPackageDataModule::headerValues() const
{
    TPackageInfo v;
    v.Title = PackageTitle;
    v.Author = PackageAuthor;
    v.Language = PackageLanguage;
    v.Intro = PackageIntro;
    v.DefStyle = DefStyle;
    v.DefTime = DefTime;
    v.DefStype = DefStype;
    v.DefCtype = DefCtype;
    v.DefSeason = DefSeason;
    v.DefTaste = DefTaste;
    v.DefFrom = DefFrom;
    return v;
}

void TPackageDataModule::setHeaderValues(const TPackageInfo &values)
{
    // The introduction is brought to CR LF and the version is cleared before comparing. Without
    // that, a box holding LF breaks would differ from the stored CR LF text and mark the package
    // changed for nothing.
    TPackageInfo next = values;
    next.Intro = toCrLf(values.Intro);
    next.Version.clear();
    // The language box is kept but never written: saving uses fixed texts.
    TPackageInfo before = headerValues();
    // Copying the new language into the "before" values means a change of language alone never
    // marks the package modified, though it is still assigned below.
    before.Language = next.Language;
    // The fields are written even when nothing differs; only the modified mark depends on the
    // comparison.
    if (next != before)
        markModified();
    PackageTitle = next.Title;
    PackageAuthor = next.Author;
    PackageLanguage = next.Language;
    PackageIntro = next.Intro;
    DefStyle = next.DefStyle;
    DefTime = next.DefTime;
    DefStype = next.DefStype;
    DefCtype = next.DefCtype;
    DefSeason = next.DefSeason;
    DefTaste = next.DefTaste;
    DefFrom = next.DefFrom;
}

HeaderValueProblem TPackageDataModule::checkHeaderValues(const TPackageInfo &values)
{
    struct Limit
    {
        const char *field;
        QString label;
        QString text;
        int width;
    };
    const Limit limits[] = {
        {"Title", QStringLiteral("菜谱包标题"), values.Title, TitleWidth},
        {"Author", QStringLiteral("作者"), values.Author, AuthorWidth},
        {"Intro", QStringLiteral("简介"), toCrLf(values.Intro), IntroWidth},
        {"DefStyle", QStringLiteral("菜系"), values.DefStyle, CategoryWidth},
        {"DefCtype", QStringLiteral("烹调类型"), values.DefCtype, CategoryWidth},
        {"DefStype", QStringLiteral("食材类型"), values.DefStype, CategoryWidth},
        {"DefSeason", QStringLiteral("适宜季节"), values.DefSeason, CategoryWidth},
        {"DefTaste", QStringLiteral("味道"), values.DefTaste, CategoryWidth},
        {"DefTime", QStringLiteral("烹调时间"), values.DefTime, CategoryWidth},
        {"DefFrom", QStringLiteral("来源"), values.DefFrom, DefaultWidth},
    };
    // Fields are checked in table order and only the first one over its width is reported; an
    // empty result means every value fits. Widths are GBK bytes, so a category of 8 bytes takes
    // four Chinese characters.
    for (const Limit &l : limits) {
        // The introduction is measured after toCrLf, so each break counts two bytes. With 598
        // bytes of text, one break gives 600 and fits, while two breaks give 602 and are refused.
        const qsizetype bytes = Gbk::byteLength(l.text);
        if (bytes > l.width) {
            QString message = tooLongText(l.label, l.width, bytes);
            if (QLatin1String(l.field) == QLatin1String("Intro"))
                message += QStringLiteral("每个换行占2个字节。");
            return {QString::fromLatin1(l.field), message};
        }
    }
    return {};
}
