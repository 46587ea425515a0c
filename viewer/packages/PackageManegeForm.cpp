/*
 * Runs the package manager window. The first tab lists the .cpk files of the application's
 * packages folder and shows the selected file's header, intro and recipes. The second tab lists
 * the packages the store records as imported. Reading a file puts its recipes into the store's
 * PackageDataSet, which the grid model reads in place, and its header into CurPackageInfo, so "导入"
 * works on what is shown. On a server library, import and removal run inside a cancellable
 * progress dialog that holds the store's progress callback while it lives. Each store read
 * compares readFailures() before and after, so a failed read keeps the old list and leaves "导入"
 * disabled.
 */
#include "PackageManegeForm.h"

#include "DataAccess.h"
#include "MainWin.h"
#include "PackageErrorText.h"
#include "PackageIntake.h"
#include "PlainMessages.h"
#include "packdatafile.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// The store's long work on a server library (an import, a removal) shown
// while it runs, with "取消"; the window stays alive meanwhile. Work that
// ends quickly shows nothing. The local file's work is quick and keeps the
// window waiting as it always did.
class WorkProgress
{
public:
    // The dialog is parented to the window, so it centres over it. It is modal, but only while
    // this object lives.
    WorkProgress(QWidget *parent, TMainDataModule *store, const QString &label)
        : m_store(store)
        , m_dialog(label, QStringLiteral("取消"), 0, 100, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("菜谱包管理"));
        // Nothing else of the program may change the library meanwhile.
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // Qt shows the dialog only once the work has run about 500 ms and looks as if it will run
        // longer.
        m_dialog.setMinimumDuration(500);
        // Reaching the maximum neither resets nor hides the dialog, so the cancel flag and the
        // dialog stay as they are until this object is destroyed.
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0);
        // The lambda captures this. That is why copying is deleted below, and why the object is
        // built in place with std::optional::emplace.
        m_store->progress = [this](qint64 done, qint64 total) {
            // After a cancel, the callback keeps answering false on every later call. It still
            // pumps events so the window stays responsive while the store winds down.
            if (m_dialog.wasCanceled()) {
                QApplication::processEvents();
                return false;
            }
            // A positive total gives a percentage: done 3 of total 8 gives 37. A total of zero or
            // less switches to the busy indicator.
            if (total > 0) {
                // This returns from the busy range (0, 0) to 0..100 when a total becomes known
                // part way through.
                if (m_dialog.maximum() != 100)
                    m_dialog.setRange(0, 100);
                // Only a new value: the same one again restarts its clock.
                const int percent = int(done * 100 / total);
                if (percent > m_dialog.value())
                    m_dialog.setValue(percent);
            } else if (m_dialog.maximum() != 0) {
                m_dialog.setRange(0, 0); // as long as it takes
            }
            QApplication::processEvents();
            // A press on "取消" during processEvents() is seen here, so the store learns of it on
            // this very call.
            return !m_dialog.wasCanceled();
        };
    }
    // The store must not call back into a destroyed dialog.
    ~WorkProgress() { m_store->progress = {}; }
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

private:
    TMainDataModule *m_store;
    QProgressDialog m_dialog;
};

} // namespace

// The recipes of the selected package as the grid shows them: a few
// columns of the data module's PackageDataSet, read where they are.
class PackageGridModel : public QAbstractTableModel
{
public:
    // The model keeps a reference to the store's table and copies nothing. The table must outlive
    // the model, and a replaced table is seen only after reload().
    explicit PackageGridModel(const RecipeTable &table, QObject *parent)
        : QAbstractTableModel(parent)
        , m_table(table)
    {
    }

    // Fields and Widths run parallel, one entry per column, ColumnCount in all.
    static constexpr const char *Fields[] = {"name", "ctype", "style", "stype"};
    static constexpr int Widths[] = {60, 62, 62, 67};
    static constexpr int ColumnCount = 4;

