#include "MandarinSynth.h"

#include <espeak-ng/espeak_ng.h>

#include <QByteArray>
#include <QList>
#include <QScopeGuard>
#include <QString>

#include <atomic>
#include <mutex>

namespace MandarinSynth {
namespace {

std::timed_mutex engineMutex;
// Written once, under engineMutex, before `initialised` is set; read
// without the lock afterwards, so asking never waits for a synthesis.
std::atomic<bool> initialised = false;
int rate = 0;
// The sink of the synthesis under way; only touched with engineMutex held.
const SampleSink *currentSink = nullptr;

// The voice that reads Latin letters as pinyin first: its dictionary
// turns characters into pinyin syllables, which the plain "cmn" voice of
// some espeak-ng releases then spells out as English words.
const char *const VoiceNames[] = {"cmn-latn-pinyin", "cmn"};

int onSamples(short *wav, int count, espeak_EVENT *)
{
    if (!currentSink || !wav || count <= 0)
        return 0;
    return (*currentSink)(reinterpret_cast<const qint16 *>(wav), count) ? 0 : 1;
}

// Expects engineMutex held.
bool initialise()
{
    if (initialised.load(std::memory_order_relaxed))
        return rate > 0;
    const auto done = qScopeGuard([] { initialised.store(true, std::memory_order_release); });
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK)
        return false;
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, BufferMs, nullptr) != ENS_OK)
        return false;
    // A user who has a better espeak-ng voice for Mandarin (an MBROLA one,
    // say) names it here; the built-in ones remain the fallback.
    QList<QByteArray> names;
    const QByteArray chosen = qgetenv("KITCHENSHELF_VOICE").trimmed();
    if (!chosen.isEmpty())
        names << chosen;
    for (const char *name : VoiceNames)
        names << QByteArray(name);
    for (const QByteArray &name : std::as_const(names)) {
        if (espeak_ng_SetVoiceByName(name.constData()) == ENS_OK) {
            rate = espeak_ng_GetSampleRate();
            return rate > 0;
        }
    }
    return false;
}

} // namespace

bool ready()
{
    if (initialised.load(std::memory_order_acquire))
        return rate > 0;
    const std::lock_guard lock(engineMutex);
    return initialise();
}

int sampleRate()
{
    return ready() ? rate : 0;
}

namespace {

// Expects engineMutex held.
bool synthesizeLocked(QStringView text, const SampleSink &take)
{
    if (!initialise())
        return false;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return true;
    // Set on every call: another user of the engine in this process may
    // have put its own callback in place.
    espeak_SetSynthCallback(onSamples);
    currentSink = &take;
    const espeak_ng_STATUS status = espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0,
                                                         POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    currentSink = nullptr;
    // Dropping the rest from the sink ends the synthesis early; that is no
    // error of the engine.
    return status == ENS_OK || status == ENS_SPEECH_STOPPED;
}

} // namespace

bool synthesize(QStringView text, const SampleSink &take)
{
    const std::lock_guard lock(engineMutex);
    return synthesizeLocked(text, take);
}

std::optional<bool> synthesizeUnlessBusy(QStringView text, const SampleSink &take, std::chrono::microseconds wait)
{
    const std::unique_lock lock(engineMutex, wait);
    if (!lock.owns_lock())
        return std::nullopt;
    return synthesizeLocked(text, take);
}

} // namespace MandarinSynth
