// The editor's window shell: actions, menus, tool bar, package commands,
// settings and window events.

#include "EditorWidgets.h"
#include "PackConfigWin.h"
#include "ScreenFit.h"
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
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace EditorWidgets;

// Wires the window before any document exists. The three prompt members start out as real dialogs
// on this window, and a caller can swap them later. Actions are built first because the menus and
// tool bar add those same action pointers. Settings are read only after the design size and
// minimum are set, and the drop filter is installed last, over every child built so far.
TBinderDesk::TBinderDesk(const QString &programDir, QWidget *parent)
    : QMainWindow(parent)
    , ProgramDir(withSlash(programDir))
{
    setObjectName(QStringLiteral("BinderDesk"));
    setWindowTitle(QStringLiteral("Vuvu美食菜谱包编辑器"));
    askYesNo = [this](const QString &question) { return askYesNoBox(this, question); };
    showError = [this](const QString &text) { errorBox(this, text); };
    chooseTextFiles = [this](const QString &folder) {
        QFileDialog dialog(this, QStringLiteral("打开文本"), folder, TextImport::FileDialogFilter.toString());
        setChineseLabels(dialog, QStringLiteral("打开"));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A cancelled dialog gives an empty list, so callers can treat "nothing chosen" and
        // "cancelled" alike.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };

    buildActions();
    buildMenusAndToolBar();
    buildCentre();

    StatusTitle = new QLabel;
    StatusTitle->setObjectName(QStringLiteral("StatusTitle"));
    StatusTitle->setFixedWidth(200);
    StatusTitle->setTextFormat(Qt::PlainText); // the package's own title
    StatusCount = new QLabel;
    StatusCount->setObjectName(QStringLiteral("StatusCount"));
    StatusCount->setMinimumWidth(50);
    // Hints get a place of their own after the two panels: the status
    // bar's own message would be drawn over them.
    StatusHint = new QLabel;
    StatusHint->setObjectName(QStringLiteral("StatusHint"));
    StatusHint->setTextFormat(Qt::PlainText);
    StatusHint->setMinimumWidth(0);
    statusBar()->addWidget(StatusTitle);
    statusBar()->addWidget(StatusCount);
    statusBar()->addWidget(StatusHint, 1);

    // With the design values the minimum becomes 315+420 by 87+400, that is 735×487, which the
    // design size of 857×619 already meets.
    resize(DesignWidth, DesignHeight);
    updateMinimumSize();

    // FormCreate: lists, settings, drop target. The document does not exist
    // yet, so nothing here may touch it.
    LoadSelectionsExecute();
    // This runs after updateMinimumSize, so a stored size below 735×487 is refused by the check
    // inside GetSetttings.
    GetSetttings();
    // The problems are only kept here; showEvent reports them once the window is visible.
    m_tableProblems = m_cleanerTables.loadReplacementFiles(ProgramDir);
    setAcceptDrops(true);
    // Text boxes take drops of text themselves and would paste a dropped
    // file's path; files dropped anywhere on the window go to the clip area.
    for (QWidget *w : findChildren<QWidget *>()) {
        // Only widgets that exist at this point get the filter, so a drop-accepting widget created
        // later handles drops by itself.
        if (w->acceptDrops())
            w->installEventFilter(this);
    }
    showClipFiles(true);
    // With no document yet, this disables the package and clip-copy commands.
    updateActions();
}

TBinderDesk::~TBinderDesk()
{
    // The bindings are plain heap objects owned by this list, not QObjects with a parent, so they
    // are deleted by hand here.
    qDeleteAll(m_bindings);
}

QAction *TBinderDesk::makeAction(const char *name, const QString &caption, const QString &hint,
                                 const QKeySequence &shortcut)
{
    // Each action is parented to the window, so Qt deletes it along with the window.
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // The hint becomes both the tool tip and the status tip; event() sends the status tip to
    // StatusHint. An empty hint or shortcut leaves the action's defaults.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void TBinderDesk::buildActions()
{
    QStyle *st = style();
    NewPackage = makeAction("NewPackage", QStringLiteral("新建"), QStringLiteral("新建菜谱包文件"));
    NewPackage->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    OpenPackage = makeAction("OpenPackage", QStringLiteral("打开"), QStringLiteral("打开其它菜谱包文件"),
                             QKeySequence::Open);
    OpenPackage->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    SavePackage = makeAction("SavePackage", QStringLiteral("保存"), QStringLiteral("保存当前菜谱包文件"),
                             QKeySequence(Qt::CTRL | Qt::Key_S));
    SavePackage->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    SavePackageAs = makeAction("SavePackageAs", QStringLiteral("另存为"));
    ConfigPackage = makeAction("ConfigPackage", QStringLiteral("菜谱包设置"), QStringLiteral("设置菜谱包文件信息"));
    ConfigPackage->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));
    ExitEditor = makeAction("ExitEditor", QStringLiteral("退出"));
    NewRecords = makeAction("NewRecords", QStringLiteral("新菜谱"), QStringLiteral("新建菜谱卡片"),
                            QKeySequence(Qt::CTRL | Qt::Key_N));
    NewRecords->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    DelRecord = makeAction("DelRecord", QStringLiteral("删除菜谱"), QStringLiteral("删除当前菜谱卡片"));
    DelRecord->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    SysConfig = makeAction("SysConfig", QStringLiteral("系统设置"));
    SysConfig->setIcon(st->standardIcon(QStyle::SP_ComputerIcon));

    connect(NewPackage, &QAction::triggered, this, &TBinderDesk::NewPackageExecute);
    connect(OpenPackage, &QAction::triggered, this, &TBinderDesk::OpenPackageExecute);
    connect(SavePackage, &QAction::triggered, this, &TBinderDesk::SavePackageExecute);
    connect(SavePackageAs, &QAction::triggered, this, &TBinderDesk::SavePackageAsExecute);
    connect(ConfigPackage, &QAction::triggered, this, &TBinderDesk::ConfigPackageExecute);
    connect(ExitEditor, &QAction::triggered, this, &QWidget::close);
    connect(NewRecords, &QAction::triggered, this, &TBinderDesk::NewRecordsExecute);
    connect(DelRecord, &QAction::triggered, this, &TBinderDesk::DelRecordExecute);
    connect(SysConfig, &QAction::triggered, this, &TBinderDesk::SysConfigExecute);

    // The text boxes handle Ctrl+A and Ctrl+V themselves; the pop-up only
    // shows the keys.
    SelectAllText = makeAction("SelectAll", QStringLiteral("全部选中"), {}, QKeySequence(Qt::CTRL | Qt::Key_A));
    PasteText = makeAction("Paste", QStringLiteral("粘贴"), {}, QKeySequence(Qt::CTRL | Qt::Key_V));
    // With a widget shortcut context, the key only fires while the widget holding the action has
    // focus, so it does not take Ctrl+A and Ctrl+V from the boxes.
    SelectAllText->setShortcutContext(Qt::WidgetShortcut);
    PasteText->setShortcutContext(Qt::WidgetShortcut);
    connect(SelectAllText, &QAction::triggered, this, [this] {
        // Acts on whichever text box has focus; any other widget, or none, makes the command do
        // nothing.
        QWidget *box = focusedTextBox();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->selectAll();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
            memo->selectAll();
    });
    connect(PasteText, &QAction::triggered, this, [this] {
        QWidget *box = focusedTextBox();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->paste();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
            memo->paste();
    });

    CopyToName = makeAction("CopyToName", QStringLiteral("复制到菜名"));
    CopyToSource = makeAction("CopyToSource", QStringLiteral("复制到食材"));
    CopyToCooking = makeAction("CopyToCooking", QStringLiteral("复制到做法"));
    CopyToTip = makeAction("CopyToTip", QStringLiteral("复制到提示"));
    AddToSource = makeAction("AddToSource", QStringLiteral("添加到食材"));
    AddToCooking = makeAction("AddToCooking", QStringLiteral("添加到做法"));
    AddToTip = makeAction("AddToTip", QStringLiteral("添加到提示"));
    connect(CopyToName, &QAction::triggered, this, &TBinderDesk::CopyToNameExecute);
    connect(CopyToSource, &QAction::triggered, this, &TBinderDesk::CopyToSourceExecute);
    connect(CopyToCooking, &QAction::triggered, this, &TBinderDesk::CopyToCookingExecute);
    connect(CopyToTip, &QAction::triggered, this, &TBinderDesk::CopyToTipExecute);
    connect(AddToSource, &QAction::triggered, this, &TBinderDesk::AddToSourceExecute);
    connect(AddToCooking, &QAction::triggered, this, &TBinderDesk::AddToCookingExecute);
    connect(AddToTip, &QAction::triggered, this, &TBinderDesk::AddToTipExecute);
}

