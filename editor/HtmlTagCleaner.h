#pragma once

#include "recipetable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Turns a web page into the plain text the clip area shows: tags removed or
// turned into line breaks by a tag table, a few entities replaced by an
// entity table, blank lines dropped and lines trimmed.
//
// Everything works on decoded text (QString), never on GBK bytes. A GBK
// double-byte character is a single QChar here, so no search, trim or
// replacement can split one or match across two of them.
//
// "Ignoring case" means ASCII letters only, everywhere in this file: Qt's
// Qt::CaseInsensitive folds far more (full-width letters, U+017F LATIN SMALL
// LETTER LONG S to 's', U+212A KELVIN SIGN to 'k'), which would make
// "<ſcript>" a script element.
namespace HtmlTagCleaner {

// What happens to a tag found in the tag table (its `proc` column).
enum TagAction {
    DropTag = 0, // the tag goes, what follows it stays
    DropElement = 1, // the tag, its content and its closing tag go
    ReplaceTag = 2, // the tag becomes the row's `repl` text
    // any other value: the '<' is kept as ordinary text
};

// `repl` of a ReplaceTag row that stands for a line feed (ignoring case).
inline constexpr QStringView NewlineReplacement = u"Newline";

// File names of the optional replacement tables, looked up in the editor's
// program folder.
inline constexpr QStringView TagTableFileName = u"HTMLtag.xml";
inline constexpr QStringView EntityTableFileName = u"HtmlMark.xml";

// Columns of the tag table: `name` (String 12, a tag name), `proc` (String
// 11, a whole number in decimal: a TagAction; empty counts as 0) and `repl`
// (String 32). A data packet has no integer column type, so `proc` is text.
QList<FieldDef> TagTableFields();
// Columns of the entity table: `name` (String 8, the entity with its '&'
// and ';') and `repl` (String 8).
QList<FieldDef> EntityTableFields();

// The built-in tables: 108 tag rows and 4 entity rows, in table order.
RecipeTable BuiltInTagTable();
RecipeTable BuiltInEntityTable();

// Names to row numbers, comparing ASCII letters without case. The cleaner
// looks up every tag of a page, so this stays a flat open-addressing table
// with a cheap hash: QHash's seeded string hash alone took half the time.
class NameIndex
{
public:
    // Later duplicates of a name are ignored: the first row counts.
    void assign(const QStringList &names);
    // The row of `name`, or -1.
    int find(QStringView name) const;
    qsizetype longestName() const { return m_longest; }

private:
    QStringList m_keys; // upper-case, by row
    std::vector<int> m_slots; // row + 1, 0 when free; size a power of two
    qsizetype m_longest = 0;
};

// A tag table and an entity table, indexed for the cleaner. Lookups ignore
// case; when a name appears in several rows, the first row counts.
class CleanerTables
{
public:
    struct TagRule
    {
        QString name;
        int proc = DropTag;
        QString repl;
    };

    // The built-in rows.
    CleanerTables();

    // Replace one table. A table that lacks a needed column, or whose `proc`
    // holds something other than a whole number, is refused with an error
    // text and the current rows stay.
    bool setTagTable(const RecipeTable &table, QString *error = nullptr);
    bool setEntityTable(const RecipeTable &table, QString *error = nullptr);

    // Takes each table from its file in `folder` (TagTableFileName,
    // EntityTableFileName) when the file exists, from the built-in rows
    // otherwise. A file that cannot be read or is damaged leaves its table
    // built in and adds a text for the user to the result; an empty result
    // means nothing went wrong.
    QStringList loadReplacementFiles(const QString &folder);

    const RecipeTable &tagTable() const { return m_tagTable; }
    const RecipeTable &entityTable() const { return m_entityTable; }

    // The first row whose name equals `name` ignoring case: its position
    // in the table (-1 when absent), the row itself or its replacement text
    // (null when absent). No allocation: the cleaner calls these per tag.
    int tagRowIndex(QStringView name) const;
    const TagRule *findTag(QStringView name) const;
    const QString *findEntity(QStringView name) const;

    const QList<TagRule> &tagRules() const { return m_tags; }
    qsizetype longestTagName() const { return m_tagIndex.longestName(); }

private:
    RecipeTable m_tagTable;
    RecipeTable m_entityTable;
    QList<TagRule> m_tags;
    NameIndex m_tagIndex;
    QStringList m_entityRepl;
    NameIndex m_entityIndex;
};

// Removes or replaces the tags and entities of `html` by the two tables. One
// forward pass: the time is proportional to the length of `html`.
//  - A closing tag ("</" ... ">") is always dropped; one without any later
//    ">" ends the cleaning and the rest is copied unchanged.
//  - Another tag runs from '<' to the first '>'; a '<' without a later '>'
//    is text. Its name ends at the first space of the tag (or at the '>'),
//    so "<br/>" is named "br/" and "<br />" is named "br".
//  - Unknown names and DropTag rows drop the tag. DropElement drops up to
//    and including the first closing tag of the same name after it, or only
//    the tag when there is none. ReplaceTag puts `repl` (a line feed for
//    "Newline") in its place. Other actions keep the '<' as text.
//  - "&" up to the first ";" after it is replaced when it is in the entity
//    table, and left as it is otherwise.
QString CleanHtmlTags(const CleanerTables &tables, QStringView html);

// The text between the first opening tag named `tag` and the first closing
// tag of that name; empty when either is missing, the opening tag has no '>',
// or the closing tag does not come after the opening one.
QString GetTagContent(QStringView tag, QStringView html);

// Trims the tag text, removes one leading '<' and one trailing '>', and
// puts ASCII letters in upper case.
QString NormalizeTagName(QStringView tag);

// Replaces "&gt;", "&lt;", "&nbsp;" (by nothing) and "&amp;", in that order,
// each over the whole text and in exactly that case.
QString DecodeTitleEntities(QStringView text);

// Drops the lines that hold nothing but ideographic spaces (U+3000) and
// characters up to U+0020; the others keep their content and end in CR LF.
// Text after the last line break is appended unchanged.
QString DropBlankLines(QStringView text);

// Each line loses its leading ideographic spaces, then the characters up to
// U+0020 at both ends, and ends in CR LF.
QString TrimLines(QStringView text);

// Removes the characters up to U+0020 from both ends (QString::trimmed()
// would also take U+3000 and other Unicode spaces).
QStringView TrimControl(QStringView text);

// Position of `needle` in `text` at or after `from`, ASCII letters compared
// without case; -1 when absent.
qsizetype IndexOfIgnoringCase(QStringView text, QStringView needle, qsizetype from = 0);

} // namespace HtmlTagCleaner
