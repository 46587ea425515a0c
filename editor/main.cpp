/*
 * Starts the recipe package editor, with a web-page conversion mode that returns before any Qt
 * application exists. Otherwise it reads the command line, then builds the main window, the
 * document and both settings windows and wires them to each other. Next it starts a new package
 * and opens any file named on the command line, then runs the event loop or exits early.
 */
#include "CommandLine.h"
#include "FromWebCommand.h"
#include "PackConfigWin.h"
#include "ProgramDir.h"
#include "QtTexts.h"
#include "SysSettingsForm.h"
#include "packdata.h"
#include "packeditor.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    PrepareChineseLocale(argv);
    if (FromWebCommand::wanted(argc, argv))
        return FromWebCommand::exec(argc, argv);

    const CommandLine::Program program{
        QStringLiteral("recipebinder"), QStringLiteral("Vuvu美食菜谱包编辑器"), QStringLiteral(KS_VERSION),
        QStringLiteral("编辑菜谱包：录入菜谱，从文本和网页中摘取内容。给出菜谱包文件时打开它。\n"
                       "不开窗口从保存的网页做菜谱包：recipebinder --from-web 网页.html… -o 菜谱包.cpk [--append]")};
    CommandLine::Request request;
    // A non-negative code means the command line was handled or refused and the program ends with
    // it; a negative one lets start-up continue.
    if (const int exitCode = CommandLine::readOrRefuse(argc, argv, program, &request); exitCode >= 0)
        return exitCode;

    QApplication app(argc, argv);
    CommandLine::present(program);
    InstallChineseQtTexts();
    const QString programDir = ProgramDir::current();

    // The window comes first; it binds to the document once that exists.
    TBinderDesk desk(programDir);
    TPackageDataModule document(programDir);
    desk.setDocument(&document);
    TpackConfigForm packageSettings(&document, programDir, &desk);
    TSysSettingWin systemSettings(&desk);
    desk.setSettingsWindows(&packageSettings, &systemSettings);

    // Creates the new start-up package with one pending recipe; a file named on the command line
    // then replaces it.
    document.DataModuleCreate();
    desk.show();
    if (!request.file.isEmpty())
        desk.openPackageFile(request.file);
    // Skips app.exec(), so no event loop ever runs in this mode.
    if (request.quitAfterStart) {
        // For the tests of an installed copy: what was opened, then quit.
        std::printf("package: %s\n", qPrintable(document.PackageTitle));
        return 0;
    }
    return app.exec();
}
