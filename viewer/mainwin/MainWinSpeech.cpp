// The three speech commands of the navigation bar.
#include "MainWin.h"

#include "DataAccess.h"
#include "SpeechCookbook.h"
#include "SpeechVoice.h"

#include <QAction>

void TMainForm::buildSpeech()
{
    Speech = new SpeechCookbook(CreateSpeechVoice(), this);
    // A recipe counts as shown once the history has an entry, the same test OutputCommandsUpdate
    // uses for the output commands.
    Speech->recipeShown = [this] { return !History.isEmpty(); };
    Speech->currentRecipe = [this]() -> const CookbookRow * {
        // Null when no store is set or it points at no row, so speech then has no recipe to read.
        if (!m_store || m_store->currentLocator() == NoLocator)
            return nullptr;
        return &m_store->currentRecipe();
    };
    // Servings is read on each call, so a change of factor after this point still reaches speech.
    Speech->currentServings = [this] { return Servings; };
    Speech->bindActions(SpeechPlay, SpeechStop, SpeechPause);
}
