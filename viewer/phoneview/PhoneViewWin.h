#pragma once

// "手机查看…": switches serving the library to phones on and off, shows
// the address a phone opens (as text and as a QR code) and the phones
// connected now. Off unless switched on; switched on at start only for a
// library whose "下次启动时自动打开" is ticked (kept in phoneview.ini in the
// program folder, per library, never the address's token).

#include "PhonePages.h"
#include "PhoneServer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TMainDataModule;

class TPhoneViewWin : public QDialog
{
    Q_OBJECT

public:
    TPhoneViewWin(TMainDataModule &store, const QString &appDir, QWidget *parent = nullptr);

    PhonePages &pages() { return m_pages; }
    PhoneServer &server() { return m_server; }

    // Switches serving on when the open library's box is ticked.
    void startIfAutoOpen();
    // The viewer went over to another library: serving stops, and what
    // was ticked for it applies to the new one.
    void libraryChanged();

    // The per-library setting, in the file at `iniPath`.
    static bool autoOpen(const QString &iniPath, const QString &library);
    static bool setAutoOpen(const QString &iniPath, const QString &library, bool on, QString *error);

    QCheckBox *ShareSwitch = nullptr;
    QLabel *AddressLabel = nullptr;
    QLabel *CodeImage = nullptr;
    QListWidget *PhoneList = nullptr;
    QPushButton *NewAddressButton = nullptr;
    QCheckBox *AutoOpenBox = nullptr;
    QLabel *StatusLabel = nullptr;

private:
    void switchTo(bool on);
    void showState();
    void showPhones();

    TMainDataModule &m_store;
    QString m_iniPath;
    PhonePages m_pages;
    PhoneServer m_server;
};
