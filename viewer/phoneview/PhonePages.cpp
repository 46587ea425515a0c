/*
 * Answers each phone request with a page built from the recipe store. answer() decodes the query
 * and stores the link prefix. It then rereads the colours if the style sheet changed, and
 * dispatches by method and path to the search, index, recipe, steps, picture, today, week and list
 * pages. nav(), recipeLink() and the page builders read m_base and m_colours, so they rely on
 * answer() having set both for the current request. Unknown paths and malformed numbers get the
 * bare 404 of notFound(). The only change a phone can make is to a shopping-list tick, and it goes
 * through POST /list.
 */
#include "PhonePages.h"

#include "CssEdit.h"
#include "DataAccess.h"
#include "PhoneHtml.h"
#include "ServingScale.h"
#include "ShoppingTotals.h"
#include "ShowCookBook.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>
#include <QStringDecoder>

#include <optional>

using PhoneHtml::escaped;

namespace {

// The index as the main window groups it: the field a phone picks and the
// one its recipes are grouped by beneath.
struct Grouping
{
    const char *field;
    const char *second;
    const char *label;
};

// Also the whitelist for the "by" value: any field not in this table is never passed to the store.
const Grouping Groupings[] = {
    {"style", "ctype", "菜系"},       {"taste", "ctype", "口味"},    {"stype", "ctype", "食材类别"},
    {"ctype", "taste", "烹调类别"}, {"season", "ctype", "适宜季节"},
};

// Points into the static table, so the pointer stays valid. Null makes indexPage() list the
// groupings.
const Grouping *groupingOf(const QString &field)
{
    for (const Grouping &grouping : Groupings) {
        if (field == QLatin1String(grouping.field))
            return &grouping;
    }
    return nullptr;
}

// A blank value gets a placeholder label, while links keep the raw value so that it still matches.
QString shownValue(const QString &value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("（未分类）") : value;
}

// The query's fields, decoded; nothing when a value is not valid UTF-8
// (overlong forms included) or holds a control character.
std::optional<QHash<QString, QString>> readQuery(const QByteArray &query)
{
    // insert() replaces, so a repeated name keeps its last value.
    QHash<QString, QString> fields;
    const QList<QByteArray> pairs = query.split('&');
    // Empty pairs count too: "a&&b" makes three.
    if (pairs.size() > 16)
        return std::nullopt;
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // '+' becomes a blank before percent decoding, so "%2B" still yields a plus sign.
        value.replace('+', ' ');
        // Names are not checked as UTF-8. fromLatin1() maps each byte to one character, so a
        // non-ASCII name just never matches a field the pages look for.
        name = QByteArray::fromPercentEncoding(name);
        value = QByteArray::fromPercentEncoding(value);
        // A fresh stateless decoder for each value, so that one value's error cannot spill into
        // the next.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(value);
        if (decoder.hasError())
            return std::nullopt;
        for (const QChar c : text) {
            // Tab is refused here as well, unlike in the HTTP head.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return std::nullopt;
        }
        fields.insert(QString::fromLatin1(name), text);
    }
    return fields;
}

std::optional<RowLocator> readLocator(const QByteArray &digits)
{
    // At most 18 digits always fit in a qint64. Leading zeros are allowed: "007" reads as 7.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return digits.toLongLong();
}

// The Monday of the week holding the date given ("2026-12-14"), or of
// this week.
QDate weekOf(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid() || date.year() < 1900 || date.year() > 2200)
        date = QDate::currentDate();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Sunday moves back 6 days and a
    // Monday stays where it is.
    return date.addDays(1 - date.dayOfWeek());
}

double readServings(const QString &text)
{
    bool ok = false;
    const double wanted = text.toDouble(&ok);
    // Only an exact member of the factor list is taken; the 1e-9 tolerance absorbs parsing.
    // Anything else, an empty value included, gives 1.
    for (const double factor : ServingScale::factors()) {
        if (ok && qAbs(factor - wanted) < 1e-9)
            return factor;
    }
    return 1;
}

QString plainText(const QByteArray &scrambled)
{
    return Gbk::decode(StringCryp::UnscrambleText(scrambled));
}

