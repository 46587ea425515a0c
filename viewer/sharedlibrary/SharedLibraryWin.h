#pragma once

// "共享菜谱库…": where the library lives (the local file or a PostgreSQL
// server), a test of the connection, and the one-time copy of the local
// library into an empty server library.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TSharedLibraryWin : public QDialog
{
    Q_OBJECT

public:
    TSharedLibraryWin(const QString &appDir, const QString &iniPath, QWidget *parent = nullptr);

    // Opens the library of the given setting in the running viewer; the
    // reason in Chinese when it cannot. Set by the program's start.
    std::function<bool(const QString &server, QString *error)> reopenLibrary;
    // The setting the viewer runs on now.
    std::function<QString()> currentServer;

    QLineEdit *ServerEdit = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *TestButton = nullptr;
    QPushButton *CopyButton = nullptr;

    void TestConnectionExecute();
    void CopyLocalLibraryExecute();
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_appDir;
    QString m_iniPath;
};
