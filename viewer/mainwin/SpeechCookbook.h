#pragma once

#include "CookbookRow.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class SpeechVoice;

// The text read aloud for a recipe: the name, an empty line, "材料,", the
// ingredients, an empty line, "做法,", the method; every line, those inside
// the two texts included, ended by CR LF. With servings other than ×1 the
// factor is said after the name and the amounts are read scaled, as the
// page shows them.
QString RecipeSpeechText(const CookbookRow &row, double servings = 1);
// Its three parts, each ending a line: the name (with the factor), the
// ingredients between their headings, the method.
QString RecipeSpeechTitle(const CookbookRow &row, double servings = 1);
QString RecipeSpeechIngredients(const CookbookRow &row, double servings = 1);
QString RecipeSpeechMethod(const CookbookRow &row);

// Resumes the voice when it is paused, otherwise starts reading `row`.
void SpeakRecipe(SpeechVoice &voice, const CookbookRow &row, bool paused, double servings = 1);

// Reading the recipe on the page aloud: the play, stop and pause commands
// of the navigation bar and the state behind them.
//
//   Idle     (not active)        Play starts the recipe on the page
//   Reading  (active, running)   Pause pauses, Stop drops the rest
//   Paused   (active, paused)    Play resumes the same text, Stop drops it
//
// When the voice has read the text to its end the state is Idle again.
// Showing another recipe changes nothing of a reading under way.
class SpeechCookbook : public QObject
{
    Q_OBJECT

public:
    // Takes the voice; without one speech is never available.
    explicit SpeechCookbook(std::unique_ptr<SpeechVoice> voice, QObject *parent = nullptr);
    ~SpeechCookbook() override;

    // Decides SpeechAvailable, once at start: a Chinese voice is installed
    // and can be heard. Nothing is shown either way.
    bool InitSpeechVoice();

    bool SpeechAvailable = false;
    bool SpeechActive = false;
    bool SpeechPaused = false;

    // What the commands need of the window: whether a recipe has been
    // shown, and the recipe on the page (null when there is none).
    std::function<bool()> recipeShown;
    std::function<const CookbookRow *()> currentRecipe;
    // The servings the page shows the recipe with.
    std::function<double()> currentServings;

    // The three commands. Each does nothing where the state table has the
    // command disabled, however it is reached.
    void SpeechPlayExecute();
    void SpeechPauseExecute();
    void SpeechStopExecute();

    bool playEnabled() const;
    bool pauseEnabled() const;
    bool stopEnabled() const;

    // Connects the actions to the commands and keeps their enabled state.
    void bindActions(QAction *play, QAction *stop, QAction *pause);
    // Sets the actions' enabled state; the window calls it when what
    // recipeShown answers may have changed.
    void updateActions();

    // The voice, for other windows that want to say a short text.
    SpeechVoice *voice() const { return m_voice.get(); }

private:
    void voiceFinished();

    std::unique_ptr<SpeechVoice> m_voice;
    QAction *m_play = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_pause = nullptr;
};
