#pragma once

#include "TipsDocument.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class AgentCharacter;
class QWidget;

// The character file's place: the library folder first, then the folder
// of the program itself. Empty when neither holds "Merlin.acs".
QString FindAgentCharacter(const QString &appDir);
bool CheckAgentCharacter(const QString &appDir);

// Top-left corner that puts the character's centre on the point (width −
// dx, height − dy), resp. (width ÷ 2 − dx, height ÷ 2 − dy), of a window
// whose client area starts at `clientOrigin` on the screen.
QPoint AgentCornerTarget(const QPoint &clientOrigin, const QSize &controlSize, const QSize &characterSize, int dx, int dy);
QPoint AgentCentreTarget(const QPoint &clientOrigin, const QSize &formSize, const QSize &characterSize, int dx, int dy);

// The assistant's controller: starts the character, builds its command
// menu and runs its little scripts. Never shown itself.
class TAgentWin : public QObject
{
    Q_OBJECT

public:
    TAgentWin(const QString &appDir, QWidget *mainWindow);
    ~TAgentWin() override;

    // The main window's AgentAtStart flag.
    std::function<bool()> agentAtStart;
    std::function<void(bool)> setAgentAtStart;
    // Makes the character from its file; null when the file is unusable.
    std::function<AgentCharacter *(const QString &path)> loadCharacter;
    std::function<TSingleTip()> pickTip = PickRandomTip;
    // Says a balloon's text aloud; asked only while the options want it.
    std::function<void(const QString &)> sayAloud;

    bool available() const { return m_available; }
    AgentCharacter *character() const { return m_character.get(); }

    void StartAssistant();
    void BuildAgentCommands();

    void Welcome();
    void IntroMerlin();
    void IntroVuvu();
    void startwithmerlin();
    void nostartwithmerlin();
    void GetRandomAct();
    void RandomTalk();

    void AgentCommand(const QString &name);
    void AgentDblClick();
    void AgentDragComplete();
    void AgentRestart();

    void MoveAgentToCorner(QWidget *control, int dx, int dy);
    void MoveAgentToCentre(QWidget *form, int dx, int dy);

    // The random acts, each a run of animations played in order.
    static const QList<QStringList> &RandomActs();

private:
    AgentCharacter *defaultLoad(const QString &path);

    QString m_appDir;
    QWidget *m_mainWindow;
    std::unique_ptr<AgentCharacter> m_character;
    bool m_available = false;
    bool m_speakAloud = false; // the options' choice, kept since the last load or change
};
