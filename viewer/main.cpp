#include "AboutVuvu.h"
#include "Agent.h"
#include "ConfigForm.h"
#include "DataAccess.h"
#include "LibrarySetting.h"
#include "MainWin.h"
#include "PackageManegeForm.h"
#include "PlainMessages.h"
#include "ProgramDir.h"
#include "QtTexts.h"
#include "SharedLibraryWin.h"
#include "ShowTip.h"
#include "SpeechCookbook.h"
#include "SpeechVoice.h"
#include "ViewerLaunch.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>

int main(int argc, char **argv)
{
    PrepareChineseLocale(argv);
    // Chromium will not start its sandbox as root; only then run without it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    ViewerLaunch launch;
    if (const std::optional<int> exitCode = launch.readCommandLine(argc, argv))
        return *exitCode;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    CommandLine::present(ViewerLaunch::program());
    InstallChineseQtTexts();

    const QString appDir = ProgramDir::current();
    if (launch.handedOver(appDir))
        return 0;
    TAboutBox aboutBox(appDir);
    aboutBox.ShowAsSplash();

    TMainForm form(appDir);
    form.AgentAvailable = CheckAgentCharacter(appDir);
    aboutBox.mainReady = [&form] { return form.MainReady; };
    form.AboutBox = &aboutBox;
    TMainDataModule store(appDir);
    store.setServer(LibrarySetting::server(ProgramDir::cookbookIni(appDir), launch.library()));
    store.showMessage = [&form, &aboutBox](const QString &text) {
        aboutBox.hide();
        ShowPlainMessage(&form, QMessageBox::Information, text);
    };
    form.setStore(&store);
    QString error;
    const auto fillWindow = [&form] {
        form.LoadIndexTree();
        form.LoadThemeList();
        form.GeneThemeMenu();
        form.LoadStyleMenu();
    };
    bool opened = store.DataModuleCreate(fillWindow, &error);
    if (!opened && store.isServerLibrary()) {
        aboutBox.hide();
        // A shared library out of reach need not keep the cook from the
        // recipes on this machine.
        if (AskPlainYesNo(&form, ServerUnreachableQuestion(store.libraryName(), error))) {
            store.setServer({});
            opened = store.DataModuleCreate(fillWindow, &error);
        } else {
            opened = true;
        }
    }
    if (!opened) {
        aboutBox.hide();
        ShowPlainMessage(&form, QMessageBox::Critical, StoreOpenFailedText(store.databasePath(), error));
    }
    TSharedLibraryWin sharedLibrary(appDir, ProgramDir::cookbookIni(appDir), &form);
    sharedLibrary.currentServer = [&store] { return store.server(); };
    sharedLibrary.reopenLibrary = [&store, &form, &fillWindow](const QString &server, QString *reason) {
        const QString before = store.server();
        store.setServer(server);
        if (store.OpenMDBExecute(reason)) {
            fillWindow();
            form.CheckAgainstStore();
            return true;
        }
        // The library the window shows stays open.
        store.setServer(before);
        store.OpenMDBExecute();
        return false;
    };
    form.SharedLibraryWin = &sharedLibrary;
    TPackageManegeWin packageManager(&form, &store);
    form.PackageManegeWin = &packageManager;
    TConfigWin configWin(&form, &store);
    form.ConfigWin = &configWin;
    TTipForm tipForm(appDir, form.TipAtStart, &form);
    tipForm.showAtStartChanged = [&form](bool on) { form.TipAtStart = on; };
    form.TipForm = &tipForm;
    TAgentWin agent(appDir, &form);
    agent.agentAtStart = [&form] { return form.AgentAtStart; };
    agent.setAgentAtStart = [&form](bool on) { form.AgentAtStart = on; };
    form.StartAssistant = [&agent] { agent.StartAssistant(); };
    // The assistant speaks with the reading voice, never over a recipe
    // being read.
    agent.sayAloud = [&form](const QString &text) {
        SpeechCookbook *speech = form.Speech;
        if (speech && speech->SpeechAvailable && !speech->SpeechActive)
            speech->voice()->speak(text);
    };

    launch.attach(&form, &packageManager);

    aboutBox.hide();
    form.show();
    return app.exec();
}
