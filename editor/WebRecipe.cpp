#include "WebRecipe.h"

#include "TextImport.h"
#include "gbktext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace WebRecipe {
namespace {

using HtmlTagCleaner::CleanerTables;

// Widths of the recipe fields in GBK bytes, as a package stores them.
constexpr int NameBytes = 60;
constexpr int CategoryBytes = 8;
constexpr int FromBytes = 40;
// A long text beyond this is no recipe a cook types in: the rest is left.
constexpr qsizetype MaxTextChars = 100000;
// Nesting a page's data may have before it is taken for garbage.
constexpr int MaxDepth = 32;

// ---- JSON-LD --------------------------------------------------------------

QStringList jsonLdBlocks(const QString &html)
{
    static const QRegularExpression script(
        QStringLiteral(R"re(<script\b[^>]*\btype\s*=\s*["']?application/ld\+json["']?[^>]*>(.*?)</script\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    auto it = script.globalMatch(html);
    while (it.hasNext()) {
        QString block = it.next().captured(1).trimmed();
        // Some pages hide the data from old browsers.
        if (block.startsWith(QStringLiteral("<!--")))
            block = block.mid(4);
        if (block.endsWith(QStringLiteral("-->")))
            block.chop(3);
        blocks << block.trimmed();
    }
    return blocks;
}

bool isRecipeType(const QJsonValue &type)
{
    if (type.isArray()) {
        for (const QJsonValue &t : type.toArray()) {
            if (isRecipeType(t))
                return true;
        }
        return false;
    }
    const QString name = type.toString();
    return name == u"Recipe" || name.endsWith(QStringLiteral("schema.org/Recipe")) || name == u"schema:Recipe";
}

// Every Recipe object in the data, wherever it stands (top level, "@graph",
// arrays, a page's "mainEntity").
void collectRecipes(const QJsonValue &value, int depth, QList<QJsonObject> *out)
{
    if (depth > MaxDepth)
        return;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectRecipes(v, depth + 1, out);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    if (isRecipeType(object.value(QStringLiteral("@type")))) {
        out->append(object);
        return;
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isArray() || it.value().isObject())
            collectRecipes(it.value(), depth + 1, out);
    }
}

// ---- microdata ------------------------------------------------------------

struct Tag
{
    qsizetype start = 0; // '<'
    qsizetype end = 0; // after '>'
    QString name; // lower case; "/p" for a closing tag
    QString text;
};

QString attribute(const QString &tagText, const QString &name)
{
    const QRegularExpression attr(QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re")
                                      .arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = attr.match(tagText);
    if (!m.hasMatch())
        return {};
    for (int g = 1; g <= 3; ++g) {
        if (m.capturedStart(g) >= 0)
            return m.captured(g);
    }
    return {};
}

bool hasAttribute(const QString &tagText, const QString &name)
{
    const QRegularExpression attr(QStringLiteral(R"re(\s%1(?:[\s=>/]|$))re").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    return attr.match(tagText).hasMatch();
}

// The next tag at or after `from`; comments and the content of scripts
// and style sheets are stepped over. False at the end of the text.
bool nextTag(const QString &html, qsizetype from, Tag *tag)
{
    for (qsizetype at = html.indexOf(u'<', from); at >= 0; at = html.indexOf(u'<', at + 1)) {
        if (html.mid(at, 4) == u"<!--") {
            const qsizetype close = html.indexOf(QStringLiteral("-->"), at + 4);
            if (close < 0)
                return false;
            at = close + 2;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', at);
        if (close < 0)
            return false;
        static const QRegularExpression name(QStringLiteral(R"re(^</?([A-Za-z][A-Za-z0-9:-]*))re"));
        const QString text = html.mid(at, close + 1 - at);
        const QRegularExpressionMatch m = name.match(text);
        if (!m.hasMatch())
            continue;
        tag->start = at;
        tag->end = close + 1;
        tag->name = (text.at(1) == u'/' ? QStringLiteral("/") : QString()) + m.captured(1).toLower();
        tag->text = text;
        return true;
    }
    return false;
}

bool isVoid(const QString &name)
{
    static const QStringList names = {"meta", "img", "link", "br", "hr", "input", "source", "area", "base", "wbr"};
    return names.contains(name);
}

// Where the element opened by `open` ends (after its closing tag); the end
// of the text when it is never closed.
qsizetype elementEnd(const QString &html, const Tag &open)
{
    if (isVoid(open.name) || open.text.endsWith(QStringLiteral("/>")))
        return open.end;
    int depth = 1;
    Tag tag;
    qsizetype at = open.end;
    while (nextTag(html, at, &tag)) {
        if (tag.name == open.name && !tag.text.endsWith(QStringLiteral("/>")))
            ++depth;
        else if (tag.name == u'/' + open.name && --depth == 0)
            return tag.end;
        at = tag.end;
    }
    return html.size();
}

// The item's properties as a JSON object of string arrays, so that the
// JSON-LD mapping serves both forms. A nested item (an author, a step)
// counts as its whole text.
QJsonObject microdataItem(const QString &html, const Tag &scope)
{
    QJsonObject item;
    const qsizetype end = elementEnd(html, scope);
    Tag tag;
    qsizetype at = scope.end;
    while (at < end && nextTag(html, at, &tag) && tag.start < end) {
        at = tag.end;
        const QString props = attribute(tag.text, QStringLiteral("itemprop"));
        if (props.isEmpty() || tag.name.startsWith(u'/'))
            continue;
        const qsizetype elementStop = elementEnd(html, tag);
        QString value;
        if (tag.name == u"meta")
            value = attribute(tag.text, QStringLiteral("content"));
        else if (tag.name == u"img")
            value = attribute(tag.text, QStringLiteral("src"));
        else if (tag.name == u"link" || tag.name == u"a")
            value = attribute(tag.text, QStringLiteral("href"));
        else if (tag.name == u"time" && hasAttribute(tag.text, QStringLiteral("datetime")))
            value = attribute(tag.text, QStringLiteral("datetime"));
        else if (hasAttribute(tag.text, QStringLiteral("content")))
            value = attribute(tag.text, QStringLiteral("content"));
        else
            value = html.mid(tag.end, qMax<qsizetype>(0, elementStop - tag.end));
        for (const QString &prop : props.split(u' ', Qt::SkipEmptyParts)) {
            QJsonArray values = item.value(prop).toArray();
            values.append(value);
            item.insert(prop, values);
        }
        // The inner properties of a nested item are its own.
        if (hasAttribute(tag.text, QStringLiteral("itemscope")))
            at = qMax(at, elementStop);
    }
    return item;
}

QList<QJsonObject> microdataRecipes(const QString &html)
{
    QList<QJsonObject> recipes;
    Tag tag;
    qsizetype at = 0;
    while (nextTag(html, at, &tag)) {
        at = tag.end;
        // An item may have several types, separated by spaces.
        QJsonArray types;
        for (const QString &type : attribute(tag.text, QStringLiteral("itemtype")).split(u' ', Qt::SkipEmptyParts))
            types.append(type);
        if (hasAttribute(tag.text, QStringLiteral("itemscope")) && isRecipeType(types)) {
            recipes << microdataItem(html, tag);
            at = elementEnd(html, tag);
        }
    }
    return recipes;
}

// ---- values ---------------------------------------------------------------

struct Reader
{
    const CleanerTables &tables;
    QStringList notes;

    // Lines of a value cleaned as a page's body is, blank ones dropped.
    QStringList lines(const QString &raw)
    {
        QString text = TextImport::cleanHtmlFragment(raw, tables);
        if (text.size() > MaxTextChars) {
            text.truncate(MaxTextChars);
            notes << QStringLiteral("有一项内容太长，只取了前面的部分。");
        }
        QStringList out;
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty())
                out << line;
        }
        return out;
    }
    QString line(const QString &raw) { return lines(raw).join(u' '); }
};

// The text of a value: a string, a number, or an object's name or text.
QString rawText(const QJsonValue &value, int depth = 0)
{
    if (depth > MaxDepth)
        return {};
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue &v : value.toArray())
            parts << rawText(v, depth + 1);
        parts.removeAll(QString());
        return parts.join(u'\n');
    }
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    for (const char *key : {"name", "text", "@value", "url"}) {
        const QString text = rawText(object.value(QLatin1String(key)), depth + 1);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QJsonValue firstOf(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return {};
}

QString stripNumber(const QString &step)
{
    static const QRegularExpression number(QStringLiteral(R"re(^\s*(?:第?\d+\s*[.、．)）:：]|第\d+步[:：]?|步骤\s*\d+[:：]?)\s*)re"));
    return QString(step).remove(number);
}

void addSteps(const QJsonValue &value, Reader &reader, QStringList *out, int *number, int depth)
{
    if (depth > MaxDepth)
        return;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            addSteps(v, reader, out, number, depth + 1);
        return;
    }
    if (value.isString()) {
        for (const QString &line : reader.lines(value.toString()))
            *out << QStringLiteral("%1. %2").arg(++*number).arg(stripNumber(line));
        return;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue items = object.value(QStringLiteral("itemListElement"));
    if (!items.isUndefined()) {
        // A section: its name stands as a line of its own above its steps.
        const QString name = reader.line(rawText(object.value(QStringLiteral("name"))));
        if (!name.isEmpty())
            *out << name;
        addSteps(items, reader, out, number, depth + 1);
        return;
    }
    const QJsonValue text = firstOf(object, {"text", "name", "description"});
    if (text.isString())
        addSteps(text, reader, out, number, depth + 1);
}

// The list value that matches the page's words: an exact word first, then
// one contained in them. "其它" and "无关" say nothing and are never taken.
QString categoryOf(const QStringList &values, const QStringList &words)
{
    for (const QString &word : words) {
        for (const QString &v : values) {
            if (!v.isEmpty() && v != u"其它" && v != u"无关" && word.compare(v, Qt::CaseInsensitive) == 0)
                return v;
        }
    }
    for (const QString &word : words) {
        for (const QString &v : values) {
            if (v.size() >= 2 && v != u"其它" && v != u"无关" && word.contains(v, Qt::CaseInsensitive))
                return v;
        }
    }
    return {};
}

QStringList wordsOf(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,，、;；/|\\n]+"));
    QStringList words;
    for (const QString &w : text.split(separators, Qt::SkipEmptyParts)) {
        if (!w.trimmed().isEmpty())
            words << w.trimmed();
    }
    return words;
}

// `text` cut to `bytes` of GBK; the rest goes to the card's overflow under
// `label`.
QString fitted(const QString &text, int bytes, const QString &label, Card *card)
{
    const QString kept = Gbk::truncatedText(text, bytes);
    if (kept.size() < text.size())
        card->overflow += label + QStringLiteral("：") + text.mid(kept.size()) + QStringLiteral("\r\n");
    return kept;
}

// A picture of the page's own folder (the page's "_files" folder
// included); an address of any other kind, or a file outside, is not read.
QString pictureOf(const QJsonValue &image, const QString &pagePath, Reader &reader)
{
    QJsonValue first = image.isArray() ? image.toArray().first() : image;
    if (first.isObject())
        first = firstOf(first.toObject(), {"url", "contentUrl"});
    const QString ref = rawText(first).section(u'\n', 0, 0).trimmed();
    if (ref.isEmpty() || pagePath.isEmpty())
        return {};
    const QUrl url(ref);
    if (!url.scheme().isEmpty() && url.scheme().size() > 1) {
        // http pictures are not on this computer; others (file:,
        // javascript:) are never followed.
        if (url.scheme() != u"http" && url.scheme() != u"https")
            reader.notes << QStringLiteral("菜谱图片的地址“%1”不是网页文件夹里的文件，没有读取。").arg(ref.left(80));
        return {};
    }
    const QString folder = QFileInfo(pagePath).absoluteDir().canonicalPath();
    const QString path = QFileInfo(QDir(folder).filePath(QUrl::fromPercentEncoding(ref.section(u'?', 0, 0).toUtf8())))
                             .canonicalFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    if (!path.startsWith(folder + u'/')) {
        reader.notes << QStringLiteral("菜谱图片“%1”不在网页自己的文件夹里，没有读取。").arg(ref.left(80));
        return {};
    }
    return path;
}

Card cardOf(const QJsonObject &recipe, const QString &pagePath, const CategoryValues &categories, Reader &reader)
{
    Card card;
    card.name = fitted(reader.line(rawText(firstOf(recipe, {"name", "headline"}))), NameBytes,
                       QStringLiteral("菜名"), &card);

    const QJsonValue ingredients = firstOf(recipe, {"recipeIngredient", "ingredients"});
    QStringList source;
    if (ingredients.isArray()) {
        for (const QJsonValue &v : ingredients.toArray())
            source += reader.lines(rawText(v));
    } else {
        source = reader.lines(rawText(ingredients));
        static const QRegularExpression separator(QStringLiteral("[，,、;；]"));
        if (source.size() == 1 && source.first().count(separator) >= 3)
            reader.notes << QStringLiteral("“%1”的食材写成了一整段，已原样放进卡片，请在每样食材后面换行，一行写一样。").arg(card.name);
    }
    card.source = source.join(QStringLiteral("\r\n"));

    QStringList steps;
    int number = 0;
    addSteps(recipe.value(QStringLiteral("recipeInstructions")), reader, &steps, &number, 0);
    card.cooking = steps.join(QStringLiteral("\r\n"));

    card.tip = reader.lines(rawText(firstOf(recipe, {"recipeNotes", "notes", "description"}))).join(QStringLiteral("\r\n"));

    const QJsonValue duration = firstOf(recipe, {"totalTime", "cookTime"});
    if (!duration.isUndefined()) {
        const QString iso = rawText(duration).trimmed();
        const int minutes = durationMinutes(iso);
        if (minutes > 0)
            card.time = durationText(minutes, CategoryBytes);
        else
            reader.notes << QStringLiteral("“%1”的时间“%2”无法识别，没有填入。").arg(card.name, iso.left(40));
    }

    const QStringList cuisine = wordsOf(reader.line(rawText(recipe.value(QStringLiteral("recipeCuisine")))));
    const QStringList words = wordsOf(reader.line(rawText(recipe.value(QStringLiteral("recipeCategory")))))
                              + wordsOf(reader.line(rawText(recipe.value(QStringLiteral("keywords")))));
    card.style = categoryOf(categories.style, cuisine + words);
    card.stype = categoryOf(categories.stype, words);
    card.ctype = categoryOf(categories.ctype, words);
    card.taste = categoryOf(categories.taste, words);
    card.season = categoryOf(categories.season, words);
    for (QString *value : {&card.style, &card.stype, &card.ctype, &card.taste, &card.season})
        *value = fitted(*value, CategoryBytes, QStringLiteral("分类"), &card);

    const QString from = reader.line(rawText(firstOf(recipe, {"author", "publisher"})));
    card.from = fitted(from, FromBytes, QStringLiteral("来源"), &card);
    card.picture = pictureOf(recipe.value(QStringLiteral("image")), pagePath, reader);
    return card;
}

} // namespace

