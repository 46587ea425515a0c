#include "IngredientAmount.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Longer units first, so that "大勺" is not read as "大" and "勺".
const QStringList &units()
{
    static const QStringList list = {
        "千克", "公斤", "毫升", "小勺", "大勺", "汤匙", "茶匙", "小块", "大块", "小碗", "大碗", "小把",
        "克", "斤", "两", "升", "个", "只", "根", "片", "瓣", "段", "块", "勺", "匙", "碗", "杯", "条",
        "把", "棵", "头", "朵", "粒", "张", "颗", "罐", "盒", "节", "包", "袋", "枚", "尾", "滴", "撮",
        "瓶", "串", "支", "份", "株", "卷",
    };
    return list;
}

const QStringList &amountWords()
{
    static const QStringList list = {"各适量", "各少许", "适量", "少许", "少量", "若干", "一点", "一些", "酌量"};
    return list;
}

QString unitPattern()
{
    QStringList escaped;
    for (const QString &u : units())
        escaped << QRegularExpression::escape(u);
    return escaped.join(QLatin1Char('|'));
}

const QString kDigits = QStringLiteral(R"(\d+(?:\.\d+)?(?:/\d+)?)");
const QString kChinese = QStringLiteral("[零一二两三四五六七八九十百千半]+");
const QString kRangeMark = QStringLiteral("[-~～—到至]");

// An amount: a number, maybe a range, a unit, maybe "半" after the unit
// ("1勺半"). A Chinese numeral counts only with a unit: "五花肉" and
// "八角" hold numerals too.
QString amountPattern(bool unitRequired)
{
    const QString digitsAmount = QStringLiteral("(%1)(?:\\s*%2\\s*(%1))?\\s*(%3)%4(半)?")
                                     .arg(kDigits, kRangeMark, unitPattern(), unitRequired ? "" : "?");
    const QString chineseAmount = QStringLiteral("(%1)(?:\\s*%2\\s*(%1))?\\s*(%3)(半)?")
                                      .arg(kChinese, kRangeMark, unitPattern());
    return QStringLiteral("((?:%1|%2))").arg(digitsAmount, chineseAmount);
}

struct Match
{
    QString number;
    QString upTo;
    QString unit;
    bool half = false;
};

Match matchOf(const QRegularExpressionMatch &m, int first)
{
    // Groups first..first+3 are the Arabic form, first+4.. the Chinese one.
    for (int base : {first, first + 4}) {
        if (!m.captured(base).isEmpty())
            return {m.captured(base), m.captured(base + 1), m.captured(base + 2), !m.captured(base + 3).isEmpty()};
    }
    return {};
}

QString dropNotes(QString text)
{
    static const QRegularExpression notes(QStringLiteral("[（(][^）)]*(?:[）)]|$)"));
    return text.remove(notes).trimmed();
}

IngredientAmount parsePart(const QString &raw)
{
    IngredientAmount result;
    const QString part = dropNotes(raw);
    result.name = part;
    if (part.isEmpty())
        return result;

    for (const QString &word : amountWords()) {
        if (part.endsWith(word) && part.size() > word.size()) {
            result.name = part.left(part.size() - word.size()).trimmed();
            result.word = word;
            return result;
        }
    }

    static const QRegularExpression atEnd(QStringLiteral("^(.*?)\\s*%1\\s*$").arg(amountPattern(false)));
    static const QRegularExpression atStart(QStringLiteral("^\\s*%1\\s*(.+)$").arg(amountPattern(true)));
    Match amount;
    QString name;
    QString amountText;
    bool fromEnd = true;
    QRegularExpressionMatch m = atEnd.match(part);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty()) {
        // A number run into Latin letters, digits or signs before it
        // ("1e308", "-3", "x2") is not plainly an amount.
        const QString before = m.captured(1);
        const QChar last = before.back();
        if (last.unicode() < 0x80 && (last.isLetterOrNumber() || QStringLiteral(".+-/").contains(last)))
            return result;
        name = before.trimmed();
        amountText = m.captured(2);
        amount = matchOf(m, 3);
    } else if ((m = atStart.match(part)).hasMatch()) {
        amountText = m.captured(1);
        amount = matchOf(m, 2);
        name = m.captured(10).trimmed();
        fromEnd = false;
    } else {
        return result;
    }
    const double value = ParseAmountNumber(amount.number) + (amount.half ? 0.5 : 0);
    const double upper = amount.upTo.isEmpty() ? 0 : ParseAmountNumber(amount.upTo) + (amount.half ? 0.5 : 0);
    if (!(value > 0) || name.isEmpty() || (!amount.upTo.isEmpty() && upper < value))
        return result;
    // No kitchen buys this much: a number this large is a typing slip or
    // not an amount at all, and stays text.
    if (value > MaxAmount || upper > MaxAmount)
        return result;
    result.name = name;
    result.amount = value;
    result.upTo = upper;
    result.unit = amount.unit;
    // The amount was read with the notes taken out; in the text as written
    // it is the last (or first) place that spells it.
    result.at = fromEnd ? raw.lastIndexOf(amountText) : raw.indexOf(amountText);
    result.length = result.at < 0 ? 0 : amountText.size();
    return result;
}

