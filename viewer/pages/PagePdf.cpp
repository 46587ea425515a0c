#include "PagePdf.h"

#include "ShowFrame.h"

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryFile>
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
    return PageToPdf(view,
                     QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                 QPageLayout::Millimeter),
                     pdf, error);
}

bool PageToPdf(TWebFrame *view, const QPageLayout &layout, QByteArray *pdf, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!view || !pdf)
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

    view->browser()->page()->printToPdf(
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

bool PrintPdfPages(const QByteArray &pdf, QPrinter *printer, int mostDpi, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The document reads from a file at once; from memory it would load
    // in the background.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return fail(QStringLiteral("无法写入临时文件：%1").arg(file.errorString()));
    file.close();
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1)
        return fail(QStringLiteral("浏览组件生成的PDF内容无法读取。"));

    QPainter painter;
    if (!painter.begin(printer))
        return fail(QStringLiteral("打印机无法开始打印。"));
    const int dpi = qMax(1, qMin(printer->resolution(), mostDpi));
    // Painting starts at the printable area; the PDF page is the whole
    // sheet, margins included.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer->pageRect(QPrinter::DevicePixel);
    const QRectF sheet(paper.topLeft() - printable.topLeft(), paper.size());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer->newPage())
            return fail(QStringLiteral("打印机无法换页。"));
        const QSize pixels = (document.pagePointSize(page) * dpi / 72.0).toSize();
        const QImage picture = document.render(page, pixels);
        if (picture.isNull())
            return fail(QStringLiteral("第 %1 页无法绘制。").arg(page + 1));
        painter.drawImage(sheet, picture);
    }
    if (!painter.end())
        return fail(QStringLiteral("打印失败。"));
    return true;
}
