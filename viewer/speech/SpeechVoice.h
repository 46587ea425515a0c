#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A voice that reads Chinese text aloud in the background. The windows
// know only this interface: the recipe reader drives it through its three
// buttons, and any other window may use it to say a short text.
//
// Every call returns at once; the sound follows on its own. All calls and
// the finished() signal belong to the thread the voice lives in.
class SpeechVoice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A Chinese voice is installed and there is an audio output to play it
    // on. Decided when the voice is made; it does not change afterwards.
    virtual bool available() const = 0;

    // Starts reading `text`, dropping whatever was being read or paused.
    virtual void speak(const QString &text) = 0;
    // The same for the text the parts make, one after the other. A voice
    // that synthesises on a thread of its own makes each part when the
    // reading comes to it (the first one, at most, in the caller's
    // thread), so a long text costs the caller nothing and the first sound
    // waits only for the first part; this one makes them all at once. The
    // parts must own what they read and may run on any thread.
    using TextPart = std::function<QString()>;
    virtual void speakBuilt(const std::vector<TextPart> &parts)
    {
        QString text;
        for (const TextPart &part : parts)
            text += part();
        speak(text);
    }
    // Halts the sound where it is; resume() goes on from exactly there.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops everything not yet heard, paused or not.
    virtual void stop() = 0;

signals:
    // The text of the latest speak() has been heard to its end. Never sent
    // for a reading that was stopped or replaced.
    void finished();
};

// The voice the program uses: espeak-ng's Mandarin voice played through
// Qt Multimedia's default audio output. Without that voice or without an
// audio device the voice is there but not available().
std::unique_ptr<SpeechVoice> CreateSpeechVoice(QObject *parent = nullptr);
