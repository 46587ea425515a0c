#include "ServingScale.h"

#include "AmountText.h"
#include "IngredientAmount.h"

#include <cmath>

namespace {

struct Span
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString scaled;
};

// The amounts of every line of `text`, with their places in it.
QList<Span> amountSpans(const QString &text, double factor)
{
    QList<Span> spans;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        for (const IngredientAmount &a : ParseIngredientLine(text.mid(lineStart, lineEnd - lineStart))) {
            if (a.at < 0 || !a.hasAmount())
                continue;
            const QString scaled = Amounts::scaledAmount(a, factor);
            if (!scaled.isEmpty())
                spans.append({lineStart + a.at, a.length, scaled});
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

// The text a page fragment shows, as lines: tags and character references
// left out (a tag that ends a line on the page ends one here), with each
// character's place in the fragment.
struct Visible
{
    QString text;
    QList<qsizetype> at;
};

Visible visibleText(const QString &html)
{
    Visible v;
    v.text.reserve(html.size());
    v.at.reserve(html.size());
    bool noMoreTagEnds = false; // a '<' with no '>' after it: the rest is text
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<') && !noMoreTagEnds) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            if (end >= 0) {
                if (endsLine(QStringView(html).mid(i, end + 1 - i))) {
                    v.text += QLatin1Char('\n');
                    v.at.append(i);
                }
                i = end;
                continue;
            }
            noMoreTagEnds = true;
        } else if (c == QLatin1Char('&')) {
            qsizetype end = i + 1;
            while (end < html.size() && end - i <= 32
                   && (html.at(end).isLetterOrNumber() || html.at(end) == QLatin1Char('#')))
                ++end;
            if (end < html.size() && end > i + 1 && html.at(end) == QLatin1Char(';')) {
                i = end;
                continue;
            }
        }
        v.text += c;
        v.at.append(i);
    }
    return v;
}

// The tags inside a piece of the fragment, in order: kept beside an amount
// that had markup inside so that the page's elements still open and close.
QString tagsIn(QStringView piece)
{
    QString tags;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece.at(i) != QLatin1Char('<'))
            continue;
        const qsizetype end = piece.indexOf(QLatin1Char('>'), i);
        if (end < 0)
            break;
        tags += piece.mid(i, end + 1 - i);
        i = end;
    }
    return tags;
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
    return QStringLiteral("×") + Amounts::formatNumber(factor);
}

QString factorHeading(double factor)
{
    if (!isScaling(factor))
        return {};
    if (factor == 0.5)
        return QStringLiteral("按一半份量");
    return QStringLiteral("按%1倍份量").arg(Amounts::formatNumber(factor));
}

QString scaleText(const QString &text, double factor)
{
    if (!isScaling(factor))
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 4);
    qsizetype done = 0;
    for (const Span &s : amountSpans(text, factor)) {
        result += QStringView(text).mid(done, s.at - done);
        result += s.scaled;
        done = s.at + s.length;
    }
    result += QStringView(text).mid(done);
    return result;
}

QString scaleHtml(const QString &html, double factor)
{
    if (!isScaling(factor))
        return html;
    const Visible visible = visibleText(html);
    QString result;
    result.reserve(html.size() + html.size() / 2);
    qsizetype done = 0;
    for (const Span &s : amountSpans(visible.text, factor)) {
        const qsizetype from = visible.at.at(s.at);
        const qsizetype to = visible.at.at(s.at + s.length - 1) + 1;
        result += QStringView(html).mid(done, from - done);
        result += QStringLiteral("<span class=\"scaled\">%1</span>"
                                 "<small class=\"original\" style=\"color:#8c8c8c\">（%2）</small>")
                      .arg(s.scaled, visible.text.mid(s.at, s.length));
        result += tagsIn(QStringView(html).mid(from, to - from));
        done = to;
    }
    result += QStringView(html).mid(done);
    return result;
}

} // namespace ServingScale
