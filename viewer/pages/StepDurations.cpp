/*
 * Finds the lengths of time written in a recipe step and formats second counts for a timer.
 * FindStepDurations scans the text with one regex and hands each match to read(). read() rejects 分
 * when it means a share, and turns the captured number or numbers into a lo/hi pair with the unit
 * in seconds. The loop then adds on any smaller units that follow straight after. It drops times
 * that say "before" or "within", or that run longer than two days, and attaches the nearest
 * cooking word before the time. TimerLengthText and CountdownText only split a second count into
 * hours, minutes and seconds.
 */
#include "StepDurations.h"

#include "IngredientAmount.h"

#include <QRegularExpression>

namespace {

// 48 hours is 172800 seconds. A summed upper end above this is dropped, so "腌100小时" (360000
// seconds) yields nothing.
constexpr qint64 MaxSeconds = 48 * 3600;

// One number and its unit. `lo` and `hi` differ for a range.
const QRegularExpression &durationPattern()
{
    // Longer units first, so "分钟" is not read as "分".
    static const QRegularExpression re(QStringLiteral(
        "(?<lo>\\d+(?:\\.\\d+)?|[零一二两三四五六七八九十百]+|半)"
        "(?:\\s*(?:-|~|～|—|–|到|至)\\s*(?<hi>\\d+(?:\\.\\d+)?|[零一二两三四五六七八九十百]+))?"
        "\\s*(?<half>个半|个)?\\s*"
        "(?<unit>小时|钟头|分钟|秒钟|刻钟|分|秒)"));
    return re;
}

// Any unit not named here gets 1. Of the seven units the regex accepts, only 秒 and 秒钟 reach that
// line.
qint64 unitSeconds(QStringView unit)
{
    if (unit == u"小时" || unit == u"钟头")
        return 3600;
    if (unit == u"刻钟")
        return 900;
    if (unit == u"分钟" || unit == u"分")
        return 60;
    return 1;
}

bool isChineseDigit(QChar c)
{
    // 零, 十 and 百 are not in this list. A word range therefore needs two bare digits, and "二十" is
    // read as one number, not as 2 to 10.
    return QStringView(u"一二两三四五六七八九").contains(c);
}

// "三五" and "七八" are a range in words: two digits rising, no 十.
bool wordRange(const QString &number, double *lo, double *hi)
{
    // "三五" gives lo 3 and hi 5. "五三" returns false because hi is not above lo, and read() then
    // reads the whole string as one number, overwriting both outputs.
    if (number.size() != 2 || !isChineseDigit(number.at(0)) || !isChineseDigit(number.at(1)))
        return false;
    *lo = ParseAmountNumber(number.left(1));
    *hi = ParseAmountNumber(number.mid(1));
    return *hi > *lo;
}

// lo and hi are counted in the matched unit, and unit holds that unit in seconds. The caller skips
// a Reading unless ok is set.
struct Reading
{
    double lo = 0, hi = 0;
    qint64 unit = 0;
    bool ok = false;
};

Reading read(const QRegularExpressionMatch &m, const QString &text)
{
    Reading r;
    const QString lo = m.captured(u"lo");
    const QString hi = m.captured(u"hi");
    const QString unit = m.captured(u"unit");
    const QString half = m.captured(u"half");
    // The lo group is required, so a match always has a first character. Chinese numerals and 半
    // are not digits, so they leave arabic false.
    const bool arabic = lo.at(0).isDigit();
    // "十分入味", "三分熟", "七分满": 分 alone is a share unless written in
    // digits, and even then not before what it would be a share of.
    if (unit == u"分") {
        const qsizetype after = m.capturedEnd();
        if (!arabic)
            return r;
        // after is one past the unit. With "3分熟" the 熟 found here rejects the match, while "焖5分"
        // at the end of the text is kept.
        if (after < text.size() && QStringView(u"熟之满饱肥").contains(text.at(after)))
            return r;
    }
    // A bare 个 is allowed only before hours, as in "两个小时".
    if (half == u"个" && unit != u"小时" && unit != u"钟头")
        return r;
    // The only non-empty value left at this point is 个半. It is allowed before hours and 刻钟.
    if (!half.isEmpty() && unit != u"小时" && unit != u"钟头" && unit != u"刻钟")
        return r;
    if (!hi.isEmpty()) {
        r.lo = ParseAmountNumber(lo);
        r.hi = ParseAmountNumber(hi);
    } else if (!wordRange(lo, &r.lo, &r.hi)) {
        // Without a range, both ends take one value. For "半个小时", 半 gives 0.5, and with 3600 this
        // later makes 1800 seconds.
        r.lo = r.hi = ParseAmountNumber(lo);
    }
    // "1个半小时" becomes 1.5 hours, which is 5400 seconds. A leading 半 with 个半 returns with ok still
    // false.
    if (half == u"个半") {
        if (lo == u"半")
            return r;
        r.lo += 0.5;
        r.hi += 0.5;
    }
    r.unit = unitSeconds(unit);
    // A number that reads as 0 is rejected here. So is a written range that falls, such as
    // "5-3分钟".
    r.ok = r.lo > 0 && r.hi >= r.lo;
    return r;
}

// What is done meanwhile: the cooking word nearest before the time in the
// same clause, with "约" and "再" allowed between.
QString verbBefore(const QString &text, qsizetype at)
{
    static const QStringList verbs = {
        QStringLiteral("静置"), QStringLiteral("浸泡"), QStringLiteral("发酵"), QStringLiteral("冷藏"),
        QStringLiteral("冷冻"), QStringLiteral("醒发"), QStringLiteral("焖"), QStringLiteral("蒸"),
        QStringLiteral("煮"), QStringLiteral("炖"), QStringLiteral("煎"), QStringLiteral("炸"),
        QStringLiteral("烤"), QStringLiteral("腌"), QStringLiteral("醒"), QStringLiteral("泡"),
        QStringLiteral("炒"), QStringLiteral("烧"), QStringLiteral("煲"), QStringLiteral("卤"),
        QStringLiteral("焯"), QStringLiteral("熬"), QStringLiteral("煨"), QStringLiteral("烙"),
        QStringLiteral("焗"), QStringLiteral("烘"), QStringLiteral("晾"), QStringLiteral("炕"),
        QStringLiteral("汆"), QStringLiteral("涮"), QStringLiteral("揉"), QStringLiteral("搅拌"),
        QStringLiteral("打发"), QStringLiteral("冻"), QStringLiteral("放"), QStringLiteral("烫"),
        QStringLiteral("熏"), QStringLiteral("冲"), QStringLiteral("吹"), QStringLiteral("等"),
        QStringLiteral("煸"), QStringLiteral("烩"), QStringLiteral("焐"),
    };
    // These marks also bound the look-back. The start moves back at most 6 characters and stops at
    // a clause mark, so a cooking word from an earlier clause is never taken.
    static const QString clauseEnds = QStringLiteral("，,。；;！!？?、：:\n");
    qsizetype begin = at;
    while (begin > 0 && at - begin < 6 && !clauseEnds.contains(text.at(begin - 1)))
        --begin;
    const QStringView before = QStringView(text).mid(begin, at - begin);
    QString best;
    qsizetype bestEnd = -1;
    for (const QString &verb : verbs) {
        const qsizetype found = before.lastIndexOf(verb);
        if (found < 0)
            continue;
        const qsizetype end = found + verb.size();
        // The word that ends latest wins, and on a tie the longer one does. So "…冷冻" gives 冷冻, not
        // 冻.
        if (end > bestEnd || (end == bestEnd && verb.size() > best.size())) {
            best = verb;
            bestEnd = end;
        }
    }
    return best;
}

bool saysWhenNotHowLong(const QString &text, qsizetype after)
{
    while (after < text.size() && text.at(after).isSpace())
        ++after;
    const QStringView rest = QStringView(text).mid(after);
    // Checked after any spaces, this catches "20分钟前" and "20分钟内". 后 is not in the list, so
    // "五分钟后翻面" still counts as a wait.
    return rest.startsWith(u"前") || rest.startsWith(u"内") || rest.startsWith(u"以内") || rest.startsWith(u"之内")
        || rest.startsWith(u"以前");
}

} // namespace

