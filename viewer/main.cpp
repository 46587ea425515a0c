/*
 * Starts the cookbook viewer. It first writes the web engine's switches and software drawing into
 * the environment, before any Qt object exists. ViewerLaunch may then end the run early, from the
 * command line or by handing over to a viewer already running on the same library. Otherwise the
 * store is opened and the main window is built, with companion windows tied to the form through
 * callbacks. A server library that cannot be opened may be swapped for the local one, and
 * ViewerLaunch hears of every library change so that later starts hand over to the right process.
 */
#include "AboutVuvu.h"
#include "Agent.h"
#include "ConfigForm.h"
#include "DataAccess.h"
#include "LibrarySetting.h"
#include "MainWin.h"
#include "PackageManegeForm.h"
#include "PhoneViewWin.h"
#include "PlainMessages.h"
#include "ProgramDir.h"
#include "QtTexts.h"
#include "SharedLibraryWin.h"
#include "ShowCookBook.h"
#include "ShowTip.h"
#include "SpeechCookbook.h"
#include "SpeechVoice.h"
#include "ViewerLaunch.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <optional>

#include <unistd.h>

int main(int argc, char **argv)
{
    PrepareChineseLocale(argv);
    // A variable that is set but empty is passed on as an empty value, not as nullopt, so
    // browserSwitches can tell it apart from an unset one.
    const std::optional<QByteArray> givenSwitches = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")
        ? std::optional<QByteArray>(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        : std::nullopt;
    // Written before QApplication exists, because the web engine reads this variable when it
    // starts; the second argument is true only when the effective user id is 0.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", ViewerLaunch::browserSwitches(givenSwitches, geteuid() == 0));
    // Recipe pages are text and pictures: drawn in software, the program
    // loads no OpenGL stack, which costs tens of MB in every run. A choice
    // the user made in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    ViewerLaunch launch;
    // Runs before QApplication is made. A value means this run is over with that exit code;
    // nullopt means the viewer goes on starting.
    if (const std::optional<int> exitCode = launch.readCommandLine(argc, argv))
        return *exitCode;
    // Qt requires this attribute to be set before the QApplication object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    CommandLine::present(ViewerLaunch::program());
    InstallChineseQtTexts();

    const QString appDir = ProgramDir::current();
    // The setting's server, or the one of the command line for this run.
    const QString server = LibrarySetting::server(ProgramDir::cookbookIni(appDir), launch.library());
    // Keyed on the program folder and the server identity. A value is the exit code the running
    // viewer answered with. Nullopt means no viewer answered for this library, and from here on
    // this process answers later starts itself.
    if (const std::optional<int> exitCode = launch.handedOver(appDir, server))
        return *exitCode;
    TAboutBox aboutBox(appDir);
    // The splash stays up while the store opens; each path below hides it before a dialog or the
    // main window appears.
    aboutBox.ShowAsSplash();

    TMainForm form(appDir);
    form.AgentAvailable = CheckAgentCharacter(appDir);
    aboutBox.mainReady = [&form] { return form.MainReady; };
    form.AboutBox = &aboutBox;
    TMainDataModule store(appDir);
    store.setServer(server);
    // The splash is hidden before any message from the store, so the message box is not covered by
    // it.
    store.showMessage = [&form, &aboutBox](const QString &text) {
        aboutBox.hide();
        ShowPlainMessage(&form, QMessageBox::Information, text);
    };
    form.setStore(&store);
    QString error;
    // Kept as a lambda because it is needed twice: once for the first opening and again in
    // reopenLibrary after the user switches library.
    const auto fillWindow = [&form] {
        form.LoadIndexTree();
        form.LoadThemeList();
        form.GeneThemeMenu();
        form.LoadStyleMenu();
    };
    bool opened = store.DataModuleCreate(fillWindow, &error);
    // Only a server library is offered the local fallback; a local library that fails goes
    // straight to the critical message below.
    if (!opened && store.isServerLibrary()) {
        aboutBox.hide();
        // A shared library out of reach need not keep the cook from the
        // recipes on this machine.
        if (AskPlainYesNo(&form, ServerUnreachableQuestion(store.libraryName(), error))) {
            // An empty server means the local library. libraryChanged moves this process's
            // answering socket from the server library to the local one.
            store.setServer({});
            opened = store.DataModuleCreate(fillWindow, &error);
            launch.libraryChanged(appDir, {});
        } else {
            // Declining counts as opened, so no failure message is shown and the phone view may
            // still start on its own.
            opened = true;
        }
    }
    if (!opened) {
        aboutBox.hide();
        ShowPlainMessage(&form, QMessageBox::Critical, StoreOpenFailedText(store.databasePath(), error));
    }
    TPhoneViewWin phoneView(store, appDir, &form);
    // Both callbacks are evaluated when the phone view asks, so it always sees the current day's
    // table and the current style sheet.
    phoneView.pages().todayTable = [&form] { return form.todayDishes(); };
    phoneView.pages().styleSheetPath = [&form, &appDir] { return ResolveStylePath(appDir, form.CurrentCssFile); };
    form.PhoneViewWin = &phoneView;
    if (opened)
        phoneView.startIfAutoOpen();
    TSharedLibraryWin sharedLibrary(appDir, ProgramDir::cookbookIni(appDir), &form);
    sharedLibrary.currentServer = [&store] { return store.server(); };
    // On success the window is refilled and checked against the store, and both the
    // single-instance socket and the phone view follow the new library. On failure the previous
    // server is reopened without a reason pointer, so *reason still holds why the chosen library
    // failed.
    sharedLibrary.reopenLibrary = [&store, &form, &fillWindow, &launch, &appDir, &phoneView](const QString &chosen,
                                                                                 QString *reason) {
        const QString before = store.server();
        store.setServer(chosen);
        if (store.OpenMDBExecute(reason)) {
            fillWindow();
            form.CheckAgainstStore();
            launch.libraryChanged(appDir, store.server());
            phoneView.libraryChanged();
            return true;
        }
        // The library the window shows stays open.
        store.setServer(before);
        store.OpenMDBExecute();
        return false;
    };
    form.SharedLibraryWin = &sharedLibrary;
    // Windows are made when first opened, and go before the store.
    std::unique_ptr<TPackageManegeWin> packageManager;
    // The package manager is made once and then reused for every call, including drops passed on
    // through attach.
    const auto packageManagerWin = [&] {
        if (!packageManager)
            packageManager = std::make_unique<TPackageManegeWin>(&form, &store);
        return packageManager.get();
    };
    form.makePackageManegeWin = packageManagerWin;
    std::unique_ptr<TConfigWin> configWin;
    // Each call makes a new settings window, and the previous one is destroyed when the pointer is
    // replaced.
    form.makeConfigWin = [&] {
        configWin = std::make_unique<TConfigWin>(&form, &store);
        return configWin.get();
    };
    std::unique_ptr<TTipForm> tipForm;
    // TMainForm keeps the pointer it gets back in TipForm and calls this only while TipForm is
    // null.
    form.makeTipForm = [&] {
        tipForm = std::make_unique<TTipForm>(appDir, form.TipAtStart, &form);
        tipForm->showAtStartChanged = [&form](bool on) { form.TipAtStart = on; };
        return tipForm.get();
    };
    TAgentWin agent(appDir, &form);
    agent.agentAtStart = [&form] { return form.AgentAtStart; };
    agent.setAgentAtStart = [&form](bool on) { form.AgentAtStart = on; };
    form.StartAssistant = [&agent] { agent.StartAssistant(); };
    // The assistant speaks with the reading voice, never over a recipe
    // being read.
    agent.sayAloud = [&form](const QString &text) {
        SpeechCookbook *speech = form.Speech;
        // The assistant stays silent when there is no speech object, when speech is unavailable,
        // or while a recipe is being read.
        if (speech && speech->SpeechAvailable && !speech->SpeechActive)
            speech->voice()->speak(text);
    };

    // Attached last, when the form and the manager factory are both ready. The explicit
    // std::function passes the lazy factory, not a window.
    launch.attach(&form, std::function<TPackageManegeWin *()>(packageManagerWin));

    aboutBox.hide();
    form.show();
    return app.exec();
}