    // The package in the data module was replaced (or is to be hidden).
    void reload(bool shown)
    {
        // Field indexes are looked up again at each reset, because the replaced table may order
        // its fields differently. A field the table lacks gets -1 and shows as an empty cell.
        beginResetModel();
        m_shown = shown;
        for (int c = 0; c < ColumnCount; ++c)
            m_columns[c] = m_table.fieldIndex(QString::fromLatin1(Fields[c]));
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // While hidden, the model reports no rows even if the table still holds the last package
        // read.
        return parent.isValid() || !m_shown ? 0 : m_table.rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Checking against rowCount() keeps a hidden model from reading the table.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        const int field = m_columns[index.column()];
        return field < 0 ? QString() : m_table.value(index.row(), field);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
            return QAbstractTableModel::headerData(section, orientation, role);
        // The header text comes from the data module's own label for the field name.
        return TMainDataModule::packageFieldLabel(QString::fromLatin1(Fields[section]));
    }

private:
    const RecipeTable &m_table;
    int m_columns[ColumnCount] = {-1, -1, -1, -1};
    bool m_shown = false;
};

namespace {

// This is the light background shared by the lists, the memos and the grid.
const QString kIvory = QStringLiteral("#FFFAF0");

QString captionTitle() { return QStringLiteral("标题："); }
QString captionAuthor() { return QStringLiteral("作者："); }
QString captionStatus() { return QStringLiteral("状态："); }

QToolButton *stripButton(QAction *action, int width)
{
    auto *button = new QToolButton;
    // The button takes the action's text and enabled state, so updateActions() greys it along with
    // the action.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedWidth(width);
    return button;
}

// The details side of a tab: a panel over a strip with the tab's two
// buttons.
QWidget *detailsSide(QWidget *panel, QAction *left, QAction *right, int buttonWidth)
{
    panel->setAutoFillBackground(true);
    // The selector matches the panel's object name, so only the panel takes this background and
    // its child widgets keep their own. WA_StyledBackground is set below because a plain QWidget
    // paints no style-sheet background without it.
    panel->setStyleSheet(QStringLiteral("QWidget#%1 { background: #F0F8FF; }").arg(panel->objectName()));
    auto *strip = new QWidget;
    strip->setObjectName(panel->objectName() + QStringLiteral("Strip"));
    // The strip height stays at 35 pixels and is not scaled with the window.
    strip->setFixedHeight(35);
    strip->setStyleSheet(QStringLiteral("QWidget#%1 { background: #FFEFD5; }").arg(strip->objectName()));
    strip->setAttribute(Qt::WA_StyledBackground);
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(strip);
    // Both buttons sit at the right end, whatever the scale.
    stripLayout->setContentsMargins(4, 4, 12, 4);
    stripLayout->setSpacing(15);
    stripLayout->addStretch(1);
    stripLayout->addWidget(stripButton(left, buttonWidth));
    stripLayout->addWidget(stripButton(right, buttonWidth));

    auto *side = new QWidget;
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel, 1);
    layout->addWidget(strip);
    return side;
}

QPlainTextEdit *introMemo(const QString &name)
{
    auto *memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; }").arg(kIvory));
    // Room around the text, as on a card.
    memo->document()->setDocumentMargin(12);
    return memo;
}

// Package texts break lines with CR LF; the memo wants bare line feeds.
QString memoText(QString text)
{
    // For example, "第一行\r\n第二行" becomes "第一行\n第二行".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QLabel *label(const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// This role holds each tree item's store locator. Removal and the details lookup read it back.
constexpr int LocatorRole = Qt::UserRole + 1;

} // namespace

