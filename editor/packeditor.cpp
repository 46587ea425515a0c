#include "packeditor.h"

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

namespace {

constexpr int NameWidth = 60;
constexpr int FromWidth = 40;
constexpr int CategoryWidth = 8;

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
    QMessageBox box(QMessageBox::Question, parent->windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void errorBox(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, parent->windowTitle(), text, QMessageBox::Ok, parent);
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

} // namespace

// ---------------------------------------------------------------------------
// TRecipeTextsPanel

TRecipeTextsPanel::TRecipeTextsPanel(QWidget *parent)
    : QSplitter(Qt::Vertical, parent)
{
    setChildrenCollapsible(false);
}

int TRecipeTextsPanel::sourceAndTipHeight(int height)
{
    return height <= 400 ? height / 3 : height / 4 + 10;
}

void TRecipeTextsPanel::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    if (count() != 3)
        return;
    const int h = height();
    const int share = sourceAndTipHeight(h);
    setSizes({share, std::max(0, h - 2 * share - 2 * handleWidth()), share});
}

// ---------------------------------------------------------------------------
// TBinderDesk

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
        return memoText(static_cast<QPlainTextEdit *>(widget));
    }
};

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
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };

    buildActions();
    buildMenusAndToolBar();
    buildCentre();

    StatusTitle = new QLabel;
    StatusTitle->setObjectName(QStringLiteral("StatusTitle"));
    StatusTitle->setFixedWidth(200);
    StatusCount = new QLabel;
    StatusCount->setObjectName(QStringLiteral("StatusCount"));
    StatusCount->setMinimumWidth(50);
    statusBar()->addWidget(StatusTitle);
    statusBar()->addWidget(StatusCount);

    resize(DesignWidth, DesignHeight);
    updateMinimumSize();

    // FormCreate: lists, settings, drop target. The document does not exist
    // yet, so nothing here may touch it.
    LoadSelectionsExecute();
    GetSetttings();
    m_tableProblems = m_cleanerTables.loadReplacementFiles(ProgramDir);
    setAcceptDrops(true);
    // Text boxes take drops of text themselves and would paste a dropped
    // file's path; files dropped anywhere on the window go to the clip area.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->acceptDrops())
            w->installEventFilter(this);
    }
    showClipFiles(true);
    updateActions();
}

TBinderDesk::~TBinderDesk()
{
    qDeleteAll(m_bindings);
}

