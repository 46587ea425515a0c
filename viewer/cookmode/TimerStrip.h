#pragma once

#include <QTimer>
#include <QWidget>

class CookSession;
class QGridLayout;
class QLabel;

// The kitchen timers as a row of large controls: name, time left, pause
// or go on, a minute more, stop. A timer that has ended flashes until it
// is closed. Timers of another recipe carry its name.
class TimerStrip : public QWidget
{
    Q_OBJECT

public:
    explicit TimerStrip(CookSession *session, QWidget *parent = nullptr);

    // The recipe of the window: its timers go without the recipe's name.
    void setRecipe(const QString &recipe);
    void setTextPointSize(double pt);

private:
    void rebuild();
    void refreshTimes();
    void flash();

    CookSession *m_session;
    QString m_recipe;
    double m_pt = 14;
    QGridLayout *m_grid = nullptr;
    QLabel *m_empty = nullptr;
    QTimer m_flasher;
    bool m_flashOn = false;
};