TPackageManegeWin::TPackageManegeWin(TMainForm *mainForm, TMainDataModule *store)
    : QDialog(mainForm)
    , m_main(mainForm)
    , m_store(store)
{
    setObjectName(QStringLiteral("PackageManegeWin"));
    setWindowTitle(QStringLiteral("菜谱包管理"));
    // The window has a fixed size and a close button, and it stays above the main window.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Laid out for a screen 1024 pixels wide; text scales with the window.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // A screen 1280 wide gives a scale of 1.25, so scaled(458) is 572. Without a primary
        // screen the scale stays 1.0.
        if (screen->size().width() != 1024)
            m_scale = screen->size().width() / 1024.0;
    }
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    // The font grows by the same factor as the fixed sizes.
    f.setPointSizeF(f.pointSizeF() * m_scale);
    setFont(f);

    // The actions must exist before the tabs are built, since both tabs hand them to their strip
    // buttons.
    AppendPackage = new QAction(QStringLiteral("导入"), this);
    AppendPackage->setObjectName(QStringLiteral("AppendPackage"));
    connect(AppendPackage, &QAction::triggered, this, &TPackageManegeWin::AppendPackageExecute);
    RemovePackage = new QAction(QStringLiteral("删除"), this);
    RemovePackage->setObjectName(QStringLiteral("RemovePackage"));
    connect(RemovePackage, &QAction::triggered, this, &TPackageManegeWin::RemovePackageExecute);
    CloseManager = new QAction(QStringLiteral("关闭"), this);
    CloseManager->setObjectName(QStringLiteral("CloseManager"));
    connect(CloseManager, &QAction::triggered, this, &TPackageManegeWin::CloseManagerExecute);
    ImportFromElsewhere = new QAction(QStringLiteral("从其他位置导入…"), this);
    ImportFromElsewhere->setObjectName(QStringLiteral("ImportFromElsewhere"));
    ImportFromElsewhere->setToolTip(QStringLiteral("选择下载或别处保存的菜谱包，复制到菜谱包文件夹后导入"));
    connect(ImportFromElsewhere, &QAction::triggered, this, &TPackageManegeWin::ImportFromElsewhereExecute);

    // The file tab is added first, so index 0 is the file list that selectPackageFile() switches
    // to.
    RzPageControl1 = new QTabWidget;
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    buildFileTab();
    buildInstalledTab();
    RzPageControl1->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RzPageControl1);

    // The 458 × 335 design size is scaled; fixed margins and the strip height are not.
    setFixedSize(scaled(458), scaled(335));

    // These hooks are plain members, so a caller may replace them, for instance to collect
    // messages instead of showing boxes.
    showError = [this](const QString &text) { ShowPlainMessage(this, QMessageBox::Critical, text); };
    showNotice = [this](const QString &text) { ShowPlainMessage(this, QMessageBox::Information, text); };
    choosePackageFile = [this] {
        // Packages are mostly downloaded; a home without that folder starts at home.
        QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!QFileInfo(start).isDir())
            start = QDir::homePath();
        return QFileDialog::getOpenFileName(this, QStringLiteral("从其他位置导入菜谱包"), start,
                                            QStringLiteral("菜谱包 (*.cpk)"));
    };
    // No file is shown yet, so "导入" starts disabled.
    updateActions();
}

TPackageManegeWin::~TPackageManegeWin() = default;