QString paragraphs(const QString &text)
{
    QString html;
    // Each non-blank line becomes one trimmed, escaped paragraph; blank lines are dropped.
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            html += QStringLiteral("<p>") + escaped(line.trimmed()) + QStringLiteral("</p>");
    }
    return html;
}

} // namespace

PhonePages::PhonePages(TMainDataModule &store, const QString &appDir)
    : m_store(store)
    , m_appDir(appDir)
{
}

HttpAnswer PhonePages::answer(const QByteArray &method, const QByteArray &base, const QByteArray &path,
                              const QByteArray &query, const QByteArray &body)
{
    // A bad query gives 400 on every path, before anything else is read.
    const std::optional<QHash<QString, QString>> fields = readQuery(query);
    if (!fields)
        return HttpAnswer::withStatus(400);
    m_base = QString::fromLatin1(base);
    readColours();
    // Computed for every request, though only the week and list answers use it.
    const QDate week = weekOf(fields->value(QStringLiteral("from")));
    if (method == "POST") {
        // The list's ticks are the only thing a phone may change.
        const std::optional<QHash<QString, QString>> form = readQuery(body);
        if (path != "/list")
            return HttpAnswer::withStatus(path == "/" || path.startsWith("/recipe/") ? 405 : 404);
        if (!form || !form->contains(QStringLiteral("item")))
            return HttpAnswer::withStatus(400);
        // Only an exact "1" ticks; a missing value or "0" unticks.
        return tick(week, form->value(QStringLiteral("item")), form->value(QStringLiteral("ticked")) == u"1");
    }
    // HEAD gets the same answer as GET, and toBytes() leaves its body out.
    if (method != "GET" && method != "HEAD")
        return HttpAnswer::withStatus(405);
    if (path == "/week")
        return weekPage(week);
    if (path == "/list")
        return listPage(week);
    if (path == "/list/ticks")
        return listTicks(week);

    if (path == "/" || path.isEmpty())
        return startPage(fields->value(QStringLiteral("q")).left(MaxKeyLength));
    if (path == "/index")
        return indexPage(fields->value(QStringLiteral("by")), fields->value(QStringLiteral("v")),
                         fields->contains(QStringLiteral("v")));
    if (path == "/today")
        return todayPage();
    // Tested before the plain recipe path, which would also match. mid(8, size - 14) strips
    // "/recipe/" and "/steps": "/recipe/12/steps" gives "12". A bad number falls through, and the
    // next branch then sees "12/steps", which readLocator() refuses.
    if (path.startsWith("/recipe/") && path.endsWith("/steps")) {
        if (const auto locator = readLocator(path.mid(8, path.size() - 8 - 6)))
            return stepsPage(*locator);
    }
    if (path.startsWith("/recipe/")) {
        if (const auto locator = readLocator(path.mid(8)))
            return recipePage(*locator, readServings(fields->value(QStringLiteral("x"))));
    }
    if (path.startsWith("/picture/")) {
        if (const auto locator = readLocator(path.mid(9)))
            return picture(*locator);
    }
    return HttpAnswer::notFound();
}

void PhonePages::readColours()
{
    // The callback is optional; without it the path is empty and the colours are the defaults.
    const QString path = styleSheetPath ? styleSheetPath() : QString();
    const QFileInfo file(path);
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    // Reread only when the path or its modification time changes, so an unchanged sheet costs one
    // file lookup per request.
    if (path != m_stylePath || modified != m_styleTime) {
        m_stylePath = path;
        m_styleTime = modified;
        // A file that fails to open or is 256 KiB or larger gives the default colours.
        QFile sheet(path);
        // A page style sheet is a few kilobytes; a larger file is not one.
        m_colours = !path.isEmpty() && sheet.open(QIODevice::ReadOnly) && sheet.size() < 256 * 1024
            ? PhoneHtml::coloursOfStyleSheet(CssTextFromBytes(sheet.readAll()))
            : PhoneHtml::Colours();
    }
}

QString PhonePages::nav() const
{
    return QStringLiteral("<nav><a href=\"%1/\">搜索</a><a href=\"%1/index\">分类索引</a>"
                          "<a href=\"%1/today\">今日餐桌</a><a href=\"%1/week\">一周菜单</a>"
                          "<a href=\"%1/list\">购物清单</a></nav>")
        .arg(m_base);
}

