#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QUrl;

// The about box, which is also the splash shown while the viewer starts.
// It closes only on a click on its own background, and only once the main
// window has finished starting.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // The web and mail links come from cookbook.ini, section "Links", keys
    // "WebSite" and "Mail"; an empty value shows no link.
    explicit TAboutBox(const QString &appDir, QWidget *parent = nullptr);

    // Whether the main window has finished starting; until it answers
    // true, clicks on the box do nothing.
    std::function<bool()> mainReady;
    // Hands a link to the system; replaced by tests.
    std::function<void(const QUrl &)> openUrl;

    // Shows the box at once, painted before the caller goes on.
    void ShowAsSplash();

    QLabel *Image1 = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Notice = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *Label1 = nullptr;

    // The links as taken from the settings (empty when none).
    QString webSite() const { return m_webSite; }
    QString mail() const { return m_mail; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ProgramIconClick();
    void Label1Click();

    QString m_webSite;
    QString m_mail;
};
