#pragma once

// Chinese whatever the system's locale: the default locale (sizes, dates
// and numbers in file dialogs) and Qt's own texts (message box buttons,
// file dialogs), where the system has Qt's translations installed. Both
// programs call this once, right after creating the application object.
void InstallChineseQtTexts();