QString PhonePages::recipeLink(RowLocator locator, const QString &name, double servings) const
{
    QString href = m_base + QStringLiteral("/recipe/") + QString::number(locator);
    // The default servings carry no "x", so it has a single address.
    if (servings != 1)
        href += QStringLiteral("?x=") + QString::number(servings);
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href, escaped(name));
}

HttpAnswer PhonePages::startPage(const QString &key)
{
    QString body = QStringLiteral("<h1>手机看菜谱</h1>") + nav();
    body += QStringLiteral("<form method=\"get\" action=\"%1/\" role=\"search\">"
                           "<input type=\"search\" name=\"q\" maxlength=\"%2\" value=\"%3\" "
                           "placeholder=\"菜名、食材或拼音\" aria-label=\"搜索菜谱\">"
                           "<button type=\"submit\">搜索</button></form>")
                .arg(m_base)
                .arg(MaxKeyLength)
                .arg(escaped(key));
    // With no key the page shows only the search form and the recipe count.
    if (key.isEmpty()) {
        body += QStringLiteral("<p class=\"meta\">菜谱库里有 %1 个菜谱。输入菜名、食材、拼音或拼音首字母查找，"
                               "也可以按分类索引找。</p>")
                    .arg(m_store.recipeCount());
        return PhoneHtml::page(QStringLiteral("手机看菜谱"), body, m_colours);
    }

    QList<TMainDataModule::SearchHit> byName;
    // Searches by name and by ingredient are listed separately, so one recipe can show up in both
    // lists.
    m_store.SearchCookBookName(key, byName);
    QList<TMainDataModule::SearchHit> bySource;
    m_store.SearchCookBookSource(key, bySource);
    const auto list = [this](const QList<TMainDataModule::SearchHit> &hits, const QString &heading) {
        QString html = QStringLiteral("<h2>%1（%2）</h2><ul>").arg(heading).arg(hits.size());
        // The heading shows the full number of hits, but at most MaxHits links are listed.
        for (qsizetype i = 0; i < hits.size() && i < MaxHits; ++i)
            html += QStringLiteral("<li>") + recipeLink(hits[i].locator, hits[i].name) + QStringLiteral("</li>");
        if (hits.size() > MaxHits)
            html += QStringLiteral("<li class=\"meta\">只列出前 %1 个，请把要找的写得更具体些。</li>").arg(MaxHits);
        return html + QStringLiteral("</ul>");
    };
    if (byName.isEmpty() && bySource.isEmpty())
        body += QStringLiteral("<p>没有找到含“%1”的菜谱。换一个字或拼音试试。</p>").arg(escaped(key));
    else
        body += list(byName, QStringLiteral("菜名里有")) + list(bySource, QStringLiteral("食材里有"));
    return PhoneHtml::page(QStringLiteral("搜索：") + key, body, m_colours);
}