int durationMinutes(QStringView iso)
{
    static const QRegularExpression form(
        QStringLiteral(R"re(^P(?:(\d{1,6})W)?(?:(\d{1,6})D)?(?:T(?:(\d{1,6})H)?(?:(\d{1,6})M)?(?:(\d{1,6}(?:\.\d+)?)S)?)?$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(iso.trimmed());
    if (!m.hasMatch() || iso.trimmed().size() < 2 || iso.trimmed().endsWith(u'T'))
        return -1;
    const double minutes = m.captured(1).toDouble() * 7 * 24 * 60 + m.captured(2).toDouble() * 24 * 60
                           + m.captured(3).toDouble() * 60 + m.captured(4).toDouble()
                           + m.captured(5).toDouble() / 60;
    if (!(minutes > 0) || minutes > MaxMinutes)
        return -1;
    return qMax(1, int(minutes + 0.5));
}

QString durationText(int minutes, int maxBytes)
{
    if (minutes <= 0)
        return {};
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    QStringList tries;
    if (hours == 0)
        tries << QStringLiteral("%1分钟").arg(minutes);
    else if (rest == 0)
        tries << QStringLiteral("%1小时").arg(hours);
    else
        tries << QStringLiteral("%1小时%2分").arg(hours).arg(rest) << QStringLiteral("%1分钟").arg(minutes);
    if (minutes % (24 * 60) == 0)
        tries.prepend(QStringLiteral("%1天").arg(minutes / (24 * 60)));
    if (rest == 30)
        tries << QStringLiteral("%1.5小时").arg(hours);
    tries << QStringLiteral("%1小时").arg((minutes + 30) / 60) << QStringLiteral("%1天").arg((minutes + 720) / 1440);
    for (const QString &text : std::as_const(tries)) {
        if (Gbk::byteLength(text) <= maxBytes && !text.startsWith(u'0'))
            return text;
    }
    return {};
}

PageRecipes readPage(const QString &html, const QString &pagePath, const CleanerTables &tables,
                     const CategoryValues &categories)
{
    PageRecipes result;
    Reader reader{tables, {}};
    QList<QJsonObject> recipes;
    const QStringList blocks = jsonLdBlocks(html);
    for (int i = 0; i < blocks.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(blocks.at(i).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            reader.notes << QStringLiteral("网页里第%1段菜谱数据格式有误，已跳过。").arg(i + 1);
            continue;
        }
        collectRecipes(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), 0, &recipes);
    }
    if (recipes.isEmpty())
        recipes = microdataRecipes(html);
    for (const QJsonObject &recipe : std::as_const(recipes)) {
        Card card = cardOf(recipe, pagePath, categories, reader);
        if (card.name.isEmpty() && card.source.isEmpty() && card.cooking.isEmpty())
            continue;
        if (card.name.isEmpty())
            card.name = QFileInfo(pagePath).completeBaseName().left(20);
        result.cards << card;
    }
    reader.notes.removeDuplicates();
    result.notes = reader.notes;
    return result;
}

bool readPageFile(const QString &path, const CleanerTables &tables, const CategoryValues &categories,
                  PageRecipes *result, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *result = readPage(TextImport::decodeFileText(bytes), path, tables, categories);
    return true;
}

} // namespace WebRecipe
