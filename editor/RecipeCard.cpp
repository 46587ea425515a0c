// The recipe card and the grid: binding the card to the current recipe,
// the record commands and copying from the clip area into the card.

#include "EditorWidgets.h"
#include "PackConfigWin.h"
#include "SysSettingsForm.h"
#include "gbktext.h"
#include "packdata.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace EditorWidgets;

TRecipeTextsPanel::TRecipeTextsPanel(QWidget *parent)
    : QSplitter(Qt::Vertical, parent)
{
    setChildrenCollapsible(false);
}

// Up to 400 pixels, source and tip each get a third; above that, a quarter plus 10. For example
// 300 gives 100, and 800 gives 210.
int TRecipeTextsPanel::sourceAndTipHeight(int height)
{
    return height <= 400 ? height / 3 : height / 4 + 10;
}

void TRecipeTextsPanel::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    // Sizes are shared out only once all three panes (source, cooking, tip) are in the splitter.
    if (count() != 3)
        return;
    const int h = height();
    const int share = sourceAndTipHeight(h);
    // Cooking takes what is left after both outer panes and the two handles, never below zero. For
    // example, at 800 pixels with 5-pixel handles the panes get 210, 370 and 210.
    setSizes({share, std::max(0, h - 2 * share - 2 * handleWidth()), share});
}