HttpAnswer PhonePages::indexPage(const QString &field, const QString &value, bool valueGiven)
{
    QString body = QStringLiteral("<h1>分类索引</h1>") + nav();
    const Grouping *grouping = groupingOf(field);
    if (!grouping) {
        body += QStringLiteral("<ul>");
        for (const Grouping &each : Groupings) {
            body += QStringLiteral("<li><a href=\"%1/index?by=%2\">按%3</a></li>")
                        .arg(m_base, QLatin1String(each.field), QString::fromUtf8(each.label));
        }
        return PhoneHtml::page(QStringLiteral("分类索引"), body + QStringLiteral("</ul>"), m_colours);
    }

    const QString first = QLatin1String(grouping->field);
    const QString second = QLatin1String(grouping->second);
    const QList<IndexKey> keys = m_store.indexKeys(first, second);
    const QString label = QString::fromUtf8(grouping->label);
    if (!valueGiven) {
        body += QStringLiteral("<h2>按%1</h2><ul>").arg(label);
        // A first value repeats once for each second value it has, so only its first appearance is
        // listed, in the store's order.
        QStringList seen;
        for (const IndexKey &key : keys) {
            const QString text = key.first.toString();
            if (seen.contains(text))
                continue;
            seen << text;
            // The value is percent-encoded in the link and escaped in the text; "&amp;" is how '&'
            // is written inside an attribute.
            body += QStringLiteral("<li><a href=\"%1/index?by=%2&amp;v=%3\">%4</a></li>")
                        .arg(m_base, first, QString::fromLatin1(QUrl::toPercentEncoding(text)),
                             escaped(shownValue(text)));
        }
        return PhoneHtml::page(label, body + QStringLiteral("</ul>"), m_colours);
    }

    body += QStringLiteral("<h2>%1：%2</h2>").arg(label, escaped(shownValue(value)));
    bool any = false;
    for (const IndexKey &key : keys) {
        // An exact match against the stored text; each matching key adds its own subheading and
        // rows.
        if (key.first.toString() != value)
            continue;
        any = true;
        body += QStringLiteral("<h2 class=\"meta\">%1</h2><ul>").arg(escaped(shownValue(key.second.toString())));
        for (const IndexRow &row : m_store.indexKeyRows(first, second, key))
            body += QStringLiteral("<li>") + recipeLink(row.locator, row.name) + QStringLiteral("</li>");
        body += QStringLiteral("</ul>");
    }
    if (!any)
        body += QStringLiteral("<p>这一类里没有菜谱。</p>");
    return PhoneHtml::page(shownValue(value), body, m_colours);
}

HttpAnswer PhonePages::recipePage(RowLocator locator, double servings)
{
    // An unknown number gets the same 404 as a malformed one.
    const std::optional<CookbookRow> row = m_store.recipe(locator);
    if (!row)
        return HttpAnswer::notFound();
    // Names and categories are shown as typed, as the index shows them;
    // only the long texts carry markup.
    const QString name = row->name.simplified();
    QString body = QStringLiteral("<h1>%1</h1>").arg(escaped(name)) + nav();

    const QString self = m_base + QStringLiteral("/recipe/") + QString::number(locator);
    body += QStringLiteral("<form method=\"get\" action=\"%1\"><label>份量 <select name=\"x\" data-go>").arg(self);
    // The exact == compare below works because readServings() only returns members of this same
    // list.
    for (const double factor : ServingScale::factors()) {
        body += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                    .arg(QString::number(factor), factor == servings ? QStringLiteral(" selected") : QString(),
                         escaped(ServingScale::factorLabel(factor)));
    }
    body += QStringLiteral("</select></label><button type=\"submit\">换算</button></form>");
    body += QStringLiteral("<p><a href=\"%1/steps\">一步一步</a></p>").arg(self);
    const QString heading = ServingScale::factorHeading(servings);
    if (!heading.isEmpty())
        body += QStringLiteral("<p class=\"meta\">%1</p>").arg(escaped(heading));

    QStringList details;
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("菜系"), row->style},       {QStringLiteral("口味"), row->taste},
        {QStringLiteral("烹调类别"), row->ctype},   {QStringLiteral("食材类别"), row->stype},
        {QStringLiteral("适宜季节"), row->season}, {QStringLiteral("烹调时间"), row->time},
    };
    for (const auto &field : fields) {
        const QString text = field.second.simplified();
        if (!text.isEmpty())
            details << field.first + QStringLiteral("：") + escaped(text);
    }
    if (!details.isEmpty())
        body += QStringLiteral("<p class=\"meta\">") + details.join(QStringLiteral("　")) + QStringLiteral("</p>");
    // The image is shown only when a picture file is found; picture() looks it up again on its
    // own.
    if (!FindRecipePicture(m_appDir, row->name).isEmpty())
        body += QStringLiteral("<img src=\"%1/picture/%2\" alt=\"%3\">")
                    .arg(m_base, QString::number(locator), escaped(name));

    body += QStringLiteral("<h2>食材</h2><ul class=\"lines\">");
    // The ingredient text is unscrambled and decoded, stripped of markup and then scaled; each
    // non-blank line becomes one item. The method text below is not scaled.
    const QString source = ServingScale::scaleText(PhoneHtml::markupToText(plainText(row->source)), servings);
    for (const QString &line : source.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            body += QStringLiteral("<li>") + escaped(line.trimmed()) + QStringLiteral("</li>");
    }
    body += QStringLiteral("</ul><h2>做法</h2>") + paragraphs(PhoneHtml::markupToText(plainText(row->cooking)));
    return PhoneHtml::page(name, body, m_colours);
}