void TBinderDesk::buildMenusAndToolBar()
{
    // Alt+F and Alt+R open the menus, F10 the first of them.
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(NewPackage);
    file->addAction(OpenPackage);
    file->addAction(SavePackage);
    file->addAction(SavePackageAs);
    file->addSeparator();
    file->addAction(ConfigPackage);
    file->addSeparator();
    file->addAction(ExitEditor);

    QMenu *recipes = menuBar()->addMenu(QStringLiteral("菜谱(&R)"));
    recipes->addAction(NewRecords);
    recipes->addAction(DelRecord);
    // An invisible action added to the window, so F10 works wherever focus is inside it. It gives
    // the menu bar focus and makes the file menu the active entry.
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this, file] {
        menuBar()->setFocus(Qt::MenuBarFocusReason);
        menuBar()->setActiveAction(file->menuAction());
    });

    // The tool bar shares its actions with the menus, so enabling or disabling a command changes
    // both places at once.
    ActionToolBar1 = addToolBar(QStringLiteral("工具栏"));
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionToolBar1->setMovable(false);
    ActionToolBar1->addAction(NewPackage);
    ActionToolBar1->addAction(OpenPackage);
    ActionToolBar1->addAction(SavePackage);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(ConfigPackage);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(NewRecords);
    ActionToolBar1->addAction(DelRecord);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(SysConfig);
}

