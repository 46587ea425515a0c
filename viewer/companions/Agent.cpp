/*
 * Drives the desktop assistant. It finds the character file, builds the character through a loader
 * that can be replaced, gives it a right-click command menu and plays short scripted scenes of
 * animations and speech. With the default character, each Play, Speak, Show, Hide or MoveTo call
 * only queues a request, so a scene written as a run of calls plays in that order without waiting
 * here. The start-up flag and the tip source come in through function members. The command menu is
 * rebuilt whenever that flag changes, so its toggle entry always offers the opposite choice.
 */
#include "Agent.h"

#include "AgentCharacterFile.h"
#include "AgentFrame.h"
#include "AgentOptions.h"
#include "ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QWidget>

namespace {

// The one file name looked for in each candidate folder.
const QString CharacterFileName = QStringLiteral("Merlin.acs");
// Caption of the menu's divider rows. The SPE entries carry it, and AgentCommand has no branch for
// them, so choosing one does nothing.
const QString Separator = QString(21, QLatin1Char('_'));

} // namespace

// Tries the given folder before the shipped data folder. An empty folder name is skipped rather
// than resolved against the working directory, and only a regular file counts, so a folder with
// that name is passed over.
QString FindAgentCharacter(const QString &appDir)
{
    for (const QString &dir : {appDir, ProgramDir::shippedDataDir()}) {
        if (dir.isEmpty())
            continue;
        const QString path = QDir(dir).filePath(CharacterFileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool CheckAgentCharacter(const QString &appDir)
{
    return !FindAgentCharacter(appDir).isEmpty();
}

// Example: client origin (100,50), control 800×600, character 128×128, dx 10, dy 60. The centre is
// (100+790, 50+540) = (890,590), so the top-left returned is (826,526).
QPoint AgentCornerTarget(const QPoint &clientOrigin, const QSize &controlSize, const QSize &characterSize, int dx, int dy)
{
    const QPoint centre = clientOrigin + QPoint(controlSize.width() - dx, controlSize.height() - dy);
    return centre - QPoint(characterSize.width() / 2, characterSize.height() / 2);
}

// Example: client origin (100,50), form 800×600, character 128×128, dx and dy 0. The centre is
// (500,350), so the top-left returned is (436,286).
QPoint AgentCentreTarget(const QPoint &clientOrigin, const QSize &formSize, const QSize &characterSize, int dx, int dy)
{
    const QPoint centre = clientOrigin + QPoint(formSize.width() / 2 - dx, formSize.height() / 2 - dy);
    return centre - QPoint(characterSize.width() / 2, characterSize.height() / 2);
}

// Parented to the main window, so it is deleted with it. The loader defaults to defaultLoad, and
// tests can swap it.
TAgentWin::TAgentWin(const QString &appDir, QWidget *mainWindow)
    : QObject(mainWindow)
    , loadCharacter([this](const QString &path) { return defaultLoad(path); })
    , m_appDir(appDir)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("AgentWin"));
}

TAgentWin::~TAgentWin() = default;

// Returns null at the first failure: an unreadable file, a file that does not parse, or a frame
// with nothing drawable. On success the caller takes ownership of the released frame.
AgentCharacter *TAgentWin::defaultLoad(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    AgentCharacterFile file;
    if (!AgentCharacterFile::parse(f.readAll(), &file, nullptr))
        return nullptr;
    const AgentOptions options = AgentOptions::read(m_appDir);
    auto frame = std::make_unique<AgentFrame>(file, options.sizePercent);
    if (!frame->isUsable())
        return nullptr;
    frame->setBalloonFont(options.balloonFont);
    frame->setOwnerWindow(m_mainWindow);
    m_speakAloud = options.speakAloud;
    // Both the hook and the current choice are checked at speaking time, so a later change in the
    // options dialog takes effect without reloading.
    frame->sayAloud = [this](const QString &text) {
        if (sayAloud && m_speakAloud)
            sayAloud(text);
    };
    AgentFrame *raw = frame.get();
    // The frame owns this callback, so the raw pointer to it is valid whenever the callback runs.
    // A cancelled dialog leaves size, font and speech unchanged.
    frame->optionsWanted = [this, raw] {
        TAgentOptionsForm form(m_appDir, m_mainWindow);
        if (form.exec() != QDialog::Accepted)
            return;
        const AgentOptions chosen = form.options();
        raw->setSizePercent(chosen.sizePercent);
        raw->setBalloonFont(chosen.balloonFont);
        m_speakAloud = chosen.speakAloud;
    };
    return frame.release();
}

void TAgentWin::StartAssistant()
{
    // The file is searched again on every call, so availability follows the file on disk. A
    // character that already exists is reused, and a second call only replays the welcome.
    const QString path = FindAgentCharacter(m_appDir);
    m_available = !path.isEmpty();
    if (!m_available)
        return;
    if (!m_character) {
        // A cleared loader is treated like a damaged file.
        m_character.reset(loadCharacter ? loadCharacter(path) : nullptr);
        if (!m_character) {
            // A damaged character file: as if there were none.
            m_available = false;
            return;
        }
        // The menu is built before the handlers are wired; every handler routes back into this
        // controller.
        BuildAgentCommands();
        m_character->onCommand = [this](const QString &name) { AgentCommand(name); };
        m_character->onDblClick = [this] { AgentDblClick(); };
        m_character->onDragComplete = [this] { AgentDragComplete(); };
        m_character->onRestart = [this] { AgentRestart(); };
    }
    Welcome();
}

void TAgentWin::BuildAgentCommands()
{
    if (!m_available || !m_character)
        return;
    // Without a callback the flag counts as false, so the menu offers StartWithMerlin.
    const bool atStart = agentAtStart && agentAtStart();
    // Each entry pairs the name that AgentCommand dispatches on with the caption shown in the
    // menu.
    m_character->SetCommands(QStringLiteral("Vuvu"), {
        {QStringLiteral("intro"), QStringLiteral("介绍一下自己吧")},
        {QStringLiteral("introvemu"), QStringLiteral("说说Vuvu吧")},
        {QStringLiteral("SPE1"), Separator},
        {QStringLiteral("RandomChat"), QStringLiteral("闲聊")},
        {QStringLiteral("SPE2"), Separator},
        atStart ? ::AgentCommand{QStringLiteral("NoStartWithMerlin"), QStringLiteral("下次启动不要显示我")}
                : ::AgentCommand{QStringLiteral("StartWithMerlin"), QStringLiteral("下次启动显示我")},
        {QStringLiteral("SPE3"), Separator},
        {QStringLiteral("ACO"), QStringLiteral("高级角色选项")},
    });
}

void TAgentWin::MoveAgentToCorner(QWidget *control, int dx, int dy)
{
    // Uses the character's current size. The move is queued behind any earlier requests, not done
    // at once.
    const QSize own(m_character->Width(), m_character->Height());
    const QPoint p = AgentCornerTarget(control->mapToGlobal(QPoint(0, 0)), control->size(), own, dx, dy);
    m_character->MoveTo(p.x(), p.y());
}

void TAgentWin::MoveAgentToCentre(QWidget *form, int dx, int dy)
{
    const QSize own(m_character->Width(), m_character->Height());
    const QPoint p = AgentCentreTarget(form->mapToGlobal(QPoint(0, 0)), form->size(), own, dx, dy);
    m_character->MoveTo(p.x(), p.y());
}

// Hiding first makes the corner move instant, because the default frame jumps rather than glides
// while hidden. The character then appears at the corner and glides to the centre. The final move
// with dx 10 and dy 60 puts its centre 10 px left of and 60 px above the window's bottom-right
// corner.
void TAgentWin::Welcome()
{
    if (!m_character)
        return;
    AgentCharacter &a = *m_character;
    a.Hide();
    MoveAgentToCorner(m_mainWindow, 0, 0);
    a.Show();
    MoveAgentToCentre(m_mainWindow, 0, 0);
    a.Play(QStringLiteral("Greet"));
    a.Play(QStringLiteral("RestPose"));
    a.Play(QStringLiteral("Explain"));
    a.Speak(QStringLiteral("欢迎使用Vuvu美食菜谱%1，这个版本可以让你看到更多美食喔。").arg(QStringLiteral(KS_VERSION)));
    a.Play(QStringLiteral("Congratulate_2"));
    MoveAgentToCorner(m_mainWindow, 10, 60);
    a.Play(QStringLiteral("RestPose"));
}

// The file's animation lookup ignores case, so "restpose" finds the same steps as "RestPose".
void TAgentWin::IntroMerlin()
{
    AgentCharacter &a = *m_character;
    a.Play(QStringLiteral("alert"));
    a.Speak(QStringLiteral("很久很久以前，有个很伟大的魔法师"));
    a.Play(QStringLiteral("read"));
    a.Speak(QStringLiteral("他的名字就是梅林，呵呵，也就是我。"));
    a.Play(QStringLiteral("restpose"));
}

void TAgentWin::IntroVuvu()
{
    AgentCharacter &a = *m_character;
    a.Play(QStringLiteral("Announce"));
    a.Play(QStringLiteral("restpose"));
    a.Speak(QStringLiteral("Vuvu啊，大概是个想当魔法师的学徒吧"));
}

// Stores the flag through the callback, then rebuilds the menu so the toggle entry flips to
// NoStartWithMerlin.
void TAgentWin::startwithmerlin()
{
    if (setAgentAtStart)
        setAgentAtStart(true);
    BuildAgentCommands();
}

void TAgentWin::nostartwithmerlin()
{
    if (setAgentAtStart)
        setAgentAtStart(false);
    BuildAgentCommands();
}

// Built once on first use and shared by every controller.
const QList<QStringList> &TAgentWin::RandomActs()
{
    static const QList<QStringList> acts = {
        {QStringLiteral("Announce")},
        {QStringLiteral("Blink")},
        {QStringLiteral("Congratulate_2")},
        {QStringLiteral("Explain")},
        {QStringLiteral("Idle2_1")},
        {QStringLiteral("Pleased")},
        {QStringLiteral("Process")},
        {QStringLiteral("Think")},
        {QStringLiteral("Acknowledge")},
        {QStringLiteral("GetAttention"), QStringLiteral("GetAttentionContinued"), QStringLiteral("GetAttentionReturn")},
        {QStringLiteral("Decline")},
        {QStringLiteral("DoMagic1"), QStringLiteral("DoMagic2")},
        {QStringLiteral("Surprised")},
        {QStringLiteral("Read"), QStringLiteral("ReadContinued"), QStringLiteral("ReadReturn")},
        {QStringLiteral("LookLeft"), QStringLiteral("LookLeftBlink"), QStringLiteral("LookLeftReturn")},
        {QStringLiteral("Suggest")},
        {QStringLiteral("LookRight"), QStringLiteral("LookRightBlink"), QStringLiteral("LookRightReturn")},
    };
    return acts;
}

void TAgentWin::GetRandomAct()
{
    const QList<QStringList> &acts = RandomActs();
    // k is uniform in [0, size): with the 17 acts above, 0 to 16. A chained act such as Read,
    // ReadContinued, ReadReturn plays all its parts in order as one pick.
    const int k = int(QRandomGenerator::global()->bounded(int(acts.size())));
    for (const QString &animation : acts.at(k))
        m_character->Play(animation);
}

void TAgentWin::RandomTalk()
{
    // Without a tip source, a default-constructed tip is spoken.
    const TSingleTip t = pickTip ? pickTip() : TSingleTip{};
    GetRandomAct();
    m_character->Speak(t.TipText);
    m_character->Play(QStringLiteral("Restpose"));
}

// Does nothing before a character exists. Unknown names, including the separator rows, fall
// through every branch.
void TAgentWin::AgentCommand(const QString &name)
{
    if (!m_character)
        return;
    if (name == QLatin1String("intro"))
        IntroMerlin();
    else if (name == QLatin1String("introvemu"))
        IntroVuvu();
    else if (name == QLatin1String("StartWithMerlin"))
        startwithmerlin();
    else if (name == QLatin1String("NoStartWithMerlin"))
        nostartwithmerlin();
    else if (name == QLatin1String("ACO"))
        m_character->ShowOptions();
    else if (name == QLatin1String("RandomChat"))
        RandomTalk();
}

void TAgentWin::AgentDblClick()
{
    m_character->Play(QStringLiteral("GestureUp"));
    m_character->Speak(QStringLiteral("不要在老人家身上指来指去的，想看菜单按右键。"));
    m_character->Play(QStringLiteral("restpose"));
}

void TAgentWin::AgentDragComplete()
{
    m_character->Play(QStringLiteral("alert"));
    m_character->Speak(QStringLiteral("轻点，轻点，不要乱扔"));
    m_character->Play(QStringLiteral("restpose"));
}

// Called by the frame after a Show that follows the menu's hide entry.
void TAgentWin::AgentRestart()
{
    m_character->Speak(QStringLiteral("嗨，我又回来啦！"));
}
