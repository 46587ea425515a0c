#pragma once

#include "AgentCharacterFile.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// One entry of the character's command menu.
struct AgentCommand
{
    QString name;
    QString caption;
};

// What the assistant's controller asks of a character. Every request
// returns at once; the character performs them one after another.
class AgentCharacter
{
public:
    virtual ~AgentCharacter() = default;

    virtual void Play(const QString &animation) = 0;
    virtual void Speak(const QString &text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetCommands(const QString &caption, const QList<AgentCommand> &commands) = 0;
    // The character's own options window.
    virtual void ShowOptions() = 0;

    // The four events: a menu command chosen (its name), a double-click,
    // the end of a drag, and the character coming back after the user sent
    // it away.
    std::function<void(const QString &)> onCommand;
    std::function<void()> onDblClick;
    std::function<void()> onDragComplete;
    std::function<void()> onRestart;
};

struct AgentRequest
{
    enum Kind { Play, Speak, Show, Hide, MoveTo };
    Kind kind;
    QString text;
    QPoint point;
};

// Requests in the order they were made. `perform` starts one and the
// performer calls finished() when it is over; only then does the next one
// start. Nothing here waits.
class AgentRequestQueue
{
public:
    std::function<void(const AgentRequest &)> perform;

    void enqueue(const AgentRequest &request);
    void finished();
    bool busy() const { return m_busy; }
    int pending() const { return int(m_queue.size()); }

private:
    void startNext();

    QList<AgentRequest> m_queue;
    bool m_busy = false;
    bool m_performing = false;
    bool m_finishedEarly = false;
};

// How long the balloon shows a text: longer texts stay longer.
int SpeakDuration(const QString &text);

class AgentBalloon;

// The character on screen: a frameless, translucent, always-on-top window
// playing the drawings of a character file, speaking in a balloon, with
// its command menu on the right button. The user can drag it about.
class AgentFrame : public QWidget, public AgentCharacter
{
    Q_OBJECT

public:
    // `sizePercent` scales the character's frame.
    AgentFrame(const AgentCharacterFile &file, int sizePercent = 100, QWidget *parent = nullptr);
    ~AgentFrame() override;

    // False when not even the still drawing could be drawn.
    bool isUsable() const { return !m_rest.isNull(); }

    void Play(const QString &animation) override;
    void Speak(const QString &text) override;
    void Show() override;
    void Hide() override;
    void MoveTo(int x, int y) override;
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void SetCommands(const QString &caption, const QList<AgentCommand> &commands) override;
    void ShowOptions() override;

    // The window the character and its balloon stay with: above it, and
    // below the dialogs and windows the program opens over it.
    void setOwnerWindow(QWidget *owner);
    QWidget *ownerWindow() const { return m_owner; }

    void setSizePercent(int percent);
    void setBalloonFont(const QFont &font);
    // Says a text aloud besides showing it; unset, the balloon alone speaks.
    std::function<void(const QString &)> sayAloud;
    // Opens the options window; set by whoever owns the settings.
    std::function<void()> optionsWanted;

    QString caption() const { return m_caption; }
    QList<AgentCommand> commands() const { return m_commands; }
    // The request being performed and the ones waiting, for a look from outside.
    const AgentRequestQueue &queue() const { return m_queue; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void perform(const AgentRequest &request);
    void startSteps(const QList<AgentCharacterFile::Step> &steps, std::function<void()> then);
    void nextStep();
    void showFrame(const QString &frame);
    void updateShape();
    void renderFrames();
    // A drawing as shown, drawn on first use; the still one when it is
    // missing or does not decode.
    QPixmap frame(const QString &name);
    void placeBalloon();
    void keepAboveOwner(QWidget *window);
    void keepDialogsAbove();

    AgentCharacterFile m_file;
    int m_sizePercent = 100;
    QCache<QString, QPixmap> m_pixmaps;
    QSet<QString> m_unreadable;
    QPixmap m_rest;
    QPixmap m_current;
    AgentRequestQueue m_queue;
    QTimer m_stepTimer;
    QList<AgentCharacterFile::Step> m_steps;
    int m_stepIndex = 0;
    std::function<void()> m_afterSteps;
    QTimer m_speakTimer;
    QPointer<QVariantAnimation> m_move;
    AgentBalloon *m_balloon = nullptr;
    QPointer<QWidget> m_owner;
    QString m_caption;
    QList<AgentCommand> m_commands;
    QPoint m_pressOffset;
    QPoint m_pressPos;
    bool m_dragging = false;
    bool m_sentAway = false;
};
