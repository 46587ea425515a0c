#pragma once

#include <QLabel>

class CookSession;

// The kitchen timers that are counting, for the main window's status bar:
// "⏱ 宫保鸡丁 第4步 焖 12:34". Empty (and wanting to be hidden) when none
// counts.
class TimerStatus : public QLabel
{
    Q_OBJECT

public:
    explicit TimerStatus(CookSession *session, QWidget *parent = nullptr);

signals:
    void activeChanged(bool active);

private:
    void refresh();

    CookSession *m_session;
    bool m_active = false;
};
