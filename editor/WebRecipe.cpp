#include "WebRecipe.h"

#include "TextImport.h"
#include "WebPageWalk.h"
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

bool isRecipeType(const QJsonValue &type)
{
    QStringList names;
    for (const QJsonValue &t : type.isArray() ? type.toArray() : QJsonArray{type})
        names << t.toString();
    return WebPageWalk::isRecipeType(names);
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

// ---- values ---------------------------------------------------------------

// The length of `text` cut to at most `n` UTF-16 units without splitting a
// surrogate pair.
qsizetype wholeLength(QStringView text, qsizetype n)
{
    if (n >= text.size())
        return text.size();
    if (n > 0 && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    return n;
}

QString leftWhole(const QString &text, qsizetype n)
{
    return text.left(wholeLength(text, n));
}

// Card fields are shown as markup. What a page wrote as text, references
// such as "&lt;b&gt;" included, stays text there: its '<' and '>', and an
// '&' that could start a reference, are written as references again.
QString asFieldText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&' && i + 1 < text.size()
                   && (text[i + 1] == u'#' || (text[i + 1].unicode() < 0x80 && text[i + 1].isLetterOrNumber()))) {
            out += QStringLiteral("&amp;");
        } else {
            out += c;
        }
    }
    return out;
}

struct Reader
{
    const TextImport::FragmentCleaner cleaner;
    QStringList notes;

    // Lines of a value cleaned as a page's body is, blank ones dropped.
    QStringList lines(const QString &raw)
    {
        QString text = cleaner.clean(raw);
        if (text.size() > MaxTextChars) {
            text.truncate(wholeLength(text, MaxTextChars));
            notes << QStringLiteral("有一项内容太长，只取了前面的部分。");
        }
        QStringList out;
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty())
                out << asFieldText(line);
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

// `text` cut to `bytes` of GBK at a character; the rest goes to the card's
// overflow under `label`. A character without a GBK form counts as the one
// byte it is stored as, and stays as it is: the package's writer says
// which ones it replaces.
QString fitted(const QString &text, int bytes, const QString &label, Card *card)
{
    qsizetype used = 0;
    qsizetype kept = 0;
    while (kept < text.size()) {
        const bool pair = text[kept].isHighSurrogate() && kept + 1 < text.size() && text[kept + 1].isLowSurrogate();
        const qsizetype step = pair ? 2 : 1;
        const qsizetype cost = Gbk::byteLength(QStringView(text).mid(kept, step));
        if (used + cost > bytes)
            break;
        used += cost;
        kept += step;
    }
    if (kept < text.size())
        card->overflow += label + QStringLiteral("：") + text.mid(kept) + QStringLiteral("\r\n");
    return text.left(kept);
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
            reader.notes << QStringLiteral("菜谱图片的地址“%1”不是网页文件夹里的文件，没有读取。").arg(leftWhole(ref, 80));
        return {};
    }
    const QString folder = QFileInfo(pagePath).absoluteDir().canonicalPath();
    const QString path = QFileInfo(QDir(folder).filePath(QUrl::fromPercentEncoding(ref.section(u'?', 0, 0).toUtf8())))
                             .canonicalFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    if (!path.startsWith(folder + u'/')) {
        reader.notes << QStringLiteral("菜谱图片“%1”不在网页自己的文件夹里，没有读取。").arg(leftWhole(ref, 80));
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
    // A page without a time says nothing about it; one that writes a value
    // of the time list ("30分钟") is taken as written.
    const QString written = reader.line(rawText(duration)).trimmed();
    if (!written.isEmpty() && categories.time.contains(written)) {
        card.time = written;
    } else if (!written.isEmpty()) {
        const int minutes = durationMinutes(written);
        if (minutes > 0)
            card.time = durationText(minutes, CategoryBytes);
        else
            reader.notes << QStringLiteral("“%1”的时间“%2”无法识别，没有填入。").arg(card.name, leftWhole(written, 40));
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
    Reader reader{TextImport::FragmentCleaner(tables), {}};
    QList<QJsonObject> recipes;
    const WebPageWalk::Found found = WebPageWalk::walk(html);
    for (int i = 0; i < found.jsonLd.size(); ++i) {
        QStringView block = QStringView(found.jsonLd.at(i)).trimmed();
        // Some pages hide the data from old browsers.
        if (block.startsWith(u"<!--"))
            block = block.mid(4);
        if (block.endsWith(u"-->"))
            block.chop(3);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(block.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            reader.notes << QStringLiteral("网页里第%1段菜谱数据格式有误，已跳过。").arg(i + 1);
            continue;
        }
        collectRecipes(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), 0, &recipes);
    }
    if (recipes.isEmpty()) {
        recipes = found.microdata;
        if (found.cut)
            reader.notes << QStringLiteral("网页里的菜谱数据多得不像一个菜谱，只读了前面的部分。");
    }
    for (const QJsonObject &recipe : std::as_const(recipes)) {
        Card card = cardOf(recipe, pagePath, categories, reader);
        if (card.name.isEmpty() && card.source.isEmpty() && card.cooking.isEmpty())
            continue;
        if (card.name.isEmpty())
            card.name = asFieldText(leftWhole(QFileInfo(pagePath).completeBaseName(), 20));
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
