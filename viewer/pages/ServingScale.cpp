#include "ServingScale.h"

#include "IngredientAmount.h"
#include "ShoppingTotals.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for markup while the text is read, keeping every position.
constexpr char16_t Masked = u'\uFFFC';

struct Span
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString scaled;
};

bool near(double a, double b)
{
    return std::abs(a - b) < 0.02;
}

// Halves, thirds and quarters as cooks write them; empty for anything else.
QString commonFraction(double value, bool halfAsWord)
{
    const double whole = std::floor(value);
    const double part = value - whole;
    const QString wholeText = QString::number(static_cast<qint64>(whole));
    if (near(part, 0))
        return wholeText;
    if (near(part, 1))
        return QString::number(static_cast<qint64>(whole) + 1);
    if (near(part, 0.5)) {
        if (whole == 0)
            return halfAsWord ? QStringLiteral("半") : QStringLiteral("0.5");
        return wholeText + QStringLiteral(".5");
    }
    static const struct
    {
        double value;
        const char16_t *text;
    } fractions[] = {{0.25, u"1/4"}, {1.0 / 3, u"1/3"}, {2.0 / 3, u"2/3"}, {0.75, u"3/4"}};
    for (const auto &f : fractions) {
        if (near(part, f.value))
            return whole == 0 ? QString::fromUtf16(f.text) : wholeText + QStringLiteral("又") + QString::fromUtf16(f.text);
    }
    return {};
}

QString formatNumber(double value, const QString &unit, bool halfAsWord)
{
    if (BaseOfUnit(unit).factor == 1) { // grams, millilitres: no fractions
        if (value >= 1)
            return QString::number(static_cast<qint64>(std::llround(value)));
        return ShoppingTotals::formatNumber(std::max(0.1, std::round(value * 10) / 10));
    }
    if (value >= 10)
        return QString::number(static_cast<qint64>(std::llround(value)));
    const QString fraction = commonFraction(value, halfAsWord && !unit.isEmpty());
    if (!fraction.isEmpty())
        return fraction;
    const double oneDecimal = std::round(value * 10) / 10;
    return ShoppingTotals::formatNumber(oneDecimal > 0 ? oneDecimal : value);
}

QString scaledAmount(const IngredientAmount &a, double factor)
{
    if (a.upTo > 0)
        return formatNumber(a.amount * factor, a.unit, false) + QLatin1Char('-')
               + formatNumber(a.upTo * factor, a.unit, false) + a.unit;
    return formatNumber(a.amount * factor, a.unit, true) + a.unit;
}

// The amounts of every line of `text`, with their places in it.
QList<Span> amountSpans(const QString &text, double factor)
{
    QList<Span> spans;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QString line = text.mid(lineStart, lineEnd - lineStart);
        for (const IngredientAmount &a : ParseIngredientLine(line)) {
            if (a.at < 0 || !a.hasAmount())
                continue;
            // A piece of markup inside the amount: it was not read whole.
            if (QStringView(line).mid(a.at, a.length).contains(QChar(Masked)))
                continue;
            spans.append({lineStart + a.at, a.length, scaledAmount(a, factor)});
        }
        lineStart = lineEnd + 1;
    }
    return spans;
}

bool isScaling(double factor)
{
    return factor > 0 && std::isfinite(factor) && factor != 1;
}

// Tags that end a line on the page, so that what follows is read as a line
// of its own.
bool endsLine(QStringView tag)
{
    static const QStringList names = {"p", "br", "li", "div", "tr", "td", "th", "table", "ul", "ol",
                                      "h1", "h2", "h3", "h4", "h5", "h6", "hr", "dt", "dd"};
    qsizetype from = 1;
    if (from < tag.size() && tag.at(from) == QLatin1Char('/'))
        ++from;
    qsizetype to = from;
    while (to < tag.size() && tag.at(to).isLetterOrNumber())
        ++to;
    return names.contains(tag.mid(from, to - from).toString(), Qt::CaseInsensitive);
}

// Tags and character references replaced by the stand-in, line breaks kept;
// a tag that ends a line on the page ends one here too.
QString maskMarkup(const QString &html)
{
    QString masked = html;
    const auto mask = [&masked](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (masked.at(i) != QLatin1Char('\n'))
                masked[i] = QChar(Masked);
        }
    };
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            mask(i, end + 1);
            if (endsLine(QStringView(html).mid(i, end + 1 - i)))
                masked[i] = QLatin1Char('\n');
            i = end;
        } else if (c == QLatin1Char('&')) {
            qsizetype end = i + 1;
            while (end < html.size() && end - i <= 32
                   && (html.at(end).isLetterOrNumber() || html.at(end) == QLatin1Char('#')))
                ++end;
            if (end < html.size() && end > i + 1 && html.at(end) == QLatin1Char(';')) {
                mask(i, end + 1);
                i = end;
            }
        }
    }
    return masked;
}

} // namespace

namespace ServingScale {

const QList<double> &factors()
{
    static const QList<double> list = {0.5, 1, 1.5, 2, 3};
    return list;
}

QString factorLabel(double factor)
{
    if (factor == 0.5)
        return QStringLiteral("×½");
    if (factor == 1.5)
        return QStringLiteral("×1½");
    return QStringLiteral("×") + ShoppingTotals::formatNumber(factor);
}

QString factorHeading(double factor)
{
    if (!isScaling(factor))
        return {};
    if (factor == 0.5)
        return QStringLiteral("按一半份量");
    return QStringLiteral("按%1倍份量").arg(ShoppingTotals::formatNumber(factor));
}

QString formatAmount(double value, const QString &unit)
{
    return formatNumber(value, unit, true) + unit;
}

QString scaleText(const QString &text, double factor)
{
    if (!isScaling(factor))
        return text;
    QString result = text;
    const QList<Span> spans = amountSpans(text, factor);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        result.replace(it->at, it->length, it->scaled);
    return result;
}

QString scaleHtml(const QString &html, double factor)
{
    if (!isScaling(factor))
        return html;
    QString result = html;
    const QList<Span> spans = amountSpans(maskMarkup(html), factor);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        const QString original = html.mid(it->at, it->length);
        result.replace(it->at, it->length,
                       QStringLiteral("<span class=\"scaled\">%1</span>"
                                      "<small class=\"original\" style=\"color:#8c8c8c\">（%2）</small>")
                           .arg(it->scaled, original));
    }
    return result;
}

} // namespace ServingScale