void TPackageManegeWin::buildFileTab()
{
    FileListBox = new QListWidget;
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setFixedWidth(scaled(157));
    FileListBox->setStyleSheet(QStringLiteral("QListWidget { background: %1; }").arg(kIvory));
    // Each change of the current file reads that file from disk again.
    connect(FileListBox, &QListWidget::currentItemChanged, this, [this] { FileListBoxChange(); });

    labelTitle = label(QStringLiteral("labelTitle"), captionTitle());
    LabelArthor = label(QStringLiteral("LabelArthor"), captionAuthor());
    LabelStatues = label(QStringLiteral("LabelStatues"), captionStatus());
    RichEditIntro = introMemo(QStringLiteral("RichEditIntro"));

    // The grid reads the store's PackageDataSet directly, so replacing that table in
    // FileListBoxChange() must be followed by m_grid->reload().
    m_grid = new PackageGridModel(m_store->PackageDataSet, this);
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_grid);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(kIvory));
    for (int c = 0; c < PackageGridModel::ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, scaled(PackageGridModel::Widths[c]));

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PackageFilePanel"));
    auto *details = new QVBoxLayout(panel);
    details->setContentsMargins(14, 12, 14, 8);
    details->addWidget(labelTitle);
    auto *authorRow = new QHBoxLayout;
    authorRow->addWidget(LabelArthor, 1);
    authorRow->addWidget(LabelStatues, 1);
    details->addLayout(authorRow);
    // The memo and the grid split the free height in the ratio 107 to 89.
    details->addWidget(RichEditIntro, 107);
    details->addWidget(DBGrid1, 89);

    // Packages from elsewhere join the list through the button below it.
    auto *elsewhere = new QToolButton;
    elsewhere->setDefaultAction(ImportFromElsewhere);
    elsewhere->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // This button has the list's width, so the two stack as one column.
    elsewhere->setFixedWidth(scaled(157));
    elsewhere->setFixedHeight(35);
    auto *files = new QVBoxLayout;
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(0);
    files->addWidget(FileListBox, 1);
    files->addWidget(elsewhere);

    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(files);
    layout->addWidget(detailsSide(panel, AppendPackage, CloseManager, scaled(81)), 1);
    RzPageControl1->addTab(tab, QStringLiteral("菜谱包列表"));
}

void TPackageManegeWin::buildInstalledTab()
{
    PackageTreeView = new QTreeWidget;
    PackageTreeView->setObjectName(QStringLiteral("PackageTreeView"));
    PackageTreeView->setFixedWidth(scaled(157));
    PackageTreeView->setHeaderHidden(true);
    PackageTreeView->setRootIsDecorated(false);
    PackageTreeView->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; }").arg(kIvory));
    connect(PackageTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { PackageTreeViewChange(node); });

    LabelTitle2 = label(QStringLiteral("LabelTitle2"), captionTitle());
    LabelFilename = label(QStringLiteral("LabelFilename"), QStringLiteral("原始文件名："));
    LabelArthor2 = label(QStringLiteral("LabelArthor2"), captionAuthor());
    LabelInputTIme = label(QStringLiteral("LabelInputTIme"), QStringLiteral("安装时间："));
    RichEditIntroMDB = introMemo(QStringLiteral("RichEditIntroMDB"));

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("InstalledPanel"));
    auto *details = new QVBoxLayout(panel);
    details->setContentsMargins(16, 12, 14, 8);
    for (QLabel *l : {LabelTitle2, LabelFilename, LabelArthor2, LabelInputTIme})
        details->addWidget(l);
    details->addWidget(RichEditIntroMDB, 1);

    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet4"));
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PackageTreeView);
    layout->addWidget(detailsSide(panel, RemovePackage, CloseManager, scaled(81)), 1);
    RzPageControl1->addTab(tab, QStringLiteral("已安装菜谱包"));
}

QString TPackageManegeWin::packageFolder() const
{
    // The package folder is the packages subfolder of the main window's AppDir.
    return QDir(m_main->AppDir).filePath(QStringLiteral("packages"));
}

void TPackageManegeWin::showEvent(QShowEvent *event)
{
    LoadMdbPackage();
    // Read at every showing: the editor may have saved a package meanwhile.
    listPackageFiles();
    // ManagerChanged counts from this showing, so "关闭" rebuilds the index only for imports or
    // removals made during this visit.
    ManagerChanged = false;
    updateActions();
    QDialog::showEvent(event);
}

