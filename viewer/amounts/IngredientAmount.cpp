#include "IngredientAmount.h"

#include "Units.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QStringList &amountWords()
{
    static const QStringList list = {"各适量", "各少许", "适量", "少许", "少量", "若干", "一点", "一些", "酌量", "几滴"};
    return list;
}

// Chinese units longest first; the Latin metric ones in either case, and
// only where no other Latin letter follows ("2lemons" has no unit "l").
QString unitPattern()
{
    QStringList escaped;
    for (const QString &u : Amounts::chineseUnits())
        escaped << QRegularExpression::escape(u);
    escaped << QStringLiteral("(?i:kg|mg|ml|g|l)(?![A-Za-z])");
    return escaped.join(QLatin1Char('|'));
}

const QString kVulgar = QStringLiteral("½⅓⅔¼¾⅙⅚⅛⅜⅝⅞");
const QString kDigits = QStringLiteral(R"((?:\d+又\d+/\d+|\d*[%1]|\d+(?:\.\d+)?(?:/\d+)?))").arg(kVulgar);
// A numeral as written ("十二", "两千", "三百零五"), "十来" (about ten),
// or two digits side by side: a range in words ("两三", "三五", see numberOf).
const QString kChinese = QStringLiteral(
    "(?:半|[一二两三四五六七八九]{2}|(?=[一二两三四五六七八九十百千])"
    "(?:[一二两三四五六七八九]?千零?)?(?:[一二两三四五六七八九]?百零?)?(?:[一二两三四五六七八九]?十)?"
    "[一二两三四五六七八九]?来?)");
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

// A number's value; a range in words gives both ends.
struct Number
{
    double low = 0;
    double high = 0; // 0 unless a range in words
    bool fraction = false;
};

int digitOf(QChar c)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    if (c == QChar(0x4E24)) // 两
        return 2;
    return int(digits.indexOf(c));
}

double chineseNumber(QStringView text)
{
    if (text == u"半")
        return 0.5;
    double total = 0;
    double current = 0;
    bool digitBefore = false;
    for (const QChar c : text) {
        const int d = digitOf(c);
        if (d >= 0) {
            if (digitBefore)
                return 0; // two digits in a row: no numeral this reader knows
            current = d;
            digitBefore = true;
            continue;
        }
        digitBefore = false;
        double unit = 0;
        if (c == QChar(0x5341)) // 十
            unit = 10;
        else if (c == QChar(0x767E)) // 百
            unit = 100;
        else if (c == QChar(0x5343)) // 千
            unit = 1000;
        else
            return 0; // 半 inside a numeral, or anything else
        total += (current > 0 ? current : 1) * unit;
        current = 0;
    }
    return total + current;
}

Number numberOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QChar first = text.at(0);
    if (first.isDigit() || kVulgar.contains(first)) {
        Number n{0, 0, true};
        const qsizetype plus = text.indexOf(QChar(0x53C8)); // 又
        if (plus > 0)
            return {text.left(plus).toDouble() + numberOf(text.mid(plus + 1)).low, 0, true};
        const QChar last = text.back();
        if (kVulgar.contains(last)) {
            static const double values[] = {1.0 / 2, 1.0 / 3, 2.0 / 3, 1.0 / 4, 3.0 / 4, 1.0 / 6,
                                            5.0 / 6, 1.0 / 8, 3.0 / 8, 5.0 / 8, 7.0 / 8};
            n.low = text.chopped(1).toDouble() + values[kVulgar.indexOf(last)];
            return n;
        }
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return {text.toDouble(), 0, false};
        const double below = QStringView(text).mid(slash + 1).toDouble();
        n.low = below > 0 ? QStringView(text).left(slash).toDouble() / below : 0;
        return n;
    }
    // Ranges in words: two neighbouring digits ("两三", "七八", "一两") or
    // 三五; "十来" is ten or a little more.
    if (text.size() == 2) {
        const int a = digitOf(text.at(0));
        const int b = digitOf(text.at(1));
        if (a > 0 && b > 0 && (b == a + 1 || (a == 3 && b == 5)))
            return {double(a), double(b), false};
    }
    if (text.endsWith(QChar(0x6765))) { // 来
        const double about = chineseNumber(QStringView(text).chopped(1));
        return about >= 10 ? Number{about, about * 1.2, false} : Number{};
    }
    return {chineseNumber(text), 0, false};
}

// The part with its notes in brackets taken out (an unclosed one runs to
// the end), and for each character left its place in the part as written.
struct Stripped
{
    QString text;
    QList<qsizetype> at;
};

