// The week's plan and its shopping list on the phone. The list is the one
// the desktop's week list makes (the merged list of the amounts library)
// and its ticks are the library's, shared per plan with every window.
#include "PhonePages.h"

#include "DataAccess.h"
#include "MergedShoppingList.h"
#include "PlannedShopping.h"
#include "PhoneHtml.h"
#include "ServingScale.h"

#include <QLocale>

using PhoneHtml::escaped;

namespace {

// Indexed by PlanDish::meal; weekPage checks the meal against PlanDish::MealCount first, and a
// meal outside that range is shown with no label.
const char *const MealNames[] = {"早餐", "午餐", "晚餐", "加餐"};

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so one less picks the weekday character from
// the seven-entry table.
QString dayTitle(QDate date)
{
    static const char *const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    return QStringLiteral("%1月%2日 星期%3")
        .arg(date.month())
        .arg(date.day())
        .arg(QString::fromUtf8(weekdays[date.dayOfWeek() - 1]));
}

// The query that the week, list and tick routes share, with the date in ISO year-month-day form.
QString weekParameter(QDate from)
{
    return QStringLiteral("?from=") + from.toString(Qt::ISODate);
}

// The entries together with the plan key the library stores their ticks under, so ticks are read
// and written for the same days the entries came from.
struct WeekList
{
    QList<Amounts::ShoppingEntry> entries;
    QString planKey;
};

// The list of the week from `monday`, over the days the desktop's list
// window covers, so that both tick one list.
WeekList mergedList(const TMainDataModule &store, QDate monday)
{
    // The start comes from shoppingListStart with today's date and can differ from `monday`; the
    // end is always six days after `monday`. The plan key covers the same range, which is what
    // makes a tick from the phone land on the desktop's list.
    const QDate from = shoppingListStart(monday, QDate::currentDate());
    const QDate to = monday.addDays(6);
    Amounts::MergedShoppingList merged;
    AddPlannedDishes(store, from, to, merged);
    return {merged.entries(), store.planKey(from, to)};
}

} // namespace

HttpAnswer PhonePages::weekPage(QDate from)
{
    const QDate to = from.addDays(6);
    QString body = QStringLiteral("<h1>一周菜单</h1>") + nav();
    // Both links shift `from` by seven days, so paging keeps whatever weekday `from` fell on.
    body += QStringLiteral("<div class=\"steplinks\"><a href=\"%1/week%2\">上一周</a><a href=\"%1/week%3\">下一周</a></div>")
                .arg(m_base, weekParameter(from.addDays(-7)), weekParameter(from.addDays(7)));
    body += QStringLiteral("<p class=\"meta\">%1 至 %2　<a href=\"%3/list%4\">这一周的购物清单</a></p>")
                .arg(dayTitle(from), dayTitle(to), m_base, weekParameter(from));
    if (!m_store.hasPlan()) {
        body += QStringLiteral("<p>这个菜谱库还没有一周菜单。</p>");
        return PhoneHtml::page(QStringLiteral("一周菜单"), body, m_colours);
    }
    // A heading is written whenever the day or meal changes from the dish before, so the dishes
    // must come grouped by day and, within a day, by meal, or one day would get two headings.
    const QList<PlanDish> dishes = m_store.planDishes(from, to);
    if (dishes.isEmpty())
        body += QStringLiteral("<p>这一周还没有安排菜。在电脑上的“一周菜单”里安排好，这里就能看到。</p>");
    // An invalid start makes the first dish open a day without closing a list that was never
    // opened.
    QDate shownDay;
    int shownMeal = -1;
    for (const PlanDish &dish : dishes) {
        if (dish.date != shownDay) {
            if (shownDay.isValid())
                body += QStringLiteral("</ul>");
            body += QStringLiteral("<h2>%1</h2><ul>").arg(dayTitle(dish.date));
            shownDay = dish.date;
            // Reset so each day shows its first meal label even when it repeats the previous day's
            // last meal.
            shownMeal = -1;
        }
        if (dish.meal != shownMeal && dish.meal >= 0 && dish.meal < PlanDish::MealCount) {
            body += QStringLiteral("<li class=\"meta\">%1</li>").arg(QString::fromUtf8(MealNames[dish.meal]));
            shownMeal = dish.meal;
        }
        QString label = dish.name;
        // Added only when the factor is not exactly 1; the tests expect factor 2 to read "宫保鸡丁
        // ×2", and recipeLink carries the factor into the link as ?x=2.
        if (dish.factor != 1)
            label += QLatin1Char(' ') + ServingScale::factorLabel(dish.factor);
        QString line = recipeLink(dish.recipe, label, dish.factor);
        // Notes are library text: trimmed, dropped when only whitespace, and escaped before they
        // go into the page.
        if (!dish.note.trimmed().isEmpty())
            line += QStringLiteral(" <span class=\"meta\">%1</span>").arg(escaped(dish.note.trimmed()));
        body += QStringLiteral("<li>") + line + QStringLiteral("</li>");
    }
    if (shownDay.isValid())
        body += QStringLiteral("</ul>");
    return PhoneHtml::page(QStringLiteral("一周菜单"), body, m_colours);
}

