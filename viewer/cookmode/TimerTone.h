#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class PcmOutput;

// The sound of a timer that has ended: three short rising beeps, made by
// the program as 16-bit mono samples, so no sound file has to ship.
QByteArray TimerTonePcm(int sampleRate);

// Plays the tone on an audio output made when first needed, feeding it as
// fast as the output takes it.
class TimerTone : public QObject
{
    Q_OBJECT

public:
    using OutputMaker = std::function<std::unique_ptr<PcmOutput>()>;
    // Without a maker the default audio output of Qt Multimedia is used.
    explicit TimerTone(OutputMaker maker = {}, QObject *parent = nullptr);
    ~TimerTone() override;

    static constexpr int SampleRate = 22050;

    // Starts the tone again from its beginning. False when there is no
    // audio output to play on.
    bool play();
    // The whole tone has been handed to the output.
    bool handedOver() const { return m_pending.isEmpty(); }
    PcmOutput *output() const { return m_output.get(); }

private:
    void feed();

    OutputMaker m_maker;
    std::unique_ptr<PcmOutput> m_output;
    QByteArray m_pending;
    QTimer m_feeder;
};
