// Opening the cooking window on the longest recipe the program ships,
// against showing the same recipe's page: the cook should never wait
// longer for the one than for the other. Both are timed from the row to
// what the reader sees: the window built, shown and drawn once; the page
// built and loaded by the page view.
#include "CookRecipe.h"
#include "CookSession.h"
#include "CookWindow.h"
#include "CookbookRow.h"
#include "DesktopNotice.h"
#include "MonotonicClock.h"
#include "ShowFrame.h"
#include "StringCryp.h"
#include "TimerTone.h"
#include "gbktext.h"
#include "recipesource.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

QByteArray scrambled(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return StringCryp::ScrambleText(Gbk::encode(t));
}

// The library row of the shipped recipe with the longest method and
// ingredients, its tip after the steps as the library keeps it.
const CookbookRow &longestRecipe()
{
    static const CookbookRow row = [] {
        CookbookRow longest;
        qsizetype most = -1;
        const QDir dir(QStringLiteral(KS_SOURCE_DIR "/sampledata/recipes"));
        for (const QString &file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QString error;
            for (const RecipeSourceEntry &r : RecipeSource::parseFile(dir.filePath(file), &error).recipes) {
                QString cooking = r.fields.value(QStringLiteral("cooking"));
                const QString tip = r.fields.value(QStringLiteral("tip")).trimmed();
                if (!tip.isEmpty())
                    cooking += QStringLiteral("\n提示：") + tip;
                const QString source = r.fields.value(QStringLiteral("source"));
                if (cooking.size() + source.size() <= most)
                    continue;
                most = cooking.size() + source.size();
                longest.name = r.name;
                longest.source = scrambled(source);
                longest.cooking = scrambled(cooking);
                longest.style = r.fields.value(QStringLiteral("style"));
                longest.ctype = r.fields.value(QStringLiteral("ctype"));
                longest.time = r.fields.value(QStringLiteral("time"));
                longest.taste = r.fields.value(QStringLiteral("taste"));
                longest.stype = r.fields.value(QStringLiteral("stype"));
                longest.season = r.fields.value(QStringLiteral("season"));
            }
        }
        return longest;
    }();
    return row;
}

QString styleSheet()
{
    return QStringLiteral(KS_SOURCE_DIR "/sampledata/style/softgreen.css");
}

void BM_ShowRecipePage(benchmark::State &state)
{
    TWebFrame view;
    view.resize(1280, 800);
    view.show();
    const CookbookRow &row = longestRecipe();
    // The first load starts the browser's processes; the page is timed warm.
    ShowRecipePage(&view, row, true, styleSheet(), QString());
    for (auto _ : state)
        ShowRecipePage(&view, row, true, styleSheet(), QString());
    state.SetLabel(row.name.toStdString());
}
BENCHMARK(BM_ShowRecipePage)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_OpenCookWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    SteadyClock clock;
    CookSession session(dir.filePath(QStringLiteral("cookbook.ini")), clock, nullptr, nullptr, nullptr);
    const CookbookRow &row = longestRecipe();
    for (auto _ : state) {
        auto *w = new CookWindow(&session, CookRecipe::fromRow(row), 1, PageColoursOf(styleSheet()));
        w->resize(1280, 800);
        w->show();
        w->repaint();
        state.PauseTiming();
        delete w;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(row.name.toStdString());
}
BENCHMARK(BM_OpenCookWindow)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    // Chromium will not start its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