void TBinderDesk::buildCentre()
{
    GridPanel = new QWidget;
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    auto *gridBox = new QVBoxLayout(GridPanel);
    gridBox->setContentsMargins(0, 0, 0, 0);
    glDBGrid1 = new QTableView;
    glDBGrid1->setObjectName(QStringLiteral("glDBGrid1"));
    glDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    glDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height is the font's line height plus 6 pixels, so rows follow the grid's font.
    glDBGrid1->verticalHeader()->setDefaultSectionSize(glDBGrid1->fontMetrics().height() + 6);
    glDBGrid1->setMinimumHeight(0);
    GridPanel->setMinimumHeight(0);
    gridBox->addWidget(glDBGrid1);

    RecordPanel = buildRecordPanel();

    PanelData = new QSplitter(Qt::Vertical);
    PanelData->setObjectName(QStringLiteral("PanelData"));
    PanelData->addWidget(GridPanel);
    PanelData->addWidget(RecordPanel);
    // Only the grid may collapse. Stretch factors 0 and 1 give any extra height to the record card
    // and none to the grid.
    PanelData->setCollapsible(0, true);
    PanelData->setCollapsible(1, false);
    PanelData->setStretchFactor(0, 0);
    PanelData->setStretchFactor(1, 1);

    PanelClip = buildClipPanel();

    ClipSplitter = new QSplitter(Qt::Horizontal);
    ClipSplitter->setObjectName(QStringLiteral("ClipSplitter"));
    ClipSplitter->addWidget(PanelData);
    ClipSplitter->addWidget(PanelClip);
    ClipSplitter->setCollapsible(0, false);
    ClipSplitter->setCollapsible(1, true);
    ClipSplitter->setStretchFactor(0, 1);
    ClipSplitter->setStretchFactor(1, 0);
    // The clip panel may grow only as far as it leaves the recipe area its
    // 420 pixels, and not shrink below 180 unless collapsed.
    PanelData->setMinimumWidth(DataMinWidth - ClipSplitter->handleWidth());
    PanelClip->setMinimumWidth(ClipMinWidth);
    // With a 5-pixel handle this gives 857−315−5 = 537 for the recipe area and 315 for the clip
    // panel.
    ClipSplitter->setSizes({DesignWidth - DesignClipWidth - ClipSplitter->handleWidth(), DesignClipWidth});
    PanelData->setSizes({DesignGridHeight, DesignHeight});
    setCentralWidget(ClipSplitter);

    connect(ClipSplitter, &QSplitter::splitterMoved, this, [this] {
        // The new clip width feeds the window minimum. For example, a 300-pixel clip panel gives
        // 720; a collapsed one reports 0 and leaves just 420.
        m_clipWidth = ClipSplitter->sizes().value(1);
        updateMinimumSize();
    });
    connect(PanelData, &QSplitter::splitterMoved, this, [this] {
        m_gridHeight = PanelData->sizes().value(0);
        updateMinimumSize();
    });
}

