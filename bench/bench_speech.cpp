// Reading aloud must start as quickly for a long recipe as for a short
// one, and not much later than espeak-ng alone gives its first sound.
#include "EspeakVoice.h"
#include "MandarinSynth.h"
#include "PcmOutput.h"
#include "SpeechCookbook.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <espeak-ng/espeak_ng.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A recipe whose text read aloud is about `chars` characters long.
CookbookRow recipeOf(int chars)
{
    const QString step = QStringLiteral("五花肉切成三厘米见方的块，冷水下锅焯水，撇去浮沫后捞出沥干。"
                                        "锅中放少许油，下冰糖小火炒到枣红色，再下肉块翻炒上色。\r\n");
    CookbookRow row;
    row.name = QStringLiteral("红烧肉");
    const QString source = QStringLiteral("五花肉 500克\r\n冰糖 30克\r\n生抽 2勺\r\n老抽 1/2勺\r\n姜 3片\r\n葱 2根");
    row.source = StringCryp::ScrambleText(Gbk::encode(source));
    QString cooking;
    while (RecipeSpeechText(row).size() + cooking.size() + step.size() <= chars)
        cooking += step;
    row.cooking = StringCryp::ScrambleText(Gbk::encode(cooking));
    return row;
}

// From "朗读菜谱" to the first sound handed to the output; stopping the
// reading, and the synthesis thread dropping its work, are paid too.
void BM_SpeechFirstBuffer(benchmark::State &state)
{
    const CookbookRow row = recipeOf(int(state.range(0)));
    auto out = std::make_unique<MemoryPcmOutput>();
    MemoryPcmOutput *output = out.get();
    SpeechCookbook speech(std::make_unique<EspeakVoice>(std::move(out)));
    speech.recipeShown = [] { return true; };
    speech.currentRecipe = [&row] { return &row; };
    if (!speech.InitSpeechVoice()) {
        state.SkipWithError("espeak-ng's Mandarin voice is not installed");
        return;
    }
    for (auto _ : state) {
        speech.SpeechPlayExecute();
        while (output->writes() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        speech.SpeechStopExecute();
        // The window's event loop then runs what the click left queued:
        // telling the synthesis thread of the reading, stopped by now.
        QCoreApplication::processEvents();
    }
    state.counters["chars"] = double(RecipeSpeechText(row).size());
}

int firstBufferOnly(short *, int count, espeak_EVENT *)
{
    return count > 0 ? 1 : 0;
}

// The floor: espeak-ng's own first buffer for the same text, already in
// the engine's encoding, stopped as soon as it arrives.
void BM_EspeakFirstBuffer(benchmark::State &state)
{
    const QByteArray utf8 = RecipeSpeechText(recipeOf(int(state.range(0)))).toUtf8();
    if (!MandarinSynth::ready()) {
        state.SkipWithError("espeak-ng's Mandarin voice is not installed");
        return;
    }
    espeak_SetSynthCallback(firstBufferOnly);
    for (auto _ : state) {
        espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                             nullptr, nullptr);
    }
}

} // namespace

// The first sound takes well under a millisecond, so on a busy machine
// each figure is the median of many repetitions.
BENCHMARK(BM_EspeakFirstBuffer)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_SpeechFirstBuffer)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The repetitions of all benchmarks run in a shuffled order, so that a
    // change in the machine's load while they run falls on the floor and
    // on the reading alike. Given on the command line, the flag wins.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