void TPackageManegeWin::listPackageFiles()
{
    const QString previous = FileListBox->currentItem() ? FileListBox->currentItem()->text() : QString();
    // Only plain files ending in .cpk are listed, sorted by name.
    const QStringList files = QDir(packageFolder())
                                  .entryList({QStringLiteral("*.cpk")}, QDir::Files, QDir::Name);
    {
        // Blocking signals keeps clear() and addItems() from running FileListBoxChange() for every
        // item.
        const QSignalBlocker quiet(FileListBox);
        FileListBox->clear();
        FileListBox->addItems(files);
    }
    // The previous file is found again by name. A name no longer present gives -1.
    const int row = previous.isEmpty() ? -1 : int(files.indexOf(previous));
    if (row >= 0) {
        // The file may have changed since it was read.
        FileListBox->setCurrentRow(row);
    } else if (m_fileShown || !previous.isEmpty()) {
        // The shown file vanished or was never readable, so its details are cleared rather than
        // left describing a file that is not listed.
        blankFileInfo();
    }
}

void TPackageManegeWin::blankFileInfo()
{
    m_fileShown = false;
    SelectedImported = false;
    labelTitle->setText(captionTitle());
    LabelArthor->setText(captionAuthor());
    LabelStatues->setText(captionStatus());
    RichEditIntro->clear();
    // Hiding the grid stops it reading the store's table, which may be closed next.
    m_grid->reload(false);
    updateActions();
}

void TPackageManegeWin::showUnreadable(const QString &reason)
{
    // Nothing of the file is known, and nothing of another file may be
    // imported under its name.
    blankFileInfo();
    // CurPackagePath still names the unreadable file. The table and header are emptied so no
    // earlier package's content can be imported under that path.
    m_store->PackageDataSet.close();
    m_store->CurPackageInfo = TPackageInfo();
    // This is set after blankFileInfo(), which had reset the status caption.
    LabelStatues->setText(QStringLiteral("状态：无法读取"));
    RichEditIntro->setPlainText(reason);
}

void TPackageManegeWin::FileListBoxChange()
{
    const QListWidgetItem *item = FileListBox->currentItem();
    // Returns with no current item, as happens after the list is cleared.
    if (!item)
        return;
    const QString path = QDir(packageFolder()).filePath(item->text());
    // The store records the path before the read, whether or not the read succeeds.
    m_store->CurPackagePath = path;

    RecipeTable table;
    TPackageInfo info;
    PackageError error;
    // The read goes into locals, so a failed read never half-fills the store's table.
    if (!ReadPackageFile(path, &table, &info, &error)) {
        showUnreadable(packageErrorMessage(error));
        return;
    }
    if (info.Version.isEmpty()) {
        // The reader leaves everything untouched for a layout it does not know.
        QString version;
        // This read is only for the message. If it fails, the version shows as empty inside the
        // quotes.
        ReadPackageVersion(path, &version);
        showUnreadable(QStringLiteral("无法读取这个文件：菜谱包的版本“%1”无法识别，不能导入。").arg(version));
        return;
    }

    // The move happens only after a successful read. The grid is reset right after because its
    // rows now come from the new table.
    m_store->PackageDataSet = std::move(table);
    m_store->CurPackageInfo = info;
    m_fileShown = true;
    m_grid->reload(true);
    labelTitle->setText(captionTitle() + info.Title);
    LabelArthor->setText(captionAuthor() + info.Author);
    RichEditIntro->setPlainText(memoText(info.Intro));
    // Any store read failure during SearchPackageInfo() raises readFailures(), so an unchanged
    // count means the status can be trusted.
    const quint64 failures = m_store->readFailures();
    SelectedImported = m_store->SearchPackageInfo(path);
    // A library that could not be read tells nothing of the file: it is
    // neither offered for import nor called new.
    m_statusKnown = m_store->readFailures() == failures;
    LabelStatues->setText(!m_statusKnown   ? QStringLiteral("状态：不知道（和共享菜谱库的连接断了）")
                          : SelectedImported ? QStringLiteral("状态：已导入")
                                             : QStringLiteral("状态：未导入"));
    updateActions();
}

