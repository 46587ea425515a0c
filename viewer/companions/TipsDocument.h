#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One tip as the tips window and the assistant show it.
struct TSingleTip
{
    QString TipTitle;
    QString TipText;
};

// The built-in tips document: a root element `Document` holding only `ROW`
// elements, each with a `title` and a `tip` child, in that order.
class TipsDocument
{
public:
    struct Row
    {
        QString title;
        QString tip; // as stored, line breaks as '\n'
    };

    // Reads the XML text; an empty document and `error` set when it is not
    // well formed or not of the form above.
    static TipsDocument parse(const QByteArray &xml, QString *error = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }

    // Row `i` as shown: the text indented by two ideographic spaces, every
    // line break made CR LF.
    TSingleTip tipAt(int i) const;

private:
    QList<Row> m_rows;
};

// What the shipped document must hold: 210 tips under five titles, each
// 13 to 149 characters (line breaks not counted), no two alike, with
// lengths spread out: at least 40 of 60 characters or more, at least 3 of
// 20 or fewer, and at least 20 with line breaks. One line per rule broken; empty when the document passes.
QStringList CheckTipsDocument(const TipsDocument &doc);

// The document built into the program, read once per run.
const TipsDocument &LoadTip();

// A tip drawn at random from the built-in document; picks are independent.
TSingleTip PickRandomTip();
