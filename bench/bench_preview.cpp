// Print preview of a long recipe: what it adds to the program's peak
// memory, and whether a second and third preview open as quickly as the
// first. Each preview is the one the window opens (PreviewPage), closed
// as soon as it shows its pages.
#include "ShowFrame.h"
#include "gbktext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <unistd.h>

namespace {

// kB of the process's resident set now (VmRSS) or at its peak (VmHWM).
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Starts counting the peak afresh from the present resident set.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A recipe long enough for about ten printed pages.
QByteArray longRecipePage()
{
    QString html = QStringLiteral("<html><head><meta charset=\"gb2312\"></head><body><h1>佛跳墙</h1>");
    for (int step = 1; step <= 120; ++step)
        html += QStringLiteral("<p>%1. 将鲍鱼、海参、鱼翅、干贝、花菇分别泡发洗净，鸡肉和猪蹄焯水后沥干，"
                               "一层一层码入坛中，加入高汤与绍酒，小火慢煨，期间不要开盖，让香气留在坛里。</p>")
                    .arg(step);
    html += QStringLiteral("</body></html>");
    return Gbk::encode(html);
}

// Opens the preview and closes it once its pages are there; the seconds
// it took.
double previewOnce(TWebFrame *view)
{
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *preview = dialog ? dialog->findChild<QPrintPreviewWidget *>() : nullptr;
        if (preview && preview->pageCount() > 0)
            dialog->close();
    });
    closer.start();
    QElapsedTimer clock;
    clock.start();
    PreviewPage(view);
    return clock.nsecsElapsed() / 1e9;
}

void BM_PrintPreview(benchmark::State &state)
{
    TWebFrame view;
    view.resize(800, 600);
    view.show();
    if (!LoadPageText(&view, longRecipePage())) {
        state.SkipWithError("the page did not load");
        return;
    }
    for (auto _ : state) {
        long addedKb = 0;
        double first = 0, slowestLater = 0;
        for (int round = 0; round < 3; ++round) {
            const long before = statusKb("VmRSS:");
            resetPeak();
            const double seconds = previewOnce(&view);
            addedKb = std::max(addedKb, statusKb("VmHWM:") - before);
            if (round == 0)
                first = seconds;
            else
                slowestLater = std::max(slowestLater, seconds);
        }
        state.counters["added_peak_MB"] = double(addedKb) / 1024.0;
        state.counters["later_over_first"] = slowestLater / first;
        state.counters["first_s"] = first;
    }
}
BENCHMARK(BM_PrintPreview)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Chromium will not start its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
