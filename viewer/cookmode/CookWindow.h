#pragma once

#include "CookRecipe.h"

#include <QWidget>

class CookSession;
class FitText;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScreen;
class QStackedWidget;
class QToolButton;
class ScreenAwake;
class TimerStrip;

// The cooking window: the recipe one card at a time in large type, full
// screen, for a cook standing at the stove. Card 0 lists what to get
// ready, then come the steps and the tips. Keys and clicks in the left or
// right third of the card move back and on; the kitchen timers of the
// session run in a strip below every card. While shown, the screen is
// kept on. Deletes itself when closed.
class CookWindow : public QWidget
{
    Q_OBJECT

public:
    CookWindow(CookSession *session, const CookRecipe &recipe, double servings, const PageColours &colours,
               QWidget *parent = nullptr);
    ~CookWindow() override;

    // Full screen on `screen` (the main window's).
    void showOn(QScreen *screen);

    const CookRecipe &recipe() const { return m_recipe; }
    int card() const { return m_card; }
    void goTo(int card);
    void next() { goTo(m_card + 1); }
    void previous() { goTo(m_card - 1); }

    double servings() const { return m_servings; }
    void setServings(double factor);

    // T: the first timer written in the card's step; the timer's id or 0.
    int startFirstTimer();
    // R: the card read aloud again.
    void readAgain();
    // The whole ingredient list instead of the card, and back (L).
    void toggleIngredients();
    bool showsIngredients() const;

    // The size the step text is drawn at (for the check of large type).
    double stepPointSize() const;
    QString noticeText() const;

signals:
    void servingsChanged(double factor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildHeader(QWidget *header);
    QWidget *buildPrepCard();
    QWidget *buildStepCard();
    QWidget *buildIngredientList();
    void showCard();
    void fillPrepCard();
    void fillIngredientList();
    // Type sizes follow the window's size; `always` after new controls.
    void applySizes(bool always = false);
    void sizeTimerButtons();
    void showNotice(const QString &text);
    QString cardSpeech() const;
    void leave();

    CookSession *m_session;
    CookRecipe m_recipe;
    double m_servings;
    PageColours m_colours;
    int m_card = 0;
    double m_scale = 0;
    bool m_spoke = false;
    ScreenAwake *m_awake = nullptr;

    QLabel *m_title = nullptr;
    QToolButton *m_servingsButton = nullptr;
    QPushButton *m_readAloud = nullptr;
    QPushButton *m_readAgain = nullptr;
    QPushButton *m_listButton = nullptr;
    QPushButton *m_leave = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_counter = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_prepCard = nullptr;
    QWidget *m_stepCard = nullptr;
    QWidget *m_listCard = nullptr;
    QList<QCheckBox *> m_ticks;
    QLabel *m_prepTitle = nullptr;
    FitText *m_stepText = nullptr;
    FitText *m_prevText = nullptr;
    FitText *m_nextText = nullptr;
    QHBoxLayout *m_timerButtons = nullptr;
    QLabel *m_uses = nullptr;
    QLabel *m_fullList = nullptr;
    TimerStrip *m_strip = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
};