// Builds the card: a name row, the three memos in the splitter, and an options column of six
// category boxes plus the source box. Each box is then bound to its record field and the tab order
// is set.
QWidget *TBinderDesk::buildRecordPanel()
{
    auto *record = new QWidget;
    record->setObjectName(QStringLiteral("RecordPanel"));
    auto *outer = new QVBoxLayout(record);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);

    auto *titlePanel = new QWidget;
    titlePanel->setObjectName(QStringLiteral("TitlePanel"));
    auto *titleBox = new QHBoxLayout(titlePanel);
    titleBox->setContentsMargins(0, 0, 0, 0);
    DBEditName = new QLineEdit;
    DBEditName->setObjectName(QStringLiteral("DBEditName"));
    DBEditName->setToolTip(QStringLiteral("输入菜谱名称"));
    titleBox->addWidget(captionLabel(QStringLiteral("菜名"), DBEditName));
    titleBox->addWidget(DBEditName, 1);
    outer->addWidget(titlePanel);

    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    outer->addLayout(body, 1);

    DBMemoSource = new QPlainTextEdit;
    DBMemoSource->setObjectName(QStringLiteral("DBMemoSource"));
    DBMemoSource->setToolTip(QStringLiteral("填入这个菜谱需要的所有原料"));
    DBMemoCooking = new QPlainTextEdit;
    DBMemoCooking->setObjectName(QStringLiteral("DBMemoCooking"));
    DBMemoCooking->setToolTip(QStringLiteral("填入菜谱的做法"));
    DBMemoTip = new QPlainTextEdit;
    DBMemoTip->setObjectName(QStringLiteral("DBMemoTip"));
    DBMemoTip->setToolTip(QStringLiteral("需要时填入关于这个菜谱的提示备注等"));
    SourcePanel = memoPanel("SourcePanel", QStringLiteral("原料"), DBMemoSource);
    CookingPanel = memoPanel("CookingPanel", QStringLiteral("做法"), DBMemoCooking);
    TipPanel = memoPanel("TipPanel", QStringLiteral("提示"), DBMemoTip);
    LeftPanel = new TRecipeTextsPanel;
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->addWidget(SourcePanel);
    LeftPanel->addWidget(CookingPanel);
    LeftPanel->addWidget(TipPanel);
    LeftPanel->setMinimumWidth(120);
    body->addWidget(LeftPanel, 1);

    OptionsPanel = new QWidget;
    OptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
    OptionsPanel->setFixedWidth(200);
    auto *optionsBox = new QVBoxLayout(OptionsPanel);
    optionsBox->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(QStringLiteral("选项"));
    auto *form = new QFormLayout(group);
    form->setContentsMargins(6, 4, 6, 4);
    form->setVerticalSpacing(4);
    auto makeCombo = [](const char *name) { return new CategoryCombo(name); };
    DBCombStyle = makeCombo("DBCombStyle");
    DBCombCtype = makeCombo("DBCombCtype");
    DBCombStype = makeCombo("DBCombStype");
    DBCombTaste = makeCombo("DBCombTaste");
    DBCombSeason = makeCombo("DBCombSeason");
    DBCombTime = makeCombo("DBCombTime");
    form->addRow(QStringLiteral("菜系"), DBCombStyle);
    form->addRow(QStringLiteral("烹调类型"), DBCombCtype);
    form->addRow(QStringLiteral("原料类型"), DBCombStype);
    form->addRow(QStringLiteral("味道"), DBCombTaste);
    form->addRow(QStringLiteral("季节"), DBCombSeason);
    form->addRow(QStringLiteral("烹调时间"), DBCombTime);
    optionsBox->addWidget(group);
    DBEditFrom = new QLineEdit;
    DBEditFrom->setObjectName(QStringLiteral("DBEditFrom"));
    DBEditFrom->setToolTip(QStringLiteral("填入菜谱的来源"));
    optionsBox->addWidget(captionLabel(QStringLiteral("来源"), DBEditFrom));
    optionsBox->addWidget(DBEditFrom);
    optionsBox->addStretch(1);
    body->addWidget(OptionsPanel);

    // A width of 0, as the memos get, means pushField never checks their length.
    bindField(DBEditName, QStringLiteral("name"), NameWidth);
    bindField(DBCombStyle, QStringLiteral("style"), CategoryWidth);
    bindField(DBCombCtype, QStringLiteral("ctype"), CategoryWidth);
    bindField(DBCombStype, QStringLiteral("stype"), CategoryWidth);
    bindField(DBCombTaste, QStringLiteral("taste"), CategoryWidth);
    bindField(DBCombSeason, QStringLiteral("season"), CategoryWidth);
    bindField(DBCombTime, QStringLiteral("time"), CategoryWidth);
    bindField(DBEditFrom, QStringLiteral("from"), FromWidth);
    bindField(DBMemoSource, QStringLiteral("source"), 0);
    bindField(DBMemoCooking, QStringLiteral("cooking"), 0);
    bindField(DBMemoTip, QStringLiteral("tip"), 0);

    // Tab goes from box to box through the whole card, as in a form;
    // Ctrl+Tab types a tab where one is wanted (see eventFilter).
    for (QPlainTextEdit *memo : {DBMemoSource, DBMemoCooking, DBMemoTip}) {
        memo->setTabChangesFocus(true);
        memo->installEventFilter(this);
    }
    const QList<QWidget *> tabOrder = {DBEditName,   DBMemoSource, DBMemoCooking, DBMemoTip,
                                       DBCombStyle,  DBCombCtype,  DBCombStype,   DBCombTaste,
                                       DBCombSeason, DBCombTime,   DBEditFrom};
    // Chaining each box to the one before it gives the order of the list, from the name through
    // the memos to the source box.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    selectBlankOnEntry(DBEditFrom);
    return record;
}

void TBinderDesk::bindField(QWidget *widget, const QString &field, int widthBytes)
{
    // The binding is kept in m_bindings and its pointer is captured by the lambda, so it must live
    // as long as the connection. The widget's type picks the signal; a widget of any other type is
    // still loaded by loadRecord but never pushes edits.
    auto *binding = new FieldBinding{field, widget, widthBytes};
    m_bindings.append(binding);
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        connect(line, &QLineEdit::textChanged, this, [this, binding] { pushField(*binding); });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // editTextChanged fires both for typed text and for a chosen item, since the box's edit
        // text changes either way.
        connect(combo, &QComboBox::editTextChanged, this, [this, binding] { pushField(*binding); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, binding] { pushField(*binding); });
    }
}

