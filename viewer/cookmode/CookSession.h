#pragma once

#include "KitchenTimers.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DesktopNotice;
class MonotonicClock;
class SpeechVoice;
class TimerTone;

// What the cooking mode keeps for the whole run, whichever window is open:
// the kitchen timers and what happens when one ends, the card each recipe
// was left at, and the cook's choice of reading aloud. The card of the
// last recipe and that choice are kept in cookbook.ini ([CookMode]).
class CookSession : public QObject
{
    Q_OBJECT

public:
    // `voice` may be null (no speech); `tone` and `notice` are taken over.
    CookSession(const QString &iniPath, const MonotonicClock &clock, SpeechVoice *voice,
                std::unique_ptr<TimerTone> tone, std::unique_ptr<DesktopNotice> notice,
                QObject *parent = nullptr);
    ~CookSession() override;

    KitchenTimers *timers() const { return m_timers; }
    SpeechVoice *voice() const { return m_voice; }
    TimerTone *tone() const { return m_tone.get(); }

    // Reading each card aloud as it is shown.
    bool readAloud() const { return m_readAloud; }
    void setReadAloud(bool on);

    // The card a recipe was left at: this run's, else the one kept for
    // the last recipe cooked; 0 (the preparation card) otherwise.
    int cardOf(const QString &recipe) const;
    void setCardOf(const QString &recipe, int card);

    // Says `text` when speech is there. Whatever else the voice was reading
    // is stopped first (beforeSpeaking lets the main window know).
    void say(const QString &text);
    std::function<void()> beforeSpeaking;

    // The "no screen saver service" message is shown once a run.
    bool screenNoticeShown = false;

signals:
    // A timer ended and the desktop could not show it: the windows say it.
    void alarmMessage(const QString &text);
    // A timer ended (after the tone and the voice have been started).
    void timerEnded(const KitchenTimer &timer);

private:
    void timerFinished(const KitchenTimer &timer);

    QString m_iniPath;
    KitchenTimers *m_timers;
    SpeechVoice *m_voice;
    std::unique_ptr<TimerTone> m_tone;
    std::unique_ptr<DesktopNotice> m_notice;
    bool m_readAloud = false;
    QHash<QString, int> m_cards;
    QString m_lastRecipe;
    int m_lastCard = 0;
};
