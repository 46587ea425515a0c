// The clip area: the text and HTML files shown beside the card.

#include "DroppedPackages.h"
#include "EditorWidgets.h"
#include "PackConfigWin.h"
#include "SysSettingsForm.h"
#include "gbktext.h"
#include "packdata.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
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

// Builds the clip panel: a row with an open button, the file list and back and forward buttons,
// then the text box, then its context menu. The widgets are kept in members that showClipFiles,
// OpenFile and the handlers below use. The actions added to EditPopup must already exist when this
// runs.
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
    // Eight characters of minimum width stop long file names from widening the panel.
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
    // activated fires only on the user's choice, so setCurrentIndex in showClipFiles does not call
    // back into this handler.
    connect(ComboFileList, &QComboBox::activated, this, &TBinderDesk::ComboFileListCloseUp);
    connect(lastFile, &QToolButton::clicked, this, &TBinderDesk::lastFileClick);
    connect(nextFile, &QToolButton::clicked, this, &TBinderDesk::nextFileClick);

    MemoClip = new QPlainTextEdit;
    MemoClip->setObjectName(QStringLiteral("MemoClip"));
    // The custom policy replaces the text box's own menu with EditPopup.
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
        // Actions are enabled to match the current selection before the menu shows.
        updateActions();
        EditPopup->popup(MemoClip->viewport()->mapToGlobal(at));
    });
    connect(MemoClip, &QPlainTextEdit::selectionChanged, this, &TBinderDesk::updateActions);
    return panel;
}

QString TBinderDesk::clipSelection() const
{
    QString text = MemoClip->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// With refill the list is rebuilt from m_clipFiles. Either way the current entry, its tool tip and
// the enabled state of the list and both step buttons are set again from m_clipFiles.
void TBinderDesk::showClipFiles(bool refill)
{
    const auto pathTip = [](const QString &path) { return plainToolTip(QDir::toNativeSeparators(path)); };
    if (refill) {
        ComboFileList->clear();
        // The name says which file it is; the folder is in the tool tip.
        for (const QString &path : m_clipFiles.files()) {
            ComboFileList->addItem(QFileInfo(path).fileName());
            ComboFileList->setItemData(ComboFileList->count() - 1, pathTip(path), Qt::ToolTipRole);
        }
    }
    ComboFileList->setCurrentIndex(m_clipFiles.currentIndex());
    ComboFileList->setToolTip(pathTip(m_clipFiles.currentFile()));
    ComboFileList->setEnabled(m_clipFiles.count() > 0);
    lastFile->setEnabled(m_clipFiles.canStepBack());
    nextFile->setEnabled(m_clipFiles.canStepForward());
}

void TBinderDesk::OpenFile()
{
    // Unchanged leaves the text box as it is. Failed shows the reason and keeps the old text. Read
    // replaces the text with the file's text, passed through fromCrLf.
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
    // When chooseTextFiles is unset, an empty list is passed. When chooseFiles returns false, the
    // list and text stay as they were.
    if (!m_clipFiles.chooseFiles(chooseTextFiles ? chooseTextFiles(folder) : QStringList()))
        return;
    showClipFiles(true);
    OpenFile();
    // Every listed file is passed on, not only the one now shown.
    importWebRecipes(m_clipFiles.files());
}

void TBinderDesk::AcceptFiles(const QStringList &paths)
{
    // The list is redrawn even when nothing was accepted; only when something was is the current
    // file read and imported.
    const bool any = m_clipFiles.acceptDrop(paths);
    showClipFiles(true);
    if (any) {
        OpenFile();
        importWebRecipes(m_clipFiles.files());
    }
}

void TBinderDesk::ComboFileListCloseUp(int index)
{
    // The same order as in the step handlers: move within m_clipFiles, and only on success refresh
    // the list without refilling it and read the file.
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

IniFont TBinderDesk::clipFont() const
{
    return {MemoClip->font(), MemoClip->palette().color(QPalette::Text)};
}

void TBinderDesk::setClipFont(const IniFont &font)
{
    // A size from an edited editor.ini beyond what the box can show is
    // brought back into range rather than applied at every start.
    QFont shown = font.font;
    // pointSize() is -1 for a font sized in pixels, which is left as it is; a size of 200 becomes
    // MaxClipFontSize.
    if (shown.pointSize() > 0)
        shown.setPointSize(std::clamp(shown.pointSize(), MinClipFontSize, MaxClipFontSize));
    MemoClip->setFont(shown);
    QPalette palette = MemoClip->palette();
    palette.setColor(QPalette::Text, font.color);
    MemoClip->setPalette(palette);
}

void TBinderDesk::dragEnterEvent(QDragEnterEvent *event)
{
    // Without an accepted proposed action no drop follows, so only drags that carry local files
    // are taken.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TBinderDesk::dropEvent(QDropEvent *event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // A package opens as the open package, after the drop is done (the
    // question about unsaved changes is a modal box); the text files and
    // web pages go to the clip area.
    const QStringList packages = droppedPackages(event->mimeData());
    if (!packages.isEmpty()) {
        const QString package = packages.first();
        QTimer::singleShot(0, this, [this, package] { openPackageFile(package); });
    }
    QStringList others;
    // Packages are left out, so they are not also shown as text in the clip area.
    for (const QString &path : paths) {
        if (!packages.contains(path))
            others << path;
    }
    if (!others.isEmpty())
        AcceptFiles(others);
}
