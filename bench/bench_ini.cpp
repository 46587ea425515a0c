// Reading a settings file costs in proportion to its length: a file of
// 50,000 sections against one of 5,000, each section with three keys and
// every section looked up once, as the windows read their settings.
#include "IniFileIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *g_dir = nullptr;

QString iniOf(int sections)
{
    const QString path = g_dir->filePath(QStringLiteral("cookbook%1.ini").arg(sections));
    if (QFile::exists(path))
        return path;
    QByteArray text;
    for (int i = 0; i < sections; ++i)
        text += "[Section" + QByteArray::number(i) + "]\r\nLeft=1\r\nTop=2\r\nWidth=300\r\n\r\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void BM_ReadIni(benchmark::State &state)
{
    const int sections = int(state.range(0));
    const QString path = iniOf(sections);
    for (auto _ : state) {
        IniFile ini(path);
        int sum = 0;
        for (int i = 0; i < sections; ++i)
            sum += ini.readInteger(QStringLiteral("section%1").arg(i), QStringLiteral("width"), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadIni)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
