#pragma once

// Words cooks spell two ways: 番茄 and 西红柿, 蒜薹 and 蒜苔, 熘 and 溜.
// The shipped recipes keep one spelling of each, but a cook searches with
// whichever is hers, so a search for one finds the other as well.

#include <QString>
#include <QStringList>

namespace SpellingVariants {

// `key` written with the other spellings of the words it holds, every
// combination once; empty when it holds none. `key` itself is not listed.
QStringList otherSpellings(const QString &key);

} // namespace SpellingVariants
