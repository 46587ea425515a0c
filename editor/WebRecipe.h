#pragma once

#include "HtmlTagCleaner.h"

#include <QString>
#include <QStringList>

// Recipes out of a saved web page: the schema.org Recipe data a page
// carries for search engines, as JSON-LD (also inside "@graph" and with
// several types) or as microdata, turned into the editor's recipe fields.
// No widgets: the editor window and the command line both use it.
namespace WebRecipe {

// The values the editor's category boxes offer; a page's cuisine,
// category and keywords fill a field only with one of these.
struct CategoryValues
{
    QStringList style, stype, ctype, taste, season, time;
};

// One recipe of a page, as the editor's fields hold it: every value
// cleaned of markup and its character references decoded, then its '<',
// '>' and reference-like '&' written as references again (the viewer shows
// fields as markup, and what the page wrote as text stays text), and cut
// to its field's width at a character boundary.
struct Card
{
    QString name;
    QString source; // ingredients, one a line
    QString cooking; // method, steps numbered "1. ", section names as lines
    QString tip;
    QString time;
    QString style, stype, ctype, taste, season;
    QString from;
    QString picture; // a picture file inside the page's own folder, or empty
    // What did not fit its field ("菜名：" and the rest, one a line), for
    // the clip area; empty when everything fitted.
    QString overflow;
};

struct PageRecipes
{
    QList<Card> cards;
    // For the user, one sentence each: what of the page could not be used.
    QStringList notes;
};

// The recipes of a page's text. `pagePath` places the page: its folder is
// the only place a picture is taken from.
PageRecipes readPage(const QString &html, const QString &pagePath,
                     const HtmlTagCleaner::CleanerTables &tables, const CategoryValues &categories);

// readPage of a file. False, with the reason in `error`, when the file
// cannot be read.
bool readPageFile(const QString &path, const HtmlTagCleaner::CleanerTables &tables,
                  const CategoryValues &categories, PageRecipes *result, QString *error = nullptr);

// An ISO 8601 duration ("PT1H30M", "P1DT2H") in minutes; -1 when it is
// malformed, 0 or longer than MaxMinutes.
constexpr int MaxMinutes = 30 * 24 * 60;
int durationMinutes(QStringView iso);

// Minutes as a cook writes them, within `maxBytes` of GBK: "1小时30分",
// "45分钟", "2小时"; shortened ("90分钟", "1.5小时", "2天") when that is
// too long. Empty when nothing fits.
QString durationText(int minutes, int maxBytes = 8);

} // namespace WebRecipe
