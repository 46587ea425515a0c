#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QStackedWidget;
class QTreeWidget;
class QWidget;
class ColorSwatch;
class TMainDataModule;
class TMainForm;
class TWebFrame;

// The settings window: the recipe page's style sheet ("菜谱字体", with a
// preview of the current recipe), the look of the side panel's trees and of
// the menu bar ("控制栏字体"), and the side bar's style ("控制栏式样").
// Created once at start; every showing reloads the sheet and the sample
// tree from what the main window uses now.
class TConfigWin : public QDialog
{
    Q_OBJECT

public:
    TConfigWin(TMainForm *mainForm, TMainDataModule *store);
    ~TConfigWin() override;

    QTreeWidget *ConfigTreeView = nullptr;
    QStackedWidget *ConfigPages = nullptr;

    // --- 菜谱字体 -------------------------------------------------------
    TWebFrame *WebFrame1 = nullptr;
    QComboBox *styleList = nullptr;
    QComboBox *PatternList = nullptr;
    QComboBox *FontNameList = nullptr;
    QComboBox *FontSizeList = nullptr;
    QComboBox *LineHeightList = nullptr;
    ColorSwatch *CssColorPanel = nullptr;
    QAbstractButton *SpeedButton1 = nullptr; // 确定
    QAbstractButton *SpeedButton3 = nullptr; // 取消
    QAbstractButton *SpeedButton2 = nullptr; // 应用

    // Working copy of the sheet, the selector being edited ("h1", "body"
    // or "b") and the preview's own sheet.
    QString CssText;
    QString CurSelector;
    QString TempCssPath;

    // --- 控制栏字体 -----------------------------------------------------
    QTreeWidget *PreviewTree = nullptr;
    QButtonGroup *ControlSelectionsRadioGroup = nullptr;
    QComboBox *FontNameList2 = nullptr;
    QComboBox *FontSizeList2 = nullptr;
    ColorSwatch *TreeBackColorPanel = nullptr;
    ColorSwatch *TreeFontColorPanel = nullptr;
    QAbstractButton *SpeedButton4 = nullptr; // 确定
    QAbstractButton *SpeedButton6 = nullptr; // 取消
    QAbstractButton *SpeedButton5 = nullptr; // 应用

    // --- 控制栏式样 -----------------------------------------------------
    QButtonGroup *SideStyleList = nullptr; // 0 标准式样, 1 XP 式样
    QAbstractButton *glSpeedButton1 = nullptr; // 确定
    QAbstractButton *glSpeedButton3 = nullptr; // 取消
    QAbstractButton *glSpeedButton2 = nullptr; // 应用

    // The colour dialog: starts at `start` and answers the colour chosen,
    // or `start` when it was cancelled.
    std::function<QColor(const QColor &start)> pickColor;
    // Shows a file error as one sentence; the default is an error box.
    std::function<void(const QString &)> showError;
    // Asks a yes/no question; true for yes. The default is a question box.
    std::function<bool(const QString &)> askSave;

    void FormShow();
    void ConfigTreeViewChange();
    void loadStyleList();
    void IniSelection();
    bool LoadCssCode();
    bool TempSaveCssCode();
    // False when the working sheet could not be written: the rest of the
    // action that asked for the preview does not run.
    bool ShowPreview();
    void ReadSections();
    void ReadFontName();
    void ReadFontSize();
    void ReadLineHeight();
    void ReadColor();
    void ReadCurCss();
    void PatternListChange();
    void FontNameListChange();
    void FontSizeListChange();
    void LineHeightListChange();
    void CssColorPanelClick();
    void styleListChange();
    bool SaveCssCodeToFile();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    void IniTreePreview();
    void SetControlSelections();
    void ControlSelectionsRadioGroupClick();
    void FontNameList2Change();
    void FontSizeList2Change();
    void TreeBackColorPanelClick();
    void TreeFontColorPanelClick();
    void SaveCtrlPnlSettings();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SaveCtrlPanelStyle();
    void glSpeedButton1Click();
    void glSpeedButton2Click();

    // Closing asks first when "菜谱字体" holds edits not yet saved.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRecipeFontPage();
    QWidget *buildControlFontPage();
    QWidget *buildControlStylePage();
    QString styleFolder() const;
    QString currentCssPath() const;
    // The controls the chosen radio item stands for: the first is the one
    // the look is read from.
    QList<QWidget *> chosenControls() const;

    TMainForm *m_main;
    TMainDataModule *m_store;
    // The sheet as last loaded or saved, to tell unsaved edits.
    QString m_savedCssText;
    // Set while the sheet page's own buttons close the window.
    bool m_closingSheetPage = false;
};
