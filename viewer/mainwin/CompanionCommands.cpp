#include "MainWin.h"

#include <QDialog>
#include <QShowEvent>
#include <QTimer>

namespace {

QDialog *made(QDialog *&window, const std::function<QDialog *()> &make)
{
    if (!window && make)
        window = make();
    return window;
}

} // namespace

void TMainForm::ShowTipsExecute()
{
    if (made(TipForm, makeTipForm))
        TipForm->exec();
}

void TMainForm::ShowAboutExecute()
{
    if (AboutBox)
        AboutBox->exec();
}

void TMainForm::ShowmerlinExecute()
{
    if (StartAssistant)
        StartAssistant();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone || event->spontaneous())
        return;
    m_firstShowDone = true;
    // Once the window is on screen: the assistant first, then the tips,
    // which stay open beside the window rather than blocking it.
    QTimer::singleShot(0, this, [this] {
        if (AgentAvailable && AgentAtStart)
            ShowmerlinExecute();
        if (TipAtStart && made(TipForm, makeTipForm))
            TipForm->show();
    });
}