void TBinderDesk::pushField(const FieldBinding &binding)
{
    // Writes made by loadRecord, by the refusal below or by LoadSelectionsExecute set
    // m_loadingRecord, so they never come back into the record here.
    if (m_loadingRecord || !m_doc || !m_doc->isPackageOpen())
        return;
    QString text = binding.text();
    // bytes stays 0 when there is no width, and 0 is never greater than 0, so memos always pass.
    const qsizetype bytes = binding.widthBytes > 0 ? Gbk::byteLength(text) : 0;
    if (bytes > binding.widthBytes) {
        // The field holds no more than its width: the typed text is refused
        // here, where the user sees it, and the value before it stays,
        // rather than being cut without a word when it is stored.
        const QString kept = m_doc->MainPackage->fieldValue(binding.field);
        // The flag stops the restoring setText from calling pushField again.
        m_loadingRecord = true;
        if (auto *line = qobject_cast<QLineEdit *>(binding.widget)) {
            // The cursor moves back by as many characters as were refused. For example, with kept
            // "红烧肉" and 10 characters pasted at position 3, the cursor goes from 13 to 3. It is
            // then clamped into the kept text.
            const int cursor = std::max(0, line->cursorPosition() - int(text.size() - kept.size()));
            line->setText(kept);
            line->setCursorPosition(std::min(cursor, int(kept.size())));
        } else if (auto *combo = qobject_cast<QComboBox *>(binding.widget)) {
            combo->setEditText(kept);
        }
        m_loadingRecord = false;
        if (showError)
            showError(tooLongText(TRecipeDataSet::fieldLabel(binding.field), binding.widthBytes, bytes));
        return;
    }
    // Memos show LF breaks but the record stores CR LF; loadRecord turns them back with fromCrLf.
    if (qobject_cast<QPlainTextEdit *>(binding.widget))
        text = toCrLf(text);
    // Setting a field while browsing puts the recipe table into editing, so the value sits in the
    // pending row until it is posted or cancelled.
    m_doc->MainPackage->setFieldValue(binding.field, text);
}

// Fills every bound box from the current record. With no open package it empties and disables them
// all. The flag keeps these writes from being pushed back as edits.
void TBinderDesk::loadRecord()
{
    const bool open = m_doc && m_doc->isPackageOpen();
    m_loadingRecord = true;
    for (const FieldBinding *b : std::as_const(m_bindings)) {
        const QString value = open ? m_doc->MainPackage->fieldValue(b->field) : QString();
        // Only a box whose text differs is touched, so the one being typed
        // in keeps its cursor and undo history.
        if (auto *line = qobject_cast<QLineEdit *>(b->widget)) {
            if (line->text() != value)
                line->setText(value);
        } else if (auto *combo = qobject_cast<QComboBox *>(b->widget)) {
            if (combo->currentText() != value)
                combo->setEditText(value);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b->widget)) {
            // The memo holds LF breaks, so it is compared with the stored text after it is turned
            // back from CR LF.
            const QString shown = fromCrLf(value);
            if (memoText(memo) != shown)
                memo->setPlainText(shown);
        }
        b->widget->setEnabled(open);
    }
    m_loadingRecord = false;
}

void TBinderDesk::syncGridToRecord()
{
    // m_syncingGrid blocks a nested call while the grid's current index is being set.
    if (!m_doc || m_syncingGrid)
        return;
    const int row = m_doc->MainPackage->currentIndex();
    const QModelIndex current = glDBGrid1->currentIndex();
    // Nothing happens with no current record (-1) or when the grid already stands on that row. A
    // pending new recipe has the index after the stored rows, which is the grid's last row.
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    m_syncingGrid = true;
    // The grid keeps the column it was in, or takes the first one when it had no current cell.
    glDBGrid1->setCurrentIndex(m_doc->MainPackage->index(row, current.isValid() ? current.column() : 0));
    m_syncingGrid = false;
}