void TPackageManegeWin::updateActions()
{
    // A shared library the user's role may only read takes no package.
    const bool writable = m_store->isWritable();
    // Import needs all four: a writable library, a file read successfully, a known status, and a
    // file not yet imported. Removal only needs a writable library; without a selection,
    // RemovePackageExecute() simply returns.
    AppendPackage->setEnabled(writable && m_fileShown && m_statusKnown && !SelectedImported);
    RemovePackage->setEnabled(writable);
}

void TPackageManegeWin::AppendPackageExecute()
{
    // This guards triggers that arrive while the action should be disabled.
    if (!m_fileShown || SelectedImported)
        return;
    QString error;
    bool imported = false;
    {
        // The scope ends the progress dialog, and returns the store's callback, before any message
        // box opens.
        std::optional<WorkProgress> progress;
        if (m_store->isServerLibrary())
            progress.emplace(this, m_store, QStringLiteral("正在导入菜谱包“%1”…").arg(m_store->CurPackageInfo.Title));
        imported = m_store->AppendCurPackageExecute(&error);
    }
    // A cancelled import is reported as a notice. The lists are left as they were.
    if (!imported && m_store->lastWorkCancelled()) {
        showNotice(error);
        return;
    }
    if (!imported) {
        showError(error);
        // Another viewer on the library may have imported the file since
        // it was selected: both lists show the library as it now stands,
        // and the index takes its recipes when the window closes.
        LoadMdbPackage();
        FileListBoxChange();
        ManagerChanged = ManagerChanged || SelectedImported;
        return;
    }
    // Reloading the imported list and rereading the file turns the status to "已导入", which also
    // disables "导入".
    LoadMdbPackage();
    FileListBoxChange();
    ManagerChanged = true;
    m_main->CheckAgainstStore();
}

void TPackageManegeWin::LoadMdbPackage()
{
    // Same failure-count check as in FileListBoxChange().
    const quint64 failures = m_store->readFailures();
    const QList<PackageInfoRow> rows = m_store->packageInfos();
    // A library that could not be read keeps the list it showed.
    if (m_store->readFailures() != failures)
        return;
    // Painting is held off while the whole list is replaced. The signal blocker keeps clear() from
    // firing PackageTreeViewChange().
    PackageTreeView->setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(PackageTreeView);
        PackageTreeView->clear();
        QList<QTreeWidgetItem *> nodes;
        for (const PackageInfoRow &row : rows) {
            auto *node = new QTreeWidgetItem(QStringList{row.title});
            node->setData(0, LocatorRole, row.locator);
            nodes << node;
        }
        // All items are added in one call instead of one by one.
        PackageTreeView->addTopLevelItems(nodes);
    }
    PackageTreeView->setUpdatesEnabled(true);
    // No item is current after the reload, so the details side is emptied.
    BlankInfoInMDB();
}

void TPackageManegeWin::PackageTreeViewChange(QTreeWidgetItem *node)
{
    // A cleared selection gives NoLocator. Both that and a locator the store no longer finds leave
    // the shown details as they were.
    const RowLocator row = node ? node->data(0, LocatorRole).toLongLong() : NoLocator;
    const std::optional<PackageInfoRow> info = row == NoLocator ? std::nullopt : m_store->packageInfo(row);
    if (!info)
        return;
    LabelTitle2->setText(captionTitle() + info->title);
    LabelFilename->setText(QStringLiteral("原始文件名：") + info->filename);
    LabelArthor2->setText(captionAuthor() + info->arthor);
    LabelInputTIme->setText(QStringLiteral("安装时间：")
                            + shownDate(info->inputtime.date()));
    RichEditIntroMDB->setPlainText(memoText(info->intro));
}