Stripped stripNotes(const QString &raw)
{
    Stripped s;
    int depth = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QChar(0xFF08) || c == QLatin1Char('(')) {
            ++depth;
        } else if (depth > 0 && (c == QChar(0xFF09) || c == QLatin1Char(')'))) {
            --depth;
        } else if (depth == 0) {
            s.text += c;
            s.at.append(i);
        }
    }
    // Trim, keeping the places.
    qsizetype from = 0;
    while (from < s.text.size() && s.text.at(from).isSpace())
        ++from;
    qsizetype to = s.text.size();
    while (to > from && s.text.at(to - 1).isSpace())
        --to;
    s.text = s.text.mid(from, to - from);
    s.at = s.at.mid(from, to - from);
    return s;
}

// "蘸料：沙姜末" names 沙姜末: a label before a colon is no ingredient.
QString withoutLabel(const QString &name)
{
    const qsizetype colon = std::max(name.lastIndexOf(QChar(0xFF1A)), name.lastIndexOf(QLatin1Char(':')));
    if (colon < 0 || colon + 1 >= name.size())
        return name;
    return name.mid(colon + 1).trimmed();
}

IngredientAmount parsePart(const QString &raw)
{
    IngredientAmount result;
    const Stripped part = stripNotes(raw);
    result.name = withoutLabel(part.text);
    if (part.text.isEmpty())
        return result;

    for (const QString &word : amountWords()) {
        if (part.text.endsWith(word) && part.text.size() > word.size()) {
            result.name = withoutLabel(part.text.left(part.text.size() - word.size()).trimmed());
            result.word = word;
            return result;
        }
    }

    static const QRegularExpression atEnd(QStringLiteral("^(.*?)\\s*%1\\s*$").arg(amountPattern(false)));
    static const QRegularExpression atStart(QStringLiteral("^\\s*%1\\s*(.+)$").arg(amountPattern(true)));
    Match amount;
    QString name;
    int amountGroup = 2;
    QRegularExpressionMatch m = atEnd.match(part.text);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty()) {
        // A number run into Latin letters, digits or signs before it
        // ("1e308", "-3", "x2") is not plainly an amount.
        const QString before = m.captured(1);
        const QChar last = before.back();
        if (last.unicode() < 0x80 && (last.isLetterOrNumber() || QStringLiteral(".+-/").contains(last)))
            return result;
        name = before.trimmed();
        amount = matchOf(m, 3);
    } else if ((m = atStart.match(part.text)).hasMatch()) {
        amount = matchOf(m, 2);
        name = m.captured(10).trimmed();
        amountGroup = 1;
    } else {
        return result;
    }
    const Number number = numberOf(amount.number);
    const double half = amount.half ? 0.5 : 0;
    const double value = number.low + half;
    double upper = number.high > 0 ? number.high + half : 0;
    if (!amount.upTo.isEmpty())
        upper = number.high > 0 ? 0 : numberOf(amount.upTo).low + half;
    if (!(value > 0) || name.isEmpty() || (!amount.upTo.isEmpty() && !(upper >= value)))
        return result;
    // No kitchen buys this much: a number this large is a typing slip or
    // not an amount at all, and stays text.
    if (value > MaxAmount || upper > MaxAmount)
        return result;
    result.name = withoutLabel(name);
    result.amount = value;
    result.upTo = upper;
    result.unit = amount.unit;
    result.fractions = number.fraction;
    const qsizetype first = m.capturedStart(amountGroup);
    const qsizetype last = m.capturedEnd(amountGroup) - 1;
    result.at = part.at.at(first);
    result.length = part.at.at(last) + 1 - result.at;
    return result;
}

} // namespace

double ParseAmountNumber(const QString &text)
{
    return numberOf(text).low;
}

QList<IngredientAmount> ParseIngredientLine(const QString &line)
{
    QList<IngredientAmount> result;
    static const QString separators = QStringLiteral("，,、；;");
    // A separator inside a note ("（约500克，去皮）") does not start a part.
    qsizetype start = 0;
    int depth = 0;
    const auto addPart = [&](qsizetype end) {
        IngredientAmount one = parsePart(line.mid(start, end - start));
        if (one.name.isEmpty())
            return;
        if (one.at >= 0)
            one.at += start;
        result.append(one);
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QChar(0xFF08) || c == QLatin1Char('('))
            ++depth;
        else if ((c == QChar(0xFF09) || c == QLatin1Char(')')) && depth > 0)
            --depth;
        else if (depth == 0 && separators.contains(c)) {
            addPart(i);
            start = i + 1;
        }
    }
    addPart(line.size());
    return result;
}