void TBinderDesk::focusName()
{
    DBEditName->setFocus();
    // Selecting the whole name lets typing replace it at once.
    DBEditName->selectAll();
}

void TBinderDesk::NewRecordsExecute()
{
    if (!m_doc || !m_doc->isPackageOpen())
        return;
    // Nothing happens without an open package; otherwise the name box gets focus for the new
    // recipe and the record count is shown again.
    m_doc->actNewRecord();
    focusName();
    showRecordCount();
}

void TBinderDesk::DelRecordExecute()
{
    if (!m_doc || !m_doc->isPackageOpen())
        return;
    // Nothing is removed unless the user answers yes.
    if (!askYesNo(QStringLiteral("真的要删除么?")))
        return;
    m_doc->actDelRecord();
    showRecordCount();
}

void TBinderDesk::setMemoText(QPlainTextEdit *memo, const QString &text, bool append)
{
    // Through a cursor rather than setPlainText, so the user can undo it.
    QTextCursor cursor(memo->document());
    // When appending, the text is joined at the very end with no separator. Otherwise the whole
    // document is selected, so the insert replaces it.
    if (append)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.select(QTextCursor::Document);
    // The edit fires textChanged, so pushField stores it in the record like typing would.
    cursor.insertText(text);
}

void TBinderDesk::copyClipToMemo(QPlainTextEdit *memo, bool append)
{
    const QString text = clipSelection();
    // An empty clip selection or no open package leaves the memo as it is.
    if (text.isEmpty() || !m_doc || !m_doc->isPackageOpen())
        return;
    setMemoText(memo, text, append);
}

void TBinderDesk::CopyToNameExecute()
{
    QString text = clipSelection();
    if (text.isEmpty() || !m_doc || !m_doc->isPackageOpen())
        return;
    // A name is one line.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The text is trimmed and cut to the name's width in GBK bytes, so the setText below never
    // meets pushField's refusal.
    text = Gbk::truncatedText(text.trimmed(), NameWidth);
    DBEditName->setText(text);
}

void TBinderDesk::CopyToSourceExecute() { copyClipToMemo(DBMemoSource, false); }

void TBinderDesk::CopyToCookingExecute() { copyClipToMemo(DBMemoCooking, false); }

void TBinderDesk::CopyToTipExecute() { copyClipToMemo(DBMemoTip, false); }

void TBinderDesk::AddToSourceExecute() { copyClipToMemo(DBMemoSource, true); }

void TBinderDesk::AddToCookingExecute() { copyClipToMemo(DBMemoCooking, true); }

void TBinderDesk::AddToTipExecute() { copyClipToMemo(DBMemoTip, true); }

// Returns the focused widget when it is a line edit (which includes the edit part of an editable
// combo box) or a plain text edit. Otherwise it returns the clip area.
QWidget *TBinderDesk::focusedTextBox() const
{
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return MemoClip;
}

void TBinderDesk::LoadSelectionsExecute()
{
    // The six lists are read again from the program's data folder each time, so edits to those
    // files show without a restart.
    const SelectionLists lists = SelectionLists::load(ProgramDir);
    const std::pair<QComboBox *, const QStringList *> boxes[] = {
        {DBCombSeason, &lists.season}, {DBCombTime, &lists.time},   {DBCombStyle, &lists.style},
        {DBCombStype, &lists.stype},   {DBCombCtype, &lists.ctype}, {DBCombTaste, &lists.taste},
    };
    // The flag stops clear, addItems and setEditText from writing into the current record.
    m_loadingRecord = true;
    for (const auto &[box, list] : boxes) {
        const QString text = box->currentText();
        // clear also empties the edit text, so the text saved above is put back. A missing list
        // file leaves its box with no items but with the same text.
        box->clear();
        box->addItems(*list);
        box->setEditText(text);
    }
    m_loadingRecord = false;
}
