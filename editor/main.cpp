#include "PackConfigWin.h"
#include "ProgramDir.h"
#include "SysSettingsForm.h"
#include "packdata.h"
#include "packeditor.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("recipebinder"));
    // Qt's own dialogs in Chinese too, where the system has the translation.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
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