void TBinderDesk::setDocument(TPackageDataModule *document)
{
    // `document` is dereferenced right away, so it must not be null. m_doc is a QPointer and turns
    // null if the document is destroyed.
    m_doc = document;
    TRecipeDataSet *table = document->MainPackage;
    // A close asked for during a save happens once the file is written.
    connect(document, &TPackageDataModule::savingChanged, this, [this](bool saving) {
        // The exchange clears the flag, so one finished save closes the window at most once. The
        // zero-delay timer runs close() after this signal handler has returned.
        if (!saving && std::exchange(m_closeAfterSave, false))
            QTimer::singleShot(0, this, &QWidget::close);
    });

    glDBGrid1->setModel(table);
    // Grid columns: name, style, ctype, stype, taste, season.
    const struct
    {
        const char *field;
        int width;
    } columns[] = {{"name", 133}, {"style", 79}, {"ctype", 89}, {"stype", 75}, {"taste", 70}, {"season", 61}};
    QHeaderView *header = glDBGrid1->horizontalHeader();
    // Every column is hidden first. Then only the six listed columns are shown, each with its
    // width, and moved to the visual position of its place in the list. For example, "name" goes
    // to position 0 at 133 pixels.
    for (int c = 0; c < table->columnCount(); ++c)
        glDBGrid1->setColumnHidden(c, true);
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const int c = table->fieldIndex(QString::fromLatin1(columns[i].field));
        glDBGrid1->setColumnHidden(c, false);
        glDBGrid1->setColumnWidth(c, columns[i].width);
        header->moveSection(header->visualIndex(c), i);
    }
    connect(glDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While moveTo runs, the table may report further row changes. The flag makes
                // those return at once, and the grid is synced once after the move.
                if (m_syncingGrid || !m_doc || !current.isValid())
                    return;
                m_syncingGrid = true;
                m_doc->MainPackage->moveTo(current.row());
                m_syncingGrid = false;
                syncGridToRecord();
            });
    connect(table, &TRecipeDataSet::recordChanged, this, [this] {
        loadRecord();
        syncGridToRecord();
    });
    connect(table, &TRecipeDataSet::activeChanged, this, &TBinderDesk::updateActions);
    // Told once the grid's editor has closed, not from inside its commit.
    connect(table, &TRecipeDataSet::valueRefused, this, [this](const QString &message) {
        // The error is shown on the next pass of the event loop, once the grid editor has finished
        // its commit.
        QTimer::singleShot(0, this, [this, message] { showError(message); });
    });

    document->askYesNo = [this](const QString &question) { return askYesNo(question); };
    document->askSaveChanges = [this](const QString &question) {
        using Answer = TPackageDataModule::SaveAnswer;
        // A result of 1 means save and 0 means discard; any other value cancels.
        switch (askYesNoOrCancelBox(this, question)) {
        case 1:
            return Answer::Save;
        case 0:
            return Answer::Discard;
        default:
            return Answer::Cancel;
        }
    };
    document->showError = [this](const QString &text) { showError(text); };
    document->showNotice = [this](const QString &text) { noticeBox(this, text); };
    document->chooseOpenFile = [this](const QString &folder) {
        QFileDialog dialog(this, QStringLiteral("打开菜谱包文件"), folder, QStringLiteral("菜谱包文件 (*.cpk)"));
        setChineseLabels(dialog, QStringLiteral("打开"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("cpk"));
        // This returns the first selected path, or an empty string when the dialog is cancelled.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    document->chooseSaveFile = [this](const QString &proposed) {
        QFileDialog dialog(this, QStringLiteral("保存菜谱包文件"), QFileInfo(proposed).absolutePath(),
                           QStringLiteral("菜谱包文件 (*.cpk)"));
        setChineseLabels(dialog, QStringLiteral("保存"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("cpk"));
        // Qt's own overwrite question is in English; ask in Chinese instead,
        // except for the package's own file, which Save rewrites anyway.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(QFileInfo(proposed).fileName());
        // The loop reopens the dialog when the user declines to replace a file. For example,
        // picking an existing c.cpk while b.cpk is open asks first, and answering No shows the
        // dialog again. `other` is false when there is no document or the chosen file is the
        // package's own, and then no question is asked.
        while (dialog.exec() == QDialog::Accepted) {
            const QString chosen = dialog.selectedFiles().value(0);
            const bool other = m_doc && QFileInfo(chosen) != QFileInfo(m_doc->PackageFileName);
            if (!QFileInfo::exists(chosen) || !other
                || askYesNoBox(this, QStringLiteral("“%1”已经存在，要替换它吗?").arg(QFileInfo(chosen).fileName())))
                return chosen;
        }
        return QString();
    };
    document->showSettings = [this] {
        // Does nothing until setSettingsWindows has supplied the dialog.
        if (m_packageSettings)
            m_packageSettings->exec();
    };

    // Shows the document's current record, places the grid on it and sets the commands for its
    // state.
    loadRecord();
    syncGridToRecord();
    updateActions();
}

void TBinderDesk::setSettingsWindows(TpackConfigForm *packageSettings, TSysSettingWin *systemSettings)
{
    m_packageSettings = packageSettings;
    m_systemSettings = systemSettings;
}

void TBinderDesk::updateActions()
{
    // Only ConfigPackage, NewRecords and DelRecord follow the package state here; New, Open, Save
    // and Save As are left as they are.
    const bool open = m_doc && m_doc->isPackageOpen();
    ConfigPackage->setEnabled(open);
    NewRecords->setEnabled(open);
    DelRecord->setEnabled(open);
    // The seven copy and add commands need an open package and a selection in the clip box.
    const bool selected = open && MemoClip->textCursor().hasSelection();
    for (QAction *a : {CopyToName, CopyToSource, CopyToCooking, CopyToTip, AddToSource, AddToCooking, AddToTip})
        a->setEnabled(selected);
    // Reloads the record card when no package is open.
    if (!open)
        loadRecord();
}

void TBinderDesk::showRecordCount()
{
    // A missing document or a closed package counts as 0, shown as "共0条菜谱".
    const int count = m_doc && m_doc->isPackageOpen() ? m_doc->MainPackage->recordCount() : 0;
    StatusCount->setText(QStringLiteral("共%1条菜谱").arg(count));
}

void TBinderDesk::updateMinimumSize()
{
    // For example, a 300-pixel clip panel and a 120-pixel grid give a minimum of 720×520.
    setMinimumSize(m_clipWidth + DataMinWidth, m_gridHeight + DataMinHeight);
}

namespace {

// The title in its fixed-width field, cut with "…" when it is longer; the
// whole title is the tool tip.
void showStatusTitle(QLabel *label, const QString &title)
{
    // Four pixels are kept free inside the label's width, so the elided text does not reach its
    // edge.
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideRight, label->width() - 4));
    label->setToolTip(plainToolTip(title));
}

} // namespace

