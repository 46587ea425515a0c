#pragma once

// The pages a phone reads, made from the store on each request. Only the
// part of a request's address after the token comes here; what a path
// names is looked up in the store through its searches and reads, never
// on the disk, and every text from the library is escaped where it meets
// the page.

#include "CookbookRow.h"
#include "HttpAnswer.h"
#include "PhoneHtml.h"
#include "TodayDish.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TMainDataModule;

class PhonePages
{
public:
    // `appDir`: the program folder, where the recipes' pictures are mapped.
    PhonePages(TMainDataModule &store, const QString &appDir);

    // Asked for today's table when its page is read; none: an empty table.
    std::function<QList<TodayDish>()> todayTable;
    // The page style sheet the desktop shows recipes in: the phone pages
    // take its body's colours. None: black on white.
    std::function<QString()> styleSheetPath;

    // `base` is what the page's own links start with ("/<token>"); `path`
    // and `query` are the rest of the address as sent (still encoded).
    // `body` is a form's fields (the list's ticks, the only writes).
    HttpAnswer answer(const QByteArray &method, const QByteArray &base, const QByteArray &path,
                      const QByteArray &query, const QByteArray &body = {});

    // Longest edge of a picture sent to a phone, in pixels.
    static constexpr int PictureEdge = 720;
    // Hits listed at most for one search, each kind.
    static constexpr int MaxHits = 100;
    // Characters of a search key read at most.
    static constexpr int MaxKeyLength = 40;

private:
    HttpAnswer startPage(const QString &key);
    HttpAnswer indexPage(const QString &field, const QString &value, bool valueGiven);
    HttpAnswer recipePage(RowLocator locator, double servings);
    // "一步一步" (PhoneSteps.cpp).
    HttpAnswer stepsPage(RowLocator locator);
    // The week's plan and its shopping list (PhoneWeek.cpp); `from` is the
    // week's Monday.
    HttpAnswer weekPage(QDate from);
    HttpAnswer listPage(QDate from);
    HttpAnswer listTicks(QDate from);
    HttpAnswer tick(QDate from, const QString &item, bool ticked);
    HttpAnswer picture(RowLocator locator);
    HttpAnswer todayPage();

    QString nav() const;
    // Takes the colours of the style sheet now chosen, reading the sheet
    // again only when it is another file or has changed.
    void readColours();
    QString recipeLink(RowLocator locator, const QString &name, double servings = 1) const;

    TMainDataModule &m_store;
    QString m_appDir;
    PhoneHtml::Colours m_colours;
    QString m_stylePath;
    QDateTime m_styleTime;
    QString m_base;
};
