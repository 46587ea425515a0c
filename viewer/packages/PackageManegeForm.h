#pragma once

#include "CookbookRow.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TMainDataModule;
class TMainForm;
class PackageGridModel;

// The package manager: the package files of the folder packages (first
// tab) and the packages already imported (second tab). It changes the
// store only through the data module's package operations, and asks the
// main window to rebuild its index when "关闭" ends a visit that imported
// or removed something.
class TPackageManegeWin : public QDialog
{
    Q_OBJECT

public:
    TPackageManegeWin(TMainForm *mainForm, TMainDataModule *store);
    ~TPackageManegeWin() override;

    // --- 菜谱包列表 -----------------------------------------------------
    QTabWidget *RzPageControl1 = nullptr;
    QListWidget *FileListBox = nullptr;
    QLabel *labelTitle = nullptr;
    QLabel *LabelArthor = nullptr;
    QLabel *LabelStatues = nullptr;
    QPlainTextEdit *RichEditIntro = nullptr;
    QTableView *DBGrid1 = nullptr;

    // --- 已安装菜谱包 -----------------------------------------------------
    QTreeWidget *PackageTreeView = nullptr;
    QLabel *LabelTitle2 = nullptr;
    QLabel *LabelFilename = nullptr;
    QLabel *LabelArthor2 = nullptr;
    QLabel *LabelInputTIme = nullptr;
    QPlainTextEdit *RichEditIntroMDB = nullptr;

    QAction *AppendPackage = nullptr;  // "导入"
    QAction *RemovePackage = nullptr;  // "删除"
    QAction *CloseManager = nullptr;   // "关闭"
    QAction *ImportFromElsewhere = nullptr; // "从其他位置导入…"

    // The selected file is recorded as imported (by its file name).
    bool SelectedImported = false;
    // A package was imported or removed since the window was shown.
    bool ManagerChanged = false;

    // Reports an error of the store; the default shows an error box.
    std::function<void(const QString &)> showError;
    // Tells what became of work the user cancelled; an information box.
    std::function<void(const QString &)> showNotice;
    // The open dialog of "从其他位置导入…"; the chosen path or empty.
    std::function<QString()> choosePackageFile;

    QString packageFolder() const;

    void FileListBoxChange();
    void AppendPackageExecute();
    void LoadMdbPackage();
    void PackageTreeViewChange(QTreeWidgetItem *node);
    void RemovePackageExecute();
    void BlankInfoInMDB();
    void CloseManagerExecute();

    // A package file from anywhere: copied into the package folder (see
    // PackageIntake), then selected with its details shown, ready for
    // "导入". A file that cannot be taken is reported; nothing changes.
    // False in that case.
    bool selectPackageFile(const QString &path);
    // selectPackageFile(), then shows the window modally unless it is
    // already on screen.
    void openPackageFile(const QString &path);
    void ImportFromElsewhereExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFileTab();
    void buildInstalledTab();
    void listPackageFiles();
    void blankFileInfo();
    void showUnreadable(const QString &reason);
    void updateActions();
    int scaled(int designPixels) const { return int(designPixels * m_scale); }

    TMainForm *m_main;
    TMainDataModule *m_store;
    PackageGridModel *m_grid = nullptr;
    // Screen width / 1024: the window is laid out for a 1024-pixel screen.
    double m_scale = 1.0;
    // The selected file was read; "导入" concerns exactly what is shown.
    bool m_fileShown = false;
    // Whether the library could say if the file shown was imported.
    bool m_statusKnown = true;
};
