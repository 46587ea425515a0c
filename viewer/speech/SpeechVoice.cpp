/*
 * Builds the program's voice: an EspeakVoice on the default audio device.
 */
#include "SpeechVoice.h"

#include "EspeakVoice.h"
#include "PcmOutput.h"

std::unique_ptr<SpeechVoice> CreateSpeechVoice(QObject *parent)
{
    return std::make_unique<EspeakVoice>(std::make_unique<AudioDeviceOutput>(), parent);
}
