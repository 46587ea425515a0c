#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QPlainTextEdit;
class QPushButton;
class TShoplistCodes;

// The shopping list window: the list as editable text, saved on request as
// a text file in the output folder.
class TShoplistWin : public QWidget
{
    Q_OBJECT

public:
    explicit TShoplistWin(const QString &appDir, QWidget *parent = nullptr);

    QPlainTextEdit *ShopListMemo = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QAction *SaveShoplist = nullptr;
    QAction *CloseShoplist = nullptr;
    // The list to the phone: as QR codes, or as text on the clipboard.
    QAction *PhoneCodes = nullptr;
    QAction *CopyShoplist = nullptr;
    QPushButton *PhoneCodesButton = nullptr;
    QPushButton *CopyButton = nullptr;
    TShoplistCodes *CodesWin = nullptr;

    // Asks where to save: the start folder and the proposed file name in,
    // the chosen path out (empty when the user cancelled).
    std::function<QString(const QString &folder, const QString &proposedName)> askFileName;
    // Tells the user why the file could not be written.
    std::function<void(const QString &message)> showError;

    // The text as lines. A line break ends a line, so a text that ends in
    // one has no empty line after it.
    void setLines(const QStringList &lines);
    QStringList lines() const;

    // Asks for a file in the output folder (made when missing) and writes
    // the lines there; closes the window unless writing failed.
    void SaveShoplistExecute();

    // The list as the phone gets it: the lines, each ended by a line feed.
    QString phoneText() const;
    void PhoneCodesExecute();
    void CopyShoplistExecute();

    // Each line followed by CR LF, in GBK.
    static bool WriteLines(const QString &path, const QStringList &lines, QString *error = nullptr);

protected:
    // Opens centred on the main window the first time, and always wholly
    // on the screen that holds it.
    void showEvent(QShowEvent *event) override;

private:
    QString m_appDir;
    bool m_placed = false;
};