double chineseNumber(const QString &text)
{
    if (text == QStringLiteral("半"))
        return 0.5;
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    double total = 0;
    double current = 0;
    for (const QChar c : text) {
        const int d = digits.indexOf(c);
        if (d >= 0)
            current = d;
        else if (c == QChar(0x4E24)) // 两
            current = 2;
        else if (c == QChar(0x5341)) // 十
            total += (current > 0 ? current : 1) * 10, current = 0;
        else if (c == QChar(0x767E)) // 百
            total += (current > 0 ? current : 1) * 100, current = 0;
        else if (c == QChar(0x5343)) // 千
            total += (current > 0 ? current : 1) * 1000, current = 0;
        else
            return 0; // 半 inside a numeral, or anything else
    }
    return total + current;
}

} // namespace

double ParseAmountNumber(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.at(0).isDigit()) {
        const int slash = text.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return text.toDouble();
        const double below = QStringView(text).mid(slash + 1).toDouble();
        return below > 0 ? QStringView(text).left(slash).toDouble() / below : 0;
    }
    return chineseNumber(text);
}

UnitBase BaseOfUnit(const QString &unit)
{
    static const QString gram = QStringLiteral("克");
    static const QString millilitre = QStringLiteral("毫升");
    if (unit == gram)
        return {1, gram};
    if (unit == QStringLiteral("斤"))
        return {500, gram};
    if (unit == QStringLiteral("两"))
        return {50, gram};
    if (unit == QStringLiteral("公斤") || unit == QStringLiteral("千克"))
        return {1000, gram};
    if (unit == millilitre)
        return {1, millilitre};
    if (unit == QStringLiteral("升"))
        return {1000, millilitre};
    return {};
}

QList<IngredientAmount> ParseIngredientLine(const QString &line)
{
    QList<IngredientAmount> result;
    static const QString separators = QStringLiteral("，,、；;");
    // A separator inside a note ("（约500克，去皮）") does not start a part.
    // Each part with where it starts in the line.
    QList<std::pair<qsizetype, QString>> parts;
    QString current;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QChar(0xFF08) || c == QLatin1Char('('))
            ++depth;
        else if ((c == QChar(0xFF09) || c == QLatin1Char(')')) && depth > 0)
            --depth;
        if (depth == 0 && separators.contains(c)) {
            parts.append({start, current});
            current.clear();
            start = i + 1;
        } else {
            current += c;
        }
    }
    parts.append({start, current});
    for (const auto &[offset, part] : std::as_const(parts)) {
        qsizetype lead = 0;
        while (lead < part.size() && part.at(lead).isSpace())
            ++lead;
        IngredientAmount one = parsePart(part.trimmed());
        if (one.name.isEmpty())
            continue;
        if (one.at >= 0)
            one.at += offset + lead;
        result.append(one);
    }
    return result;
}
