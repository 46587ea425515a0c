/*
 * Keeps the cooking-mode state that outlives any one window. The kitchen timers, the per-recipe
 * card of this run, the read-aloud choice, and the last recipe and card are all stored here. The
 * last three are read from the ini section once at construction and written back only when they
 * change. When a timer ends, timerFinished plays the tone, may speak, and hands the message to the
 * desktop notice or to alarmMessage. It then emits timerEnded. say funnels all speech through one
 * voice and calls beforeSpeaking first.
 */
#include "CookSession.h"

#include "DesktopNotice.h"
#include "IniFileIO.h"
#include "SpeechVoice.h"
#include "TimerTone.h"

namespace {
const QString Section = QStringLiteral("CookMode");
} // namespace

CookSession::CookSession(const QString &iniPath, const MonotonicClock &clock, SpeechVoice *voice,
                         std::unique_ptr<TimerTone> tone, std::unique_ptr<DesktopNotice> notice, QObject *parent)
    : QObject(parent)
    , m_iniPath(iniPath)
    , m_timers(new KitchenTimers(clock, this))
    , m_voice(voice)
    , m_tone(std::move(tone))
    , m_notice(std::move(notice))
{
    const IniFile ini(m_iniPath);
    m_readAloud = ini.readBool(Section, QStringLiteral("readaloud"), false);
    m_lastRecipe = ini.readString(Section, QStringLiteral("recipe"));
    m_lastCard = ini.readInteger(Section, QStringLiteral("card"), 0);
    connect(m_timers, &KitchenTimers::finished, this, &CookSession::timerFinished);
    // Without a notice object nothing forwards here, and timerFinished emits alarmMessage itself
    // instead.
    if (m_notice) {
        connect(m_notice.get(), &DesktopNotice::notShown, this,
                [this](const QString &, const QString &body) { emit alarmMessage(body); });
    }
}

CookSession::~CookSession() = default;

void CookSession::setReadAloud(bool on)
{
    // An unchanged choice writes nothing to the ini file.
    if (on == m_readAloud)
        return;
    m_readAloud = on;
    IniFile ini(m_iniPath);
    ini.writeBool(Section, QStringLiteral("readaloud"), on);
    ini.save(); // a choice not kept is no harm worth a message
    // Turning reading off also cuts off any sentence already being spoken.
    if (!on && m_voice)
        m_voice->stop();
}

int CookSession::cardOf(const QString &recipe) const
{
    // This run's map wins. The stored card is clamped to at least 0 in case the ini holds a
    // negative number.
    if (const auto it = m_cards.constFind(recipe); it != m_cards.cend())
        return it.value();
    return recipe == m_lastRecipe ? qMax(0, m_lastCard) : 0;
}

void CookSession::setCardOf(const QString &recipe, int card)
{
    // The in-memory map is always updated. The ini is written only when the recipe/card pair
    // differs from the last one kept.
    m_cards.insert(recipe, card);
    if (recipe == m_lastRecipe && card == m_lastCard)
        return;
    m_lastRecipe = recipe;
    m_lastCard = card;
    IniFile ini(m_iniPath);
    ini.writeString(Section, QStringLiteral("recipe"), recipe);
    ini.writeInteger(Section, QStringLiteral("card"), card);
    ini.save();
}

void CookSession::say(const QString &text)
{
    // Without an available voice, beforeSpeaking is not called either.
    if (!m_voice || !m_voice->available())
        return;
    if (beforeSpeaking)
        beforeSpeaking();
    m_voice->speak(text);
}

void CookSession::timerFinished(const KitchenTimer &timer)
{
    // The tone, the speech and the notice all start before timerEnded is emitted.
    if (m_tone)
        m_tone->play();
    if (m_readAloud)
        say(QStringLiteral("第%1步的时间到了").arg(timer.step));
    const QString body = QStringLiteral("%1：%2的时间到了").arg(timer.recipe, timer.name);
    // With a notice object, the windows hear of the timer only through its notShown forwarding.
    if (m_notice)
        m_notice->show(QStringLiteral("计时结束"), body);
    else
        emit alarmMessage(body);
    emit timerEnded(timer);
}