QAction *TBinderDesk::makeAction(const char *name, const QString &caption, const QString &hint,
                                 const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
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
    OpenPackage = makeAction("OpenPackage", QStringLiteral("打开"), QStringLiteral("打开其它菜谱包文件"));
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
    SelectAllText->setShortcutContext(Qt::WidgetShortcut);
    PasteText->setShortcutContext(Qt::WidgetShortcut);
    connect(SelectAllText, &QAction::triggered, this, [this] {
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
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件"));
    file->addAction(NewPackage);
    file->addAction(OpenPackage);
    file->addAction(SavePackage);
    file->addAction(SavePackageAs);
    file->addSeparator();
    file->addAction(ConfigPackage);
    file->addSeparator();
    file->addAction(ExitEditor);

    QMenu *recipes = menuBar()->addMenu(QStringLiteral("菜谱"));
    recipes->addAction(NewRecords);
    recipes->addAction(DelRecord);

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
    glDBGrid1->verticalHeader()->setDefaultSectionSize(glDBGrid1->fontMetrics().height() + 6);
    glDBGrid1->setMinimumHeight(0);
    GridPanel->setMinimumHeight(0);
    gridBox->addWidget(glDBGrid1);

    RecordPanel = buildRecordPanel();

    PanelData = new QSplitter(Qt::Vertical);
    PanelData->setObjectName(QStringLiteral("PanelData"));
    PanelData->addWidget(GridPanel);
    PanelData->addWidget(RecordPanel);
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
    ClipSplitter->setSizes({DesignWidth - DesignClipWidth - ClipSplitter->handleWidth(), DesignClipWidth});
    PanelData->setSizes({DesignGridHeight, DesignHeight});
    setCentralWidget(ClipSplitter);

    connect(ClipSplitter, &QSplitter::splitterMoved, this, [this] {
        m_clipWidth = ClipSplitter->sizes().value(1);
        updateMinimumSize();
    });
    connect(PanelData, &QSplitter::splitterMoved, this, [this] {
        m_gridHeight = PanelData->sizes().value(0);
        updateMinimumSize();
    });
}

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
    auto makeCombo = [](const char *name) {
        auto *combo = new QComboBox;
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    };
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
    return record;
}

QWidget *TBinderDesk::buildClipPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelClip"));
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(2, 4, 4, 4);
    box->setSpacing(4);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    SelFile = new QToolButton;
    SelFile->setObjectName(QStringLiteral("SelFile"));
    SelFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SelFile->setToolTip(QStringLiteral("打开文本"));
    ComboFileList = new QComboBox;
    ComboFileList->setObjectName(QStringLiteral("ComboFileList"));
    ComboFileList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboFileList->setMinimumContentsLength(8);
    lastFile = new QToolButton;
    lastFile->setObjectName(QStringLiteral("lastFile"));
    lastFile->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    lastFile->setToolTip(QStringLiteral("前一个文件"));
    nextFile = new QToolButton;
    nextFile->setObjectName(QStringLiteral("nextFile"));
    nextFile->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    nextFile->setToolTip(QStringLiteral("后一个文件"));
    bar->addWidget(SelFile);
    bar->addWidget(ComboFileList, 1);
    bar->addWidget(lastFile);
    bar->addWidget(nextFile);
    box->addLayout(bar);
    // Paths are long and the panel narrow: the file name at the end is
    // the part that tells entries apart.
    ComboFileList->view()->setTextElideMode(Qt::ElideMiddle);
    connect(SelFile, &QToolButton::clicked, this, &TBinderDesk::SelFileClick);
    connect(ComboFileList, &QComboBox::activated, this, &TBinderDesk::ComboFileListCloseUp);
    connect(lastFile, &QToolButton::clicked, this, &TBinderDesk::lastFileClick);
    connect(nextFile, &QToolButton::clicked, this, &TBinderDesk::nextFileClick);

    MemoClip = new QPlainTextEdit;
    MemoClip->setObjectName(QStringLiteral("MemoClip"));
    MemoClip->setContextMenuPolicy(Qt::CustomContextMenu);
    box->addWidget(MemoClip, 1);

    EditPopup = new QMenu(this);
    EditPopup->setObjectName(QStringLiteral("EditPopup"));
    EditPopup->addAction(SelectAllText);
    EditPopup->addAction(PasteText);
    EditPopup->addSeparator();
    EditPopup->addAction(CopyToName);
    EditPopup->addAction(CopyToSource);
    EditPopup->addAction(CopyToCooking);
    EditPopup->addAction(CopyToTip);
    EditPopup->addSeparator();
    EditPopup->addAction(AddToSource);
    EditPopup->addAction(AddToCooking);
    EditPopup->addAction(AddToTip);
    connect(MemoClip, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        updateActions();
        EditPopup->popup(MemoClip->viewport()->mapToGlobal(at));
    });
    connect(MemoClip, &QPlainTextEdit::selectionChanged, this, &TBinderDesk::updateActions);
    return panel;
}

// --- binding the card to the current recipe --------------------------------

void TBinderDesk::bindField(QWidget *widget, const QString &field, int widthBytes)
{
    auto *binding = new FieldBinding{field, widget, widthBytes};
    m_bindings.append(binding);
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        connect(line, &QLineEdit::textChanged, this, [this, binding] { pushField(*binding); });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        connect(combo, &QComboBox::editTextChanged, this, [this, binding] { pushField(*binding); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, binding] { pushField(*binding); });
    }
}

void TBinderDesk::pushField(const FieldBinding &binding)
{
    if (m_loadingRecord || !m_doc || !m_doc->isPackageOpen())
        return;
    QString text = binding.text();
    if (binding.widthBytes > 0 && Gbk::byteLength(text) > binding.widthBytes) {
        // The field holds no more than its width: refuse the rest here,
        // where the user sees it, rather than cut it when it is stored.
        text = Gbk::truncatedText(text, binding.widthBytes);
        m_loadingRecord = true;
        if (auto *line = qobject_cast<QLineEdit *>(binding.widget)) {
            const int cursor = std::min(line->cursorPosition(), int(text.size()));
            line->setText(text);
            line->setCursorPosition(cursor);
        } else if (auto *combo = qobject_cast<QComboBox *>(binding.widget)) {
            combo->setEditText(text);
        }
        m_loadingRecord = false;
    }
    if (qobject_cast<QPlainTextEdit *>(binding.widget))
        text = toCrLf(text);
    m_doc->MainPackage->setFieldValue(binding.field, text);
}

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
    if (!m_doc || m_syncingGrid)
        return;
    const int row = m_doc->MainPackage->currentIndex();
    const QModelIndex current = glDBGrid1->currentIndex();
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    m_syncingGrid = true;
    glDBGrid1->setCurrentIndex(m_doc->MainPackage->index(row, current.isValid() ? current.column() : 0));
    m_syncingGrid = false;
}

