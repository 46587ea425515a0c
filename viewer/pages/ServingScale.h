#pragma once

// Scaling a recipe to more or fewer people: every amount the ingredient
// reader understands is multiplied; everything else ("少许", "盐", a line
// it cannot read) stays exactly as written. The stored recipe is never
// touched: this works on the text being shown or written out. Reading and
// writing amounts is the amounts library's (AmountText.h).

#include <QList>
#include <QString>

namespace ServingScale {

// The factors offered on the page, smallest first.
const QList<double> &factors();

// "×½", "×1", "×1½", "×2", "×3" (any other factor as a number).
QString factorLabel(double factor);

// The line that says once, at the top of an output, which servings it
// shows: "按2倍份量", "按一半份量"; empty for ×1.
QString factorHeading(double factor);

// Plain text (ingredient lines), amounts replaced by the scaled ones.
QString scaleText(const QString &text, double factor);

// The same on a page fragment: only the text between tags is read, tags
// and character references are left alone, and each scaled amount keeps
// its original beside it in a quieter style. An amount with markup inside
// ("2<b>个</b>") is scaled too, its tags kept after it. Linear in the
// fragment's size.
QString scaleHtml(const QString &html, double factor);

} // namespace ServingScale
