#pragma once

// Qt's own texts (message box buttons, file dialogs) in Chinese, where the
// system has Qt's translations installed. Both programs call this once,
// right after creating the application object.
void InstallChineseQtTexts();
