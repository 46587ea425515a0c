// The floor of the start script's memory figures: the plainest Qt WebEngine
// program that shows the viewer's start page. A main window whose only
// widget is a page view, nothing else, started the way the viewer starts
// its browser (the script hands it the viewer's browser switches in
// QTWEBENGINE_CHROMIUM_FLAGS), in the viewer's language and drawing in
// software as the viewer does. What the viewer's processes hold beyond this program's
// is what the viewer itself adds.
//
//   webviewfloor [PAGE]     (default: the start page beside the built viewer)

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char **argv)
{
    // The viewer's settings before its application object: no OpenGL stack,
    // pages drawn in software, unless the environment says otherwise.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The browser takes its language from here, as in the viewer.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    const QStringList args = QCoreApplication::arguments();
    const QString page = args.size() > 1
        ? args.at(1)
        : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/front/front.htm"));
    if (!QFileInfo(page).isFile()) {
        std::fprintf(stderr, "webviewfloor: no page at %s\n", qPrintable(QDir::toNativeSeparators(page)));
        return 1;
    }

    QMainWindow window;
    auto *view = new QWebEngineView;
    window.setCentralWidget(view);
    // The size of the viewer's window at its first start; its own page view
    // is smaller, so this view draws at least as much as the viewer's.
    window.resize(800, 600);
    view->load(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    window.show();
    return app.exec();
}
