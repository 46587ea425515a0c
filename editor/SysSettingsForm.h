#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TBinderDesk;

// The system settings window: the font of the clip text box. Created once
// and shown modally; the chosen font applies on "确定" and reaches
// editor.ini when the editor closes.
class TSysSettingWin : public QDialog
{
    Q_OBJECT

public:
    explicit TSysSettingWin(TBinderDesk *desk);

    // Tells the user why a value is refused; tests replace it.
    std::function<void(const QString &text)> showMessage;

    QTreeWidget *glTreeView1 = nullptr;
    QStackedWidget *SettingPages = nullptr;
    QWidget *ClipFontPage = nullptr;
    QComboBox *Fontlist = nullptr;
    QComboBox *FontSizeList = nullptr;
    QPlainTextEdit *FontPreviewMemo = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

    // Selects the clip box's font name and size (nothing when the list
    // lacks them) and shows that font in the preview.
    void FormShow();
    void FontlistChange();
    void FontSizeListChange();
    // The clip box takes the preview's font and the window closes; a size
    // outside the range the clip box can use is refused with a message and
    // the window stays. False when refused.
    bool RzDialogButtons1ClickOk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TBinderDesk *m_desk;
};
