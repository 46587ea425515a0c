#pragma once

#include "CommandLine.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SingleInstance;
class TMainForm;
class TPackageManegeWin;

// How the viewer comes to the user's library: its command line, the
// hand-over to a viewer already running on the same library, and package
// files given on the command line, handed over later or dropped on its
// windows, which all end in the package manager.
class ViewerLaunch : public QObject
{
    Q_OBJECT

public:
    ViewerLaunch();
    ~ViewerLaunch() override;

    // The viewer as its command line names it.
    static CommandLine::Program program();

    // The switches Qt WebEngine starts with: `given` those the user set in
    // QTWEBENGINE_CHROMIUM_FLAGS (none when unset), `asRoot` whether the
    // program runs as root. What the user set wins over each default.
    static QByteArray browserSwitches(const std::optional<QByteArray> &given, bool asRoot);

    // Reads the command line, before the application object exists. A
    // value: end the program with it at once (help or version shown, or
    // the command line refused and said why).
    std::optional<int> readCommandLine(int &argc, char **argv);
    // The server library of --library; empty when none was given.
    QString library() const { return m_request.library; }

    // A value when a viewer already runs on this start's library and took
    // the request (the file to open, or to be brought to the front): this
    // start ends with it, 0 when that viewer opens the file, 1 when it
    // refused it (its sentence is written to standard error). Otherwise
    // this viewer answers later starts on that library. The library is the
    // file of `libraryDir`, or the library on `server` when one is set (the
    // setting, or --library for this run).
    std::optional<int> handedOver(const QString &libraryDir, const QString &server = {});
    // The viewer went over to another library: later starts on that one
    // are answered from now on, those on the old one no longer.
    void libraryChanged(const QString &libraryDir, const QString &server);

    // Once the windows exist: opens the package of the command line when
    // the event loop runs, and takes handed-over and dropped packages.
    void attach(TMainForm *form, TPackageManegeWin *manager);
    // The same with a package manager made when first needed by `manager`.
    void attach(TMainForm *form, std::function<TPackageManegeWin *()> manager);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeRequest(const QString &file);
    void bringToFront();
    void openLater(const QString &file);
    void reportAndQuit();
    TPackageManegeWin *manager();
    std::unique_ptr<SingleInstance> makeInstance(const QString &libraryDir, const QString &server);

    CommandLine::Request m_request;
    std::unique_ptr<SingleInstance> m_instance;
    TMainForm *m_form = nullptr;
    std::function<TPackageManegeWin *()> m_makeManager;
    TPackageManegeWin *m_manager = nullptr; // once made
    // Requests handed over before the windows existed.
    QStringList m_pending;
};
