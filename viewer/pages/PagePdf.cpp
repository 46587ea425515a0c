#include "PagePdf.h"

#include "ShowFrame.h"

#include <QEventLoop>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

// Laying out a recipe takes well under a second; this only keeps a view
// that never answers from hanging the window.
constexpr int PdfTimeoutMs = 120000;

} // namespace

bool PageToPdf(TWebFrame *view, QByteArray *pdf, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!view || !view->WebBrowser || !pdf)
        return fail(QStringLiteral("没有可输出的页面。"));

    // The answer may come after this function gave up waiting; it then
    // lands in state that outlives the call.
    struct State
    {
        QEventLoop loop;
        QByteArray bytes;
        bool answered = false;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    QPointer<TWebFrame> guard(view);
    QObject::connect(view, &QObject::destroyed, &state->loop, &QEventLoop::quit);

    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    view->WebBrowser->page()->printToPdf(
        [weak](const QByteArray &bytes) {
            if (auto s = weak.lock()) {
                s->bytes = bytes;
                s->answered = true;
                s->loop.quit();
            }
        },
        layout);
    if (!state->answered) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        timer.start(PdfTimeoutMs);
        state->loop.exec();
    }
    if (!guard)
        return fail(QStringLiteral("页面已关闭。"));
    if (!state->answered || state->bytes.isEmpty())
        return fail(QStringLiteral("浏览组件没有生成PDF内容。"));
    *pdf = state->bytes;
    return true;
}