void TBinderDesk::NewPackageExecute()
{
    // Without a document these commands do nothing. The title and count are refreshed whatever
    // actNewPackage did.
    if (!m_doc)
        return;
    m_doc->actNewPackage();
    focusName();
    showStatusTitle(StatusTitle, m_doc->PackageTitle);
    showRecordCount();
    updateActions();
}

void TBinderDesk::OpenPackageExecute()
{
    if (!m_doc)
        return;
    m_doc->actOpenPackage();
    showOpenedPackage();
}

void TBinderDesk::openPackageFile(const QString &path)
{
    if (!m_doc)
        return;
    m_doc->openPackageFile(path);
    showOpenedPackage();
}

void TBinderDesk::showOpenedPackage()
{
    // updateActions runs first, so the commands already match the outcome before the status bar is
    // redrawn.
    updateActions();
    if (!m_doc->isPackageOpen()) {
        // Nothing is open now: the bar must not name what was there before.
        StatusTitle->clear();
        StatusTitle->setToolTip(QString());
        StatusCount->clear();
        return;
    }
    focusName();
    showStatusTitle(StatusTitle, m_doc->PackageTitle);
    showRecordCount();
}

void TBinderDesk::SavePackageExecute()
{
    if (!m_doc)
        return;
    m_doc->actSavePackage();
    // The title is redrawn after the save, whatever its outcome.
    showStatusTitle(StatusTitle, m_doc->PackageTitle);
}

void TBinderDesk::SavePackageAsExecute()
{
    if (m_doc)
        m_doc->SavePackageAs();
}

void TBinderDesk::ConfigPackageExecute()
{
    if (m_doc)
        m_doc->EditConfig();
}

void TBinderDesk::SysConfigExecute()
{
    if (m_systemSettings)
        m_systemSettings->exec();
}

