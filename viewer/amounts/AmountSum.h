#pragma once

// Adding up the amounts one ingredient needs across lines and dishes:
// masses join masses and volumes join volumes whatever unit each line
// wrote; counts join only the same unit; words ("适量") are kept once each.

#include "IngredientAmount.h"
#include "Units.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Amounts {

class AmountSum
{
public:
    // One line's amount (or word) times `factor`.
    void add(const IngredientAmount &amount, double factor = 1);

    // "1.65公斤、5个、适量", parts in the order their kinds first came;
    // empty when no line gave an amount or a word.
    QString text(UnitSystem system = UnitSystem::Metric) const;
    bool isEmpty() const { return m_parts.isEmpty() && m_words.isEmpty(); }

private:
    struct Part
    {
        UnitKind kind = UnitKind::Count;
        QString unit; // counts only: the unit as written
        double low = 0;
        double high = 0;
        bool range = false;
        bool fractions = false;
        bool spoonsOnly = true; // volumes: every line wrote 勺 or 小勺
        bool cupsOnly = true;   // volumes: every line wrote 杯
    };
    QString partText(const Part &part, double value, UnitSystem system) const;

    QList<Part> m_parts;
    QStringList m_words;
};

} // namespace Amounts
