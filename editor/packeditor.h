#pragma once

#include "HtmlTagCleaner.h"
#include "IniFileIO.h"
#include "TextImport.h"
#include "packdata.h"

#include <QMainWindow>
#include <QPointer>
#include <QSplitter>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QToolBar;
class QToolButton;
class TSysSettingWin;
class TpackConfigForm;

// The recipe card's left side: source, cooking and tip boxes one above the
// other. Whenever it changes size the source and tip boxes get their share
// back (a third each up to 400 pixels, a quarter plus 10 above) and the
// cooking box takes the rest.
class TRecipeTextsPanel : public QSplitter
{
    Q_OBJECT

public:
    explicit TRecipeTextsPanel(QWidget *parent = nullptr);

    // Height of the source box, and of the tip box, for a panel `height`
    // pixels high.
    static int sourceAndTipHeight(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The editor's main window: the recipe grid and card over the package
// document, the clip area on the right, menus, tool bar and status bar.
class TBinderDesk : public QMainWindow
{
    Q_OBJECT

public:
    explicit TBinderDesk(const QString &programDir, QWidget *parent = nullptr);
    ~TBinderDesk() override;

    // The document is created after the window; from here on the controls
    // show its recipes and its questions go through this window.
    void setDocument(TPackageDataModule *document);
    TPackageDataModule *document() const { return m_doc; }
    void setSettingsWindows(TpackConfigForm *packageSettings, TSysSettingWin *systemSettings);

    // The window's own Yes/No question ("真的要删除么?"); true for Yes.
    // Tests replace it.
    std::function<bool(const QString &question)> askYesNo;
    // A message box with one button; the document's errors come here too.
    std::function<void(const QString &text)> showError;
    // The clip area's open dialog (several files, text and web pages),
    // starting in `folder`; the chosen paths, none when cancelled.
    std::function<QStringList(const QString &folder)> chooseTextFiles;

    const QString ProgramDir; // ends with '/'

    // The smallest width and height the window may take: room for the
    // recipe area beside the clip panel and below the grid.
    static constexpr int DataMinWidth = 420;
    static constexpr int DataMinHeight = 400;
    static constexpr int ClipMinWidth = 180;
    static constexpr int DesignWidth = 857;
    static constexpr int DesignHeight = 619;
    static constexpr int DesignClipWidth = 315;
    static constexpr int DesignGridHeight = 87;
    // Clip font sizes the clip box stays usable at, in points.
    static constexpr int MinClipFontSize = 6;
    static constexpr int MaxClipFontSize = 72;

    // --- commands ----------------------------------------------------------
    QAction *NewPackage = nullptr;
    QAction *OpenPackage = nullptr;
    QAction *SavePackage = nullptr;
    QAction *SavePackageAs = nullptr;
    QAction *ConfigPackage = nullptr;
    QAction *ExitEditor = nullptr;
    QAction *NewRecords = nullptr;
    QAction *DelRecord = nullptr;
    QAction *SysConfig = nullptr;
    QAction *SelectAllText = nullptr;
    QAction *PasteText = nullptr;
    QAction *CopyToName = nullptr;
    QAction *CopyToSource = nullptr;
    QAction *CopyToCooking = nullptr;
    QAction *CopyToTip = nullptr;
    QAction *AddToSource = nullptr;
    QAction *AddToCooking = nullptr;
    QAction *AddToTip = nullptr;

    // --- controls ----------------------------------------------------------
    QToolBar *ActionToolBar1 = nullptr;
    QLabel *StatusTitle = nullptr;
    QLabel *StatusCount = nullptr;
    QLabel *StatusHint = nullptr; // hints of the command under the mouse
    QSplitter *ClipSplitter = nullptr; // PanelData | PanelClip
    QSplitter *PanelData = nullptr; // GridPanel over RecordPanel
    QWidget *GridPanel = nullptr;
    QTableView *glDBGrid1 = nullptr;
    QWidget *RecordPanel = nullptr;
    QLineEdit *DBEditName = nullptr;
    QWidget *OptionsPanel = nullptr;
    QComboBox *DBCombStyle = nullptr;
    QComboBox *DBCombCtype = nullptr;
    QComboBox *DBCombStype = nullptr;
    QComboBox *DBCombTaste = nullptr;
    QComboBox *DBCombSeason = nullptr;
    QComboBox *DBCombTime = nullptr;
    QLineEdit *DBEditFrom = nullptr;
    TRecipeTextsPanel *LeftPanel = nullptr;
    QWidget *SourcePanel = nullptr;
    QWidget *CookingPanel = nullptr;
    QWidget *TipPanel = nullptr;
    QPlainTextEdit *DBMemoSource = nullptr;
    QPlainTextEdit *DBMemoCooking = nullptr;
    QPlainTextEdit *DBMemoTip = nullptr;
    QWidget *PanelClip = nullptr;
    QToolButton *SelFile = nullptr;
    QComboBox *ComboFileList = nullptr;
    QToolButton *lastFile = nullptr;
    QToolButton *nextFile = nullptr;
    QPlainTextEdit *MemoClip = nullptr;
    QMenu *EditPopup = nullptr;

    // --- handlers ----------------------------------------------------------
    void NewPackageExecute();
    void OpenPackageExecute();
    // Opens the package at `path` (the command line, a drop), as "打开"
    // does with a chosen file.
    void openPackageFile(const QString &path);
    void SavePackageExecute();
    void SavePackageAsExecute();
    void ConfigPackageExecute();
    void NewRecordsExecute();
    void DelRecordExecute();
    void SysConfigExecute();
    void CopyToNameExecute();
    void CopyToSourceExecute();
    void CopyToCookingExecute();
    void CopyToTipExecute();
    void AddToSourceExecute();
    void AddToCookingExecute();
    void AddToTipExecute();

    // The clip area's file bar.
    void SelFileClick();
    // Files dropped on the window, in drop order: the text files and web
    // pages among them become the file list and the first is read.
    void AcceptFiles(const QStringList &paths);
    // Also when the entry chosen is the one already shown, so a file
    // changed on disk can be read again.
    void ComboFileListCloseUp(int index);
    void lastFileClick();
    void nextFileClick();
    // Reads the selected file into the clip text box; a file that cannot
    // be read is reported and the box keeps its text.
    void OpenFile();

    // Enables the commands by the document's state and the clip selection.
    void updateActions();

    // Fills the six category boxes from the selection list files.
    void LoadSelectionsExecute();
    // editor.ini: window bounds and the clip box's font.
    void GetSetttings();
    void WriteSettings();

    IniFont clipFont() const;
    void setClipFont(const IniFont &font);

    // The selected clip text, line breaks as '\n'.
    QString clipSelection() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window after "打开" or openPackageFile(), whether or not a
    // package came of it.
    void showOpenedPackage();
    struct FieldBinding;

    QAction *makeAction(const char *name, const QString &caption, const QString &hint = {},
                        const QKeySequence &shortcut = {});
    void buildActions();
    void buildMenusAndToolBar();
    void buildCentre();
    QWidget *buildRecordPanel();
    QWidget *buildClipPanel();
    void bindField(QWidget *widget, const QString &field, int widthBytes);
    void pushField(const FieldBinding &binding);
    void loadRecord();
    void syncGridToRecord();
    void updateMinimumSize();
    // Keeps the whole window on the screen it opens on.
    void fitToScreen();
    void showRecordCount();
    void focusName();
    void setMemoText(QPlainTextEdit *memo, const QString &text, bool append);
    void copyClipToMemo(QPlainTextEdit *memo, bool append);
    QWidget *focusedTextBox() const;
    void showClipFiles(bool refill);
    // Pages among `paths` that carry recipe data become new recipe cards;
    // what did not fit a field goes to the top of the clip text, and the
    // user is told once.
    void importWebRecipes(const QStringList &paths);

    QPointer<TPackageDataModule> m_doc;
    TpackConfigForm *m_packageSettings = nullptr;
    TSysSettingWin *m_systemSettings = nullptr;
    QList<FieldBinding *> m_bindings;
    bool m_loadingRecord = false;
    bool m_syncingGrid = false;
    bool m_closeAfterSave = false; // the window was closed while a save was writing
    int m_clipWidth = DesignClipWidth;
    int m_gridHeight = DesignGridHeight;

    TextImport::ClipFileList m_clipFiles;
    HtmlTagCleaner::CleanerTables m_cleanerTables;
    // Problems with the replacement tables, told once the window is up.
    QStringList m_tableProblems;
};
