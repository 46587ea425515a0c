#pragma once

#include "HtmlTagCleaner.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// Reading text files and web pages into the clip area, without widgets: the
// window passes paths in and shows the texts that come back.
namespace TextImport {

// ---- Character sets ---------------------------------------------------------

// The text of a file's bytes. UTF-8 when the bytes start with a UTF-8
// byte-order mark (which is removed), declare a UTF-8 charset in a meta tag
// (see declaresUtf8), or are valid UTF-8 holding at least one non-ASCII
// byte; GBK otherwise. Most pages and text files today are UTF-8, while
// older Chinese ones are GBK, and GBK text is hardly ever valid UTF-8.
QString decodeFileText(QByteArrayView bytes);

// Whether a meta tag before the body declares UTF-8, as <meta charset=utf-8>
// or <meta http-equiv=... content="text/html; charset=utf-8">, in any case,
// with or without quotes ("utf8" counts too).
bool declaresUtf8(QByteArrayView bytes);

// The distinct characters of `text` that have no GBK form (they would be
// stored as '?'), in order of first appearance; empty when the text can be
// stored as it is. ASCII always can.
QString charsWithoutGbkForm(QStringView text);

// ---- Web pages --------------------------------------------------------------

// A web page as the clip area shows it.
struct HtmlInfo
{
    QString title; // the title element's content, entities decoded
    QString body; // the body without markup, one CR LF after every line
};

// The lines of `text` (ended by CR, LF or CR LF), each followed by CR LF;
// a break at the very end starts no extra line.
QString joinLinesCrLf(const QString &text);

// Title and cleaned body of a page's decoded text. The body is what lies
// from the first "<BODY" up to the first "</BODY>" after it (either end
// open when its tag is missing), cleaned by the tables, with blank lines
// dropped and lines trimmed. Taken by value so that a caller done with the
// page can move it in and its memory goes early.
HtmlInfo cleanHtmlPage(QString page, const HtmlTagCleaner::CleanerTables &tables);

// A piece of a page (a value of the page's recipe data) cleaned as a body
// is: markup by the tables, every character reference decoded, blank lines
// dropped, lines trimmed and ended by CR LF.
QString cleanHtmlFragment(QStringView html, const HtmlTagCleaner::CleanerTables &tables);

// cleanHtmlFragment for the many values of one page: the tables are
// prepared once instead of for every value.
class FragmentCleaner
{
public:
    explicit FragmentCleaner(const HtmlTagCleaner::CleanerTables &tables);
    QString clean(QStringView html) const;

private:
    HtmlTagCleaner::CleanerTables m_tables;
};

// cleanHtmlPage of a file's decoded text. False, with the path and the
// reason in `error`, when the file cannot be read.
bool getCleanHtml(const QString &path, const HtmlTagCleaner::CleanerTables &tables, HtmlInfo *info,
                  QString *error = nullptr);

// ---- The clip area's files --------------------------------------------------

// The file types of the clip area's open dialog, in QFileDialog's form.
inline constexpr QStringView FileDialogFilter = u"文本文件，网页文件 (*.txt *.htm *.html)";

// ".txt", ignoring case: shown as it is, not cleaned.
bool isTextFile(const QString &path);
// ".txt", ".htm" or ".html", ignoring case: the files a drop accepts.
bool isImportableFile(const QString &path);

struct ClipRead
{
    enum Outcome {
        Unchanged, // no file selected or it does not exist: keep the clip text
        Read, // `text` is the new clip text
        Failed, // `error` says why; keep the clip text
    };
    Outcome outcome = Unchanged;
    QString text;
    QString error;
};

// The clip text of a file: a text file as stored; any other file as a web
// page, its title, CR LF, then its cleaned body.
ClipRead readClipFile(const QString &path, const HtmlTagCleaner::CleanerTables &tables);

// The file list of the clip area: full paths in the order they were chosen
// or dropped, and the selected entry. The window shows it in a drop-down
// list and reads the selected file (readCurrent) after each call that
// returns true.
class ClipFileList
{
public:
    // Files chosen in the open dialog: the list becomes exactly these and
    // the first is selected. An empty choice (the dialog was cancelled)
    // changes nothing and returns false.
    bool chooseFiles(const QStringList &paths);

    // Files dropped on the window, in drop order: the list becomes those of
    // them that isImportableFile accepts, and the first is selected. False,
    // with the list left empty, when none was accepted.
    bool acceptDrop(const QStringList &paths);

    const QStringList &files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    // -1 when nothing is selected.
    int currentIndex() const { return m_current; }
    QString currentFile() const;

    // Selects an entry; false, without a change, for an index out of range.
    bool select(int index);
    bool canStepBack() const { return m_current > 0; }
    bool canStepForward() const { return m_current < count() - 1; }
    bool stepBack();
    bool stepForward();

    ClipRead readCurrent(const HtmlTagCleaner::CleanerTables &tables) const;

private:
    QStringList m_files;
    int m_current = -1;
};

} // namespace TextImport
