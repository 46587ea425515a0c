#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One pass over a saved web page that finds its recipe data: the JSON-LD
// blocks and the microdata items. Elements whose end tag may be left out
// (li, p, td, option...) end where a browser ends them: at the start of
// the next sibling of their kind or at their parent's end. The content of
// scripts, style sheets and comments is never read as markup.
//
// Every step moves forward through the page, and the values copied out of
// it are bounded in total by the page's size, so the work grows with the
// page however its markup is broken.
namespace WebPageWalk {

// Whether an item type (a name or an array of names) is schema.org's Recipe.
bool isRecipeType(const QStringList &types);

struct Found
{
    // The text inside each <script type="application/ld+json">.
    QStringList jsonLd;
    // Each microdata Recipe item as a JSON object of string arrays, so that
    // it maps as JSON-LD does. A nested item (an author, a step) counts as
    // its whole markup.
    QList<QJsonObject> microdata;
    // True when values were left out because the page held more than any
    // recipe needs.
    bool cut = false;
};

Found walk(QStringView html);

} // namespace WebPageWalk
