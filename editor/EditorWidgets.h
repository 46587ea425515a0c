#pragma once

// Helpers shared by the editor window's source files: the shell, the
// recipe card and the clip area.

#include "packeditor.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class QFileDialog;
class QLabel;
class QMimeData;
class QWidget;

namespace EditorWidgets {

constexpr int NameWidth = 60;
constexpr int FromWidth = 40;
constexpr int CategoryWidth = 8;

QString withSlash(const QString &path);
// Memo boxes hold '\n'; recipe texts are stored with CR LF like every text
// file of the programs.
QString toCrLf(QString text);
QString fromCrLf(QString text);
// The memo's text as typed: toPlainText() would turn no-break spaces into
// plain ones.
QString memoText(const QPlainTextEdit *memo);
// Qt's own dialogs speak English unless told otherwise; the editor's words
// are set here.
bool askYesNoBox(QWidget *parent, const QString &question);
// The same box, where Esc and the close box answer neither: 1 for 是,
// 0 for 否, -1 for a question put away.
int askYesNoOrCancelBox(QWidget *parent, const QString &question);
void errorBox(QWidget *parent, const QString &text);
void noticeBox(QWidget *parent, const QString &text);
void setChineseLabels(QFileDialog &dialog, const QString &accept);
// The local files a drag carries, in the order they were picked.
QStringList localFiles(const QMimeData *data);
QLabel *captionLabel(const QString &text, QWidget *buddy);
// A tool tip that shows `text` as typed: tool tips guess their format, so
// the text is escaped and marked as rich text.
QString plainToolTip(const QString &text);
// A labelled text box of the recipe card.
QWidget *memoPanel(const char *name, const QString &caption, QPlainTextEdit *memo);
// A text box whose value is only blanks (the author " " and the source
// "  " a new package starts with) has it selected when the box is entered,
// so that typing replaces the placeholder instead of following it.
void selectBlankOnEntry(QLineEdit *edit);

// A category box: offers its list and takes typed text. Opened, its list
// shows the box's value, not whichever entry was chosen last.
class CategoryCombo : public QComboBox
{
public:
    explicit CategoryCombo(const char *name, QWidget *parent = nullptr);
    void showPopup() override;
};

} // namespace EditorWidgets

struct TBinderDesk::FieldBinding
{
    QString field;
    QWidget *widget = nullptr;
    int widthBytes = 0; // 0: no limit

    QString text() const
    {
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            return line->text();
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            return combo->currentText();
        return EditorWidgets::memoText(static_cast<QPlainTextEdit *>(widget));
    }
};
