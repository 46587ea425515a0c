#include "EditorWidgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace EditorWidgets {

QString withSlash(const QString &path)
{
    const QString p = QDir::fromNativeSeparators(path);
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// Memo boxes hold '\n'; recipe texts are stored with CR LF like every text
// file of the programs.
QString toCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString fromCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The memo's text as typed: toPlainText() would turn no-break spaces into
// plain ones.
QString memoText(const QPlainTextEdit *memo)
{
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Qt's own dialogs speak English unless told otherwise; the editor's words
// are set here.
bool askYesNoBox(QWidget *parent, const QString &question)
{
    return askYesNoOrCancelBox(parent, question) == 1;
}

int askYesNoOrCancelBox(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, parent->windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText); // questions quote recipe and file names
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::Yes);
    // A button never shown takes Esc and the close box, which would
    // otherwise count as 否 and drop the package.
    QPushButton *putAway = box.addButton(QMessageBox::Cancel);
    putAway->hide();
    box.setEscapeButton(putAway);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return 1;
    if (box.clickedButton() == box.button(QMessageBox::No))
        return 0;
    return -1;
}

void errorBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, parent->windowTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

void noticeBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, parent->windowTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

void setChineseLabels(QFileDialog &dialog, const QString &accept)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

// The local files a drag carries, in the order they were picked.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QLabel *captionLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// A labelled text box of the recipe card.
QWidget *memoPanel(const char *name, const QString &caption, QPlainTextEdit *memo)
{
    auto *panel = new QWidget;
    panel->setObjectName(QLatin1String(name));
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);
    box->addWidget(captionLabel(caption, memo));
    box->addWidget(memo, 1);
    memo->setMinimumHeight(24);
    panel->setMinimumHeight(40);
    return panel;
}

namespace {

class BlankSelector : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto *edit = static_cast<QLineEdit *>(watched);
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus() && !edit->text().isEmpty() && edit->text().trimmed().isEmpty())
                    edit->selectAll();
            });
        }
        return false;
    }
};

} // namespace

void selectBlankOnEntry(QLineEdit *edit)
{
    edit->installEventFilter(new BlankSelector(edit));
}

CategoryCombo::CategoryCombo(const char *name, QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QLatin1String(name));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void CategoryCombo::showPopup()
{
    // The value may have been typed or set as text, which leaves the
    // chosen entry where it was.
    const int at = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0 && at != currentIndex()) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(at);
    }
    QComboBox::showPopup();
    if (at < 0) {
        view()->selectionModel()->clear();
        view()->setCurrentIndex(QModelIndex());
    }
}

QString plainToolTip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace EditorWidgets
