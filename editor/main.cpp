#include "PackConfigWin.h"
#include "ProgramDir.h"
#include "QtTexts.h"
#include "SysSettingsForm.h"
#include "packdata.h"
#include "packeditor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("recipebinder"));
    InstallChineseQtTexts();
    const QString programDir = ProgramDir::current();

    // The window comes first; it binds to the document once that exists.
    TBinderDesk desk(programDir);
    TPackageDataModule document(programDir);
    desk.setDocument(&document);
    TpackConfigForm packageSettings(&document, programDir, &desk);
    TSysSettingWin systemSettings(&desk);
    desk.setSettingsWindows(&packageSettings, &systemSettings);

    document.DataModuleCreate();
    desk.show();
    return app.exec();
}