QList<StepDuration> FindStepDurations(const QString &stepText)
{
    QList<StepDuration> found;
    const QRegularExpression &re = durationPattern();
    qsizetype from = 0;
    while (from < stepText.size()) {
        const QRegularExpressionMatch m = re.match(stepText, from);
        if (!m.hasMatch())
            break;
        const Reading first = read(m, stepText);
        if (!first.ok) {
            // On a rejected match the search restarts one character after its start, not after its
            // end. A later, shorter match overlapping it can then still be found.
            from = m.capturedStart() + 1;
            continue;
        }
        // "1小时20分钟", "1分30秒": smaller units straight after add on.
        double lo = first.lo * first.unit, hi = first.hi * first.unit;
        bool ranged = first.hi > first.lo;
        qint64 lastUnit = first.unit;
        qsizetype end = m.capturedEnd();
        for (;;) {
            // AnchorAtOffsetMatchOption makes the next part match only exactly at end. So
            // "1小时20分钟" chains, but anything between the parts stops the chain.
            const auto more = re.match(stepText, end, QRegularExpression::NormalMatch,
                                           QRegularExpression::AnchorAtOffsetMatchOption);
            if (!more.hasMatch())
                break;
            const Reading next = read(more, stepText);
            // Only a strictly smaller, single-valued unit may follow a single-valued time. "1分30秒"
            // gives 60 + 30 = 90, and "1小时20分钟" gives 3600 + 1200 = 4800. A range on either side
            // ends the chain.
            if (!next.ok || next.unit >= lastUnit || ranged || next.hi > next.lo)
                break;
            lo += next.lo * next.unit;
            hi += next.hi * next.unit;
            lastUnit = next.unit;
            end = more.capturedEnd();
        }
        // from passes the whole chain even if the time is then dropped, so its pieces are not read
        // again on their own.
        from = end;
        if (saysWhenNotHowLong(stepText, end) || hi > MaxSeconds || hi < 1)
            continue;
        StepDuration d;
        // Rounds the upper end to the nearest second. "2.5小时" is 9000.0, which becomes 9000.
        d.seconds = qint64(hi + 0.5);
        d.at = m.capturedStart();
        d.length = end - d.at;
        d.label = stepText.mid(d.at, d.length);
        d.verb = verbBefore(stepText, d.at);
        d.fromRange = ranged;
        found.append(d);
        if (found.size() >= 20) // a step, not a timetable
            break;
    }
    return found;
}

QString TimerLengthText(qint64 seconds)
{
    // 5400 splits into h 1, m 30, s 0 and gives "1小时30分钟". 0 gives "0秒" through the isEmpty test.
    const qint64 h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    QString text;
    if (h > 0)
        text += QStringLiteral("%1小时").arg(h);
    if (m > 0)
        text += QStringLiteral("%1分钟").arg(m);
    if (s > 0 || text.isEmpty())
        text += QStringLiteral("%1秒").arg(s);
    return text;
}

QString CountdownText(qint64 seconds)
{
    // Negative input is clamped, so -3 shows as "0:00".
    if (seconds < 0)
        seconds = 0;
    const qint64 h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    // Minutes are zero-padded only after an hour field. 3900 gives "1:05:00", while 1198 gives
    // "19:58" with unpadded minutes.
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
