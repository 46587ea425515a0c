#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TPackageDataModule;

// The package settings window: title, author, language and introduction
// of the open package, and the seven values new recipes start with.
// Created once and shown modally whenever the user edits the settings.
class TpackConfigForm : public QDialog
{
    Q_OBJECT

public:
    TpackConfigForm(TPackageDataModule *document, const QString &programDir, QWidget *parent = nullptr);

    // Tells the user why a value is refused; tests replace it.
    std::function<void(const QString &text)> showMessage;

    QTreeWidget *glTreeView1 = nullptr;
    QStackedWidget *SettingPages = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QLineEdit *EdtTitle = nullptr;
    QLineEdit *EdtArthor = nullptr;
    QLineEdit *EdtLang = nullptr;
    QPlainTextEdit *IntroMemo = nullptr;
    QComboBox *DBLookupStyle = nullptr;
    QComboBox *DBLookupCtype = nullptr;
    QComboBox *DBLookupStype = nullptr;
    QComboBox *DBLookupSeason = nullptr;
    QComboBox *DBLookupTaste = nullptr;
    QComboBox *DBLookupTime = nullptr;
    QLineEdit *edtFrom = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

    // Puts the document's values into the boxes.
    void FormShow();
    // Shows the page of tree entry `index`.
    // Takes the boxes into the document and closes, unless a value is too
    // long for the package: then it says so and the window stays.
    bool RzDialogButtons1ClickOk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TPackageDataModule *m_doc;
};