void TPackageManegeWin::RemovePackageExecute()
{
    // The item stays in the tree until the store confirms the removal.
    QTreeWidgetItem *node = PackageTreeView->currentItem();
    if (!node)
        return;
    QString error;
    bool removed = false;
    {
        std::optional<WorkProgress> progress;
        if (m_store->isServerLibrary())
            progress.emplace(this, m_store, QStringLiteral("正在删除菜谱包“%1”…").arg(node->text(0)));
        // The locator stored under LocatorRole identifies the package to the store, not the title
        // on the item.
        removed = m_store->DeletePackageExecute(node->data(0, LocatorRole).toLongLong(), &error);
    }
    if (!removed) {
        if (m_store->lastWorkCancelled())
            showNotice(error);
        else
            showError(error);
        return;
    }
    {
        // No other package is shown on the way: the details are blanked.
        const QSignalBlocker quiet(PackageTreeView);
        // Deleting the item under the blocker keeps the tree from making a neighbour current and
        // showing its details.
        delete node;
        PackageTreeView->setCurrentItem(nullptr);
    }
    BlankInfoInMDB();
    ManagerChanged = true;
    m_main->CheckAgainstStore();
    // The selected file may be the one just removed.
    if (m_fileShown)
        FileListBoxChange();
}

void TPackageManegeWin::BlankInfoInMDB()
{
    LabelTitle2->setText(captionTitle());
    LabelFilename->setText(QStringLiteral("原始文件名："));
    LabelArthor2->setText(captionAuthor());
    LabelInputTIme->setText(QStringLiteral("安装时间："));
    RichEditIntroMDB->clear();
}

void TPackageManegeWin::CloseManagerExecute()
{
    // The index is rebuilt only once per visit, however many packages changed.
    if (ManagerChanged)
        m_main->LoadIndexTree();
    accept();
}

bool TPackageManegeWin::selectPackageFile(const QString &path)
{
    // bringIn() asks this for each candidate file name in the folder, and it reads the library's
    // list afresh on each call.
    const auto imported = [this](const QString &fileName) {
        const quint64 failures = m_store->readFailures();
        const QList<PackageInfoRow> rows = m_store->packageInfos();
        // Unknown counts as imported: nothing of the library is replaced.
        if (m_store->readFailures() != failures)
            return true;
        // The match is on the file name recorded at import.
        return std::any_of(rows.cbegin(), rows.cend(),
                           [&fileName](const PackageInfoRow &row) { return row.filename == fileName; });
    };
    const PackageIntake::Result result = PackageIntake::bringIn(path, packageFolder(), imported);
    // Only Copied and AlreadyThere lead to a selection. Every other outcome shows its detail and
    // leaves the folder and the list as they were.
    if (result.outcome != PackageIntake::Outcome::Copied && result.outcome != PackageIntake::Outcome::AlreadyThere) {
        showError(result.detail);
        return false;
    }
    // The folder is listed again so a fresh copy appears. If the file was already selected, it is
    // reread here.
    listPackageFiles();
    const QList<QListWidgetItem *> found = FileListBox->findItems(result.fileName, Qt::MatchExactly);
    // A name missing from the list returns false without any message.
    if (found.isEmpty())
        return false;
    RzPageControl1->setCurrentIndex(0);
    // Selecting the item runs FileListBoxChange(), which reads the file and sets the status and
    // the "导入" state. If the item was already current, listPackageFiles() has read it just before.
    FileListBox->setCurrentItem(found.first());
    return true;
}

void TPackageManegeWin::openPackageFile(const QString &path)
{
    if (!selectPackageFile(path))
        return;
    // A window already on screen only comes to the front, keeping its tab state.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // exec() shows the window and runs showEvent(), which lists the folder again and reselects the
    // same file by name.
    exec();
}

void TPackageManegeWin::ImportFromElsewhereExecute()
{
    const QString path = choosePackageFile ? choosePackageFile() : QString();
    // An empty path, as from a cancelled dialog, or a missing hook, does nothing.
    if (!path.isEmpty())
        selectPackageFile(path);
}