void TBinderDesk::setDocument(TPackageDataModule *document)
{
    m_doc = document;
    TRecipeDataSet *table = document->MainPackage;

    glDBGrid1->setModel(table);
    // Grid columns: name, style, ctype, stype, taste, season.
    const struct
    {
        const char *field;
        int width;
    } columns[] = {{"name", 133}, {"style", 79}, {"ctype", 89}, {"stype", 75}, {"taste", 70}, {"season", 61}};
    QHeaderView *header = glDBGrid1->horizontalHeader();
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

    document->askYesNo = [this](const QString &question) { return askYesNo(question); };
    document->showError = [this](const QString &text) { showError(text); };
    document->chooseOpenFile = [this](const QString &folder) {
        QFileDialog dialog(this, QStringLiteral("打开菜谱包文件"), folder, QStringLiteral("菜谱包文件 (*.cpk)"));
        setChineseLabels(dialog, QStringLiteral("打开"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("cpk"));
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
        if (m_packageSettings)
            m_packageSettings->exec();
    };

    loadRecord();
    syncGridToRecord();
    updateActions();
}

void TBinderDesk::setSettingsWindows(TpackConfigForm *packageSettings, TSysSettingWin *systemSettings)
{
    m_packageSettings = packageSettings;
    m_systemSettings = systemSettings;
}

// --- enabling, status, sizing ------------------------------------------------

void TBinderDesk::updateActions()
{
    const bool open = m_doc && m_doc->isPackageOpen();
    ConfigPackage->setEnabled(open);
    NewRecords->setEnabled(open);
    DelRecord->setEnabled(open);
    const bool selected = open && MemoClip->textCursor().hasSelection();
    for (QAction *a : {CopyToName, CopyToSource, CopyToCooking, CopyToTip, AddToSource, AddToCooking, AddToTip})
        a->setEnabled(selected);
    if (!open)
        loadRecord();
}

void TBinderDesk::showRecordCount()
{
    const int count = m_doc && m_doc->isPackageOpen() ? m_doc->MainPackage->recordCount() : 0;
    StatusCount->setText(QStringLiteral("共%1条菜谱").arg(count));
}

void TBinderDesk::updateMinimumSize()
{
    setMinimumSize(m_clipWidth + DataMinWidth, m_gridHeight + DataMinHeight);
}

void TBinderDesk::focusName()
{
    DBEditName->setFocus();
    DBEditName->selectAll();
}

// --- commands ----------------------------------------------------------------

void TBinderDesk::NewPackageExecute()
{
    if (!m_doc)
        return;
    m_doc->actNewPackage();
    focusName();
    StatusTitle->setText(m_doc->PackageTitle);
    showRecordCount();
    updateActions();
}

void TBinderDesk::OpenPackageExecute()
{
    if (!m_doc)
        return;
    m_doc->actOpenPackage();
    updateActions();
    if (!m_doc->isPackageOpen())
        return;
    focusName();
    StatusTitle->setText(m_doc->PackageTitle);
    showRecordCount();
}

void TBinderDesk::SavePackageExecute()
{
    if (!m_doc)
        return;
    m_doc->actSavePackage();
    StatusTitle->setText(m_doc->PackageTitle);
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

void TBinderDesk::NewRecordsExecute()
{
    if (!m_doc || !m_doc->isPackageOpen())
        return;
    m_doc->actNewRecord();
    focusName();
    showRecordCount();
}

void TBinderDesk::DelRecordExecute()
{
    if (!m_doc || !m_doc->isPackageOpen())
        return;
    if (!askYesNo(QStringLiteral("真的要删除么?")))
        return;
    m_doc->actDelRecord();
    showRecordCount();
}

void TBinderDesk::SysConfigExecute()
{
    if (m_systemSettings)
        m_systemSettings->exec();
}

// --- clip to card ------------------------------------------------------------

QString TBinderDesk::clipSelection() const
{
    QString text = MemoClip->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void TBinderDesk::setMemoText(QPlainTextEdit *memo, const QString &text, bool append)
{
    // Through a cursor rather than setPlainText, so the user can undo it.
    QTextCursor cursor(memo->document());
    if (append)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

void TBinderDesk::copyClipToMemo(QPlainTextEdit *memo, bool append)
{
    const QString text = clipSelection();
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
    text = Gbk::truncatedText(text.trimmed(), NameWidth);
    DBEditName->setText(text);
}

void TBinderDesk::CopyToSourceExecute() { copyClipToMemo(DBMemoSource, false); }
void TBinderDesk::CopyToCookingExecute() { copyClipToMemo(DBMemoCooking, false); }
void TBinderDesk::CopyToTipExecute() { copyClipToMemo(DBMemoTip, false); }
void TBinderDesk::AddToSourceExecute() { copyClipToMemo(DBMemoSource, true); }
void TBinderDesk::AddToCookingExecute() { copyClipToMemo(DBMemoCooking, true); }
void TBinderDesk::AddToTipExecute() { copyClipToMemo(DBMemoTip, true); }

QWidget *TBinderDesk::focusedTextBox() const
{
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return MemoClip;
}

// --- clip files --------------------------------------------------------------

void TBinderDesk::showClipFiles(bool refill)
{
    if (refill) {
        ComboFileList->clear();
        for (const QString &path : m_clipFiles.files())
            ComboFileList->addItem(QDir::toNativeSeparators(path));
    }
    ComboFileList->setCurrentIndex(m_clipFiles.currentIndex());
    ComboFileList->setToolTip(QDir::toNativeSeparators(m_clipFiles.currentFile()));
    ComboFileList->setEnabled(m_clipFiles.count() > 0);
    lastFile->setEnabled(m_clipFiles.canStepBack());
    nextFile->setEnabled(m_clipFiles.canStepForward());
}

void TBinderDesk::OpenFile()
{
    const TextImport::ClipRead read = m_clipFiles.readCurrent(m_cleanerTables);
    switch (read.outcome) {
    case TextImport::ClipRead::Unchanged:
        return;
    case TextImport::ClipRead::Failed:
        showError(QStringLiteral("无法读取文件：\n%1").arg(read.error));
        return;
    case TextImport::ClipRead::Read:
        MemoClip->setPlainText(fromCrLf(read.text));
        return;
    }
}

void TBinderDesk::SelFileClick()
{
    // The next choice usually comes from the same folder as the last one.
    const QString current = m_clipFiles.currentFile();
    const QString folder = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
    if (!m_clipFiles.chooseFiles(chooseTextFiles ? chooseTextFiles(folder) : QStringList()))
        return;
    showClipFiles(true);
    OpenFile();
}

void TBinderDesk::AcceptFiles(const QStringList &paths)
{
    const bool any = m_clipFiles.acceptDrop(paths);
    showClipFiles(true);
    if (any)
        OpenFile();
}

void TBinderDesk::ComboFileListCloseUp(int index)
{
    if (!m_clipFiles.select(index))
        return;
    showClipFiles(false);
    OpenFile();
}

void TBinderDesk::lastFileClick()
{
    if (!m_clipFiles.stepBack())
        return;
    showClipFiles(false);
    OpenFile();
}

void TBinderDesk::nextFileClick()
{
    if (!m_clipFiles.stepForward())
        return;
    showClipFiles(false);
    OpenFile();
}

// --- lists and settings ------------------------------------------------------

void TBinderDesk::LoadSelectionsExecute()
{
    const SelectionLists lists = SelectionLists::load(ProgramDir);
    const std::pair<QComboBox *, const QStringList *> boxes[] = {
        {DBCombSeason, &lists.season}, {DBCombTime, &lists.time},   {DBCombStyle, &lists.style},
        {DBCombStype, &lists.stype},   {DBCombCtype, &lists.ctype}, {DBCombTaste, &lists.taste},
    };
    m_loadingRecord = true;
    for (const auto &[box, list] : boxes) {
        const QString text = box->currentText();
        box->clear();
        box->addItems(*list);
        box->setEditText(text);
    }
    m_loadingRecord = false;
}

IniFont TBinderDesk::clipFont() const
{
    return {MemoClip->font(), MemoClip->palette().color(QPalette::Text)};
}

void TBinderDesk::setClipFont(const IniFont &font)
{
    MemoClip->setFont(font.font);
    QPalette palette = MemoClip->palette();
    palette.setColor(QPalette::Text, font.color);
    MemoClip->setPalette(palette);
}

void TBinderDesk::GetSetttings()
{
    const IniFile ini(ProgramDir + QStringLiteral("editor.ini"));
    const QRect bounds = ReadFormBounds(ini, objectName());
    move(bounds.topLeft());
    // A stored size below the minimum is refused; the window keeps its size.
    if (bounds.width() >= minimumWidth() && bounds.height() >= minimumHeight())
        resize(bounds.size());
    setClipFont(ReadIniFont(ini, MemoClip->objectName()));
}

void TBinderDesk::WriteSettings()
{
    IniFile ini(ProgramDir + QStringLiteral("editor.ini"));
    WriteFormBounds(ini, objectName(), QRect(pos(), size()));
    WriteIniFont(ini, MemoClip->objectName(), clipFont());
    QString error;
    if (!ini.save(&error))
        qWarning("editor.ini not written: %s", qPrintable(error));
}

// --- window events -----------------------------------------------------------

void TBinderDesk::closeEvent(QCloseEvent *event)
{
    WriteSettings();
    // The question comes while the window is still there, so that a save
    // the user cancels keeps the editor open with the package.
    if (m_doc && !m_doc->closePackage()) {
        event->ignore();
        updateActions();
        return;
    }
    event->accept();
}

void TBinderDesk::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TBinderDesk::dropEvent(QDropEvent *event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    AcceptFiles(paths);
}

void TBinderDesk::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // QDragEnterEvent and QDragMoveEvent are drop events as well.
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty())
            break;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            AcceptFiles(paths);
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
