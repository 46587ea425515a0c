#pragma once

// A set of recipe ids written as runs ("5-10004,10010"): the recipes of a
// package are mostly one run, so a change of ten thousand recipes is told
// in a few bytes.

#include "CookbookRow.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class RecipeRanges
{
public:
    RecipeRanges() = default;
    explicit RecipeRanges(QList<RowLocator> ids);

    // The runs' text, and back; text that is not such a list reads as
    // empty.
    QString text() const;
    static RecipeRanges fromText(QStringView text);

    bool isEmpty() const { return m_runs.isEmpty(); }
    bool contains(RowLocator id) const;

private:
    QList<QPair<RowLocator, RowLocator>> m_runs; // sorted, apart
};

Q_DECLARE_METATYPE(RecipeRanges)