HttpAnswer PhonePages::listPage(QDate from)
{
    const QDate to = from.addDays(6);
    QString body = QStringLiteral("<h1>购物清单</h1>") + nav();
    // The range shown starts where the list's days start, not at `from`, so it matches the entries
    // below.
    body += QStringLiteral("<p class=\"meta\">%1 至 %2 的一周菜单要买的东西。点一下勾掉买好的，电脑上的清单也会勾上。</p>")
                .arg(dayTitle(shoppingListStart(from, QDate::currentDate())), dayTitle(to));
    if (!m_store.hasPlan()) {
        body += QStringLiteral("<p>这个菜谱库还没有一周菜单。</p>");
        return PhoneHtml::page(QStringLiteral("购物清单"), body, m_colours);
    }
    const WeekList list = mergedList(m_store, from);
    if (list.entries.isEmpty()) {
        body += QStringLiteral("<p>这一周的菜单上还没有菜，清单是空的。</p>");
        return PhoneHtml::page(QStringLiteral("购物清单"), body, m_colours);
    }
    const QSet<QString> ticks = m_store.shoppingTicks(list.planKey);
    // Each form posts back to this same list URL, and tick() answers with a redirect to it.
    const QString action = m_base + QStringLiteral("/list") + weekParameter(from);
    // The wrapper names the URL that listTicks answers; the page's script reads it to show ticks
    // made elsewhere.
    body += QStringLiteral("<div data-ticks=\"%1/list/ticks%2\">").arg(m_base, weekParameter(from));
    QString section;
    for (const Amounts::ShoppingEntry &entry : list.entries) {
        if (entry.section != section) {
            if (!section.isEmpty())
                body += QStringLiteral("</ul>");
            section = entry.section;
            body += QStringLiteral("<h2>%1</h2><ul class=\"ticks\">").arg(escaped(section));
        }
        // The form's hidden value is the opposite of the current state, so sending the form
        // toggles the tick.
        const bool ticked = ticks.contains(entry.name);
        QString label = entry.name;
        if (!entry.amount.isEmpty())
            label += QLatin1Char(' ') + entry.amount;
        // Without script each tick is a form sent as it is; the page comes
        // back with the tick changed.
        body += QStringLiteral("<li><form method=\"post\" action=\"%1\" data-label=\"%2\"%3>"
                               "<input type=\"hidden\" name=\"item\" value=\"%4\">"
                               "<input type=\"hidden\" name=\"ticked\" value=\"%5\">"
                               "<button type=\"submit\">%6 %2</button></form></li>")
                    .arg(action, escaped(label), ticked ? QStringLiteral(" class=\"done\"") : QString(),
                         escaped(entry.name), ticked ? QStringLiteral("0") : QStringLiteral("1"),
                         ticked ? QStringLiteral("☑") : QStringLiteral("☐"));
    }
    body += QStringLiteral("</ul></div>");
    return PhoneHtml::page(QStringLiteral("购物清单"), body, m_colours);
}

// One name per line of the entries that are both on this list and ticked; ticks stored for names
// the list no longer holds are left out, and nothing ticked gives an empty body.
HttpAnswer PhonePages::listTicks(QDate from)
{
    if (!m_store.hasPlan())
        return HttpAnswer::notFound();
    const WeekList list = mergedList(m_store, from);
    const QSet<QString> ticks = m_store.shoppingTicks(list.planKey);
    QStringList names;
    for (const Amounts::ShoppingEntry &entry : list.entries) {
        if (ticks.contains(entry.name))
            names << entry.name;
    }
    HttpAnswer answer;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = names.join(u'\n').toUtf8();
    return answer;
}

HttpAnswer PhonePages::tick(QDate from, const QString &item, bool ticked)
{
    if (!m_store.hasPlan())
        return HttpAnswer::notFound();
    // Only what the list holds can be ticked: a phone cannot fill the
    // library with names of its own.
    const WeekList list = mergedList(m_store, from);
    bool listed = false;
    for (const Amounts::ShoppingEntry &entry : list.entries)
        listed = listed || entry.name == item;
    // 400 covers both a name the list does not hold and a change the store refuses.
    if (!listed || !m_store.setShoppingTick(list.planKey, item, ticked))
        return HttpAnswer::withStatus(400);
    // 303 makes the browser fetch the list again with GET, so reloading afterwards does not post
    // the tick a second time.
    HttpAnswer answer = HttpAnswer::withStatus(303);
    answer.location = (m_base + QStringLiteral("/list") + weekParameter(from)).toUtf8();
    return answer;
}
