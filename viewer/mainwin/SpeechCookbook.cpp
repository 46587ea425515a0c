#include "SpeechCookbook.h"

#include "ServingScale.h"

#include "SpeechVoice.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QAction>

namespace {

// Appends `text` as whole lines: its own line ends, CR LF, a lone CR or a
// bare LF, become CR LF, and its last line gets one too; an empty text is
// one empty line. Copies runs, not characters: a method may be long.
void appendLines(QString &out, QStringView text)
{
    const QChar *d = text.data();
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(d + run, i - run);
        out.append(u"\r\n");
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        run = i + 1;
    }
    if (run < n || n == 0) {
        out.append(d + run, n - run);
        out.append(u"\r\n");
    }
}

} // namespace

QString RecipeSpeechTitle(const CookbookRow &row, double servings)
{
    QString text;
    appendLines(text, row.name);
    const QString heading = ServingScale::factorHeading(servings);
    if (!heading.isEmpty())
        appendLines(text, heading);
    return text;
}

QString RecipeSpeechIngredients(const CookbookRow &row, double servings)
{
    const QString source = ServingScale::scaleText(Gbk::decode(StringCryp::UnscrambleText(row.source)), servings);
    QString text;
    text.reserve(source.size() + 32);
    text.append(QStringLiteral("\r\n材料,\r\n"));
    appendLines(text, source);
    text.append(QStringLiteral("\r\n做法,\r\n"));
    return text;
}

QString RecipeSpeechMethod(const CookbookRow &row)
{
    const QString cooking = Gbk::decode(StringCryp::UnscrambleText(row.cooking));
    QString text;
    text.reserve(cooking.size() + 16);
    appendLines(text, cooking);
    return text;
}

QString RecipeSpeechText(const CookbookRow &row, double servings)
{
    return RecipeSpeechTitle(row, servings) + RecipeSpeechIngredients(row, servings) + RecipeSpeechMethod(row);
}

void SpeakRecipe(SpeechVoice &voice, const CookbookRow &row, bool paused, double servings)
{
    if (paused) {
        voice.resume();
        return;
    }
    // Each part is made when the reading comes to it: the first sound
    // waits only for the name, and the method, the long part, is made
    // while the rest is being read. The row's texts are shared with the
    // copies, not copied.
    voice.speakBuilt({[row, servings] { return RecipeSpeechTitle(row, servings); },
                      [row, servings] { return RecipeSpeechIngredients(row, servings); },
                      [row] { return RecipeSpeechMethod(row); }});
}

SpeechCookbook::SpeechCookbook(std::unique_ptr<SpeechVoice> voice, QObject *parent)
    : QObject(parent)
    , m_voice(std::move(voice))
{
    if (m_voice)
        connect(m_voice.get(), &SpeechVoice::finished, this, &SpeechCookbook::voiceFinished);
}

SpeechCookbook::~SpeechCookbook() = default;

bool SpeechCookbook::InitSpeechVoice()
{
    SpeechPaused = false;
    SpeechActive = false;
    SpeechAvailable = m_voice && m_voice->available();
    updateActions();
    return SpeechAvailable;
}

bool SpeechCookbook::playEnabled() const
{
    return SpeechAvailable && recipeShown && recipeShown() && !(SpeechActive && !SpeechPaused);
}

bool SpeechCookbook::pauseEnabled() const
{
    return SpeechActive && SpeechAvailable && !SpeechPaused;
}

bool SpeechCookbook::stopEnabled() const
{
    return SpeechActive && SpeechAvailable;
}

void SpeechCookbook::SpeechPlayExecute()
{
    if (!playEnabled())
        return;
    if (!SpeechPaused) {
        const CookbookRow *row = currentRecipe ? currentRecipe() : nullptr;
        if (!row)
            return;
        SpeakRecipe(*m_voice, *row, false, currentServings ? currentServings() : 1.0);
    } else {
        // The paused reading goes on, whatever recipe is on the page now.
        m_voice->resume();
    }
    SpeechPaused = false;
    SpeechActive = true;
    updateActions();
}

void SpeechCookbook::SpeechPauseExecute()
{
    if (!pauseEnabled())
        return;
    m_voice->pause();
    SpeechPaused = true;
    updateActions();
}

void SpeechCookbook::SpeechStopExecute()
{
    if (!stopEnabled())
        return;
    m_voice->stop();
    SpeechPaused = false;
    SpeechActive = false;
    updateActions();
}

void SpeechCookbook::voiceFinished()
{
    if (!SpeechActive || SpeechPaused)
        return;
    SpeechActive = false;
    updateActions();
}

void SpeechCookbook::bindActions(QAction *play, QAction *stop, QAction *pause)
{
    m_play = play;
    m_stop = stop;
    m_pause = pause;
    connect(play, &QAction::triggered, this, &SpeechCookbook::SpeechPlayExecute);
    connect(stop, &QAction::triggered, this, &SpeechCookbook::SpeechStopExecute);
    connect(pause, &QAction::triggered, this, &SpeechCookbook::SpeechPauseExecute);
    updateActions();
}

void SpeechCookbook::updateActions()
{
    if (m_play)
        m_play->setEnabled(playEnabled());
    if (m_stop)
        m_stop->setEnabled(stopEnabled());
    if (m_pause)
        m_pause->setEnabled(pauseEnabled());
}
