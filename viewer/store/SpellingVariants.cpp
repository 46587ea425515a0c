/*
 * Expands a search key into its other spellings: each word group of a fixed table swaps every
 * spelling it finds for each other one, building on the variants that earlier groups produced.
 */
#include "SpellingVariants.h"

namespace {

// Each group is one word; the first spelling is the one the shipped
// recipes use.
const QList<QStringList> &groups()
{
    static const QList<QStringList> table{
        {QStringLiteral("番茄"), QStringLiteral("西红柿")},
        {QStringLiteral("蒜薹"), QStringLiteral("蒜苔")},
        {QStringLiteral("熘"), QStringLiteral("溜")},
        {QStringLiteral("土豆"), QStringLiteral("马铃薯")},
        {QStringLiteral("香菜"), QStringLiteral("芫荽")},
    };
    return table;
}

} // namespace

QStringList SpellingVariants::otherSpellings(const QString &key)
{
    QStringList spellings{key};
    for (const QStringList &group : groups()) {
        const qsizetype known = spellings.size();
        // Only spellings known before this group, so later groups vary earlier variants: 番茄炒土豆
        // gives 西红柿炒土豆, then both give their 马铃薯 forms, three variants in all.
        for (qsizetype i = 0; i < known; ++i) {
            for (const QString &written : group) {
                if (!spellings[i].contains(written))
                    continue;
                for (const QString &other : group) {
                    if (other == written)
                        continue;
                    QString variant = spellings[i];
                    variant.replace(written, other);
                    if (!spellings.contains(variant))
                        spellings.append(variant);
                }
            }
        }
    }
    spellings.removeFirst();
    return spellings;
}