HttpAnswer PhonePages::picture(RowLocator locator)
{
    const std::optional<CookbookRow> row = m_store.recipe(locator);
    if (!row)
        return HttpAnswer::notFound();
    const QString path = FindRecipePicture(m_appDir, row->name);
    if (path.isEmpty())
        return HttpAnswer::notFound();
    QImageReader reader(path);
    // The format comes from the content, not the file name, and auto-transform applies the
    // orientation stored in the file.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaled down while decoding when the longer edge exceeds PictureEdge, keeping the aspect
    // ratio: 4000×3000 becomes PictureEdge × ¾·PictureEdge.
    if (size.isValid() && qMax(size.width(), size.height()) > PictureEdge)
        reader.setScaledSize(size.scaled(PictureEdge, PictureEdge, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return HttpAnswer::notFound();

    // Always made anew: what reaches the phone is a picture we encoded,
    // never the bytes of a file on this disk.
    HttpAnswer answer;
    // The writer fills answer.body directly.
    QBuffer buffer(&answer.body);
    buffer.open(QIODevice::WriteOnly);
    const bool alpha = image.hasAlphaChannel();
    // PNG keeps transparency; any picture without an alpha channel is sent as JPEG.
    QImageWriter writer(&buffer, alpha ? "png" : "jpeg");
    if (!alpha)
        writer.setQuality(82);
    // A failed encode gets the same 404 as a missing picture.
    if (!writer.write(image))
        return HttpAnswer::notFound();
    answer.contentType = alpha ? "image/png" : "image/jpeg";
    return answer;
}

HttpAnswer PhonePages::todayPage()
{
    const QList<TodayDish> dishes = todayTable ? todayTable() : QList<TodayDish>();
    QString body = QStringLiteral("<h1>今日餐桌</h1>") + nav();
    if (dishes.isEmpty()) {
        body += QStringLiteral("<p>今日餐桌上还没有菜。在电脑上把菜谱拖到“今日餐桌”里，这里就能看到。</p>");
        return PhoneHtml::page(QStringLiteral("今日餐桌"), body, m_colours);
    }

    QStringList names;
    QList<std::pair<TodayDish, QString>> present;
    for (const TodayDish &dish : dishes) {
        const std::optional<CookbookRow> row = m_store.recipe(dish.locator);
        // Dishes whose recipe is gone, or whose ingredient names cannot be read, are left out of
        // the count and the totals.
        if (!row || !m_store.GetSourceListOf(dish.locator, names))
            continue;
        present.append({dish, plainText(row->source)});
    }
    body += QStringLiteral("<h2>菜（%1）</h2><ul>").arg(present.size());
    // Built only after the loop, once `names` holds what GetSourceListOf() gave.
    ShoppingTotals totals(names);
    for (const auto &[dish, source] : std::as_const(present)) {
        QString label = dish.name;
        // The servings label and link parameter are added only when the servings differ from 1.
        if (dish.servings != 1)
            label += QLatin1Char(' ') + ServingScale::factorLabel(dish.servings);
        body += QStringLiteral("<li>") + recipeLink(dish.locator, label, dish.servings) + QStringLiteral("</li>");
        totals.addDish(dish.name, source, dish.servings);
    }
    body += QStringLiteral("</ul><h2>要准备的食材</h2><ul>");
    // One line per ingredient name, with its total where ShoppingTotals has one.
    for (const QString &name : std::as_const(names)) {
        QString line = escaped(name);
        const QString total = totals.totalOf(name);
        if (!total.isEmpty())
            line += QStringLiteral(" <span class=\"meta\">%1</span>").arg(escaped(total));
        body += QStringLiteral("<li>") + line + QStringLiteral("</li>");
    }
    body += QStringLiteral("</ul>");
    return PhoneHtml::page(QStringLiteral("今日餐桌"), body, m_colours);
}