void TBinderDesk::GetSetttings()
{
    // The settings live in editor.ini in the program folder, under the window's object name.
    const IniFile ini(ProgramDir + QStringLiteral("editor.ini"));
    const QRect bounds = ReadFormBounds(ini, objectName());
    // The stored position is always applied; only the size is checked.
    move(bounds.topLeft());
    // A stored size below the minimum is refused; the window keeps its size.
    if (bounds.width() >= minimumWidth() && bounds.height() >= minimumHeight())
        resize(bounds.size());
    // Bounds stored on a larger screen would put the last button, the end
    // of the tip box and the status bar out of reach.
    fitToScreen();
    // The clip font is stored under the clip box's object name.
    setClipFont(ReadIniFont(ini, MemoClip->objectName()));
}

void TBinderDesk::WriteSettings()
{
    IniFile ini(ProgramDir + QStringLiteral("editor.ini"));
    // This records the position and size the window has now.
    WriteFormBounds(ini, objectName(), QRect(pos(), size()));
    WriteIniFont(ini, MemoClip->objectName(), clipFont());
    QString error;
    // A failed write only logs a warning; closing goes on.
    if (!ini.save(&error))
        qWarning("editor.ini not written: %s", qPrintable(error));
}

void TBinderDesk::closeEvent(QCloseEvent *event)
{
    // The savingChanged handler set up in setDocument performs the delayed close once the save
    // ends.
    if (m_doc && m_doc->isSaving()) {
        m_closeAfterSave = true; // a save is writing the file; closing waits for it
        event->ignore();
        return;
    }
    // Settings are written before the package question, so they are kept even when the user
    // cancels the close.
    WriteSettings();
    // The question comes while the window is still there, so that a save
    // the user cancels keeps the editor open with the package.
    if (m_doc && !m_doc->closePackage()) {
        event->ignore();
        // The close was refused, so the commands are brought back in line with whatever the
        // document now holds.
        updateActions();
        return;
    }
    event->accept();
}

bool TBinderDesk::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Returning true stops QMainWindow from showing the tip as the status bar's own message.
        // An empty tip, sent when the mouse leaves a command, clears the label.
        StatusHint->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TBinderDesk::fitToScreen()
{
    // This uses the screen under the window's centre, falls back to the primary screen, and gives
    // up when there is none.
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame counts once the window has one; before that it is 0.
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // The margins are the frame's extra size on each side. The fitted rectangle covers the whole
    // frame, starting at pos(), which for a top-level window is the frame's corner.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect fitted = ScreenFit::fitInside(QRect(pos(), size().grownBy(margins)), screen->availableGeometry());
    // Resizing takes the margins off again. For example, with margins of 8, 31, 8 and 8, a frame
    // cut to 873×600 leaves a 857×561 window.
    if (fitted.size() != size().grownBy(margins))
        resize(fitted.size().shrunkBy(margins));
    if (fitted.topLeft() != pos())
        move(fitted.topLeft());
}

void TBinderDesk::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only shows the program itself asks for are fitted, not ones the system raises on its own,
    // such as restoring from minimized.
    if (!event->spontaneous())
        fitToScreen();
    if (m_tableProblems.isEmpty())
        return;
    // Told over the window rather than before it appears, and only once:
    // the built-in rows serve for the rest of the run.
    QTimer::singleShot(0, this, [this, problems = std::exchange(m_tableProblems, {})] {
        for (const QString &text : problems)
            showError(text);
    });
}

bool TBinderDesk::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *memo = qobject_cast<QPlainTextEdit *>(watched);
        // Ctrl+Tab puts a tab character into the card's text boxes. The clip box and read-only
        // boxes are left to their default handling.
        if (memo && memo != MemoClip && key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier
            && !memo->isReadOnly()) {
            memo->insertPlainText(QStringLiteral("\t"));
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // QDragEnterEvent and QDragMoveEvent are drop events as well.
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localFiles(drop->mimeData());
        // Drags carrying no local files go on to the widget itself, so dragged text still works in
        // the boxes.
        if (paths.isEmpty())
            break;
        drop->acceptProposedAction();
        // Enter and move events are only accepted. Just the drop hands the paths to AcceptFiles,
        // and consuming it keeps a text box from pasting the path.
        if (event->type() == QEvent::Drop)
            AcceptFiles(paths);
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
