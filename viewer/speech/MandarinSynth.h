#pragma once

#include <QStringView>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

// espeak-ng's Mandarin voice, synthesising into 16-bit mono PCM in the
// calling thread. espeak-ng is one engine per process, so the calls are
// serialised here and any thread may make them.
namespace MandarinSynth {

// Length of the sound espeak-ng hands over in one buffer.
constexpr int BufferMs = 60;

// Loads espeak-ng and selects its Mandarin voice, once; false when the
// engine's data or the voice is missing (asked again it stays false).
bool ready();

// Samples per second of what synthesize() delivers; 0 when not ready().
int sampleRate();

// Synthesises `text`, handing each buffer to `take` as soon as espeak-ng
// has made it; `take` returns false to drop the rest. Characters the voice
// cannot say are skipped by espeak-ng. False when the voice is not ready
// or espeak-ng reported an error.
using SampleSink = std::function<bool(const qint16 *samples, int count)>;
bool synthesize(QStringView text, const SampleSink &take);

// The same, unless another thread keeps the engine for longer than
// `wait`: then nothing is synthesised and the answer is empty.
std::optional<bool> synthesizeUnlessBusy(QStringView text, const SampleSink &take, std::chrono::microseconds wait);

} // namespace MandarinSynth
