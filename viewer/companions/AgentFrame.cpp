/*
 * Shows the assistant as a frameless, shaped top-level window that plays animations, glides across
 * the screen and speaks through a separate balloon window. Play, Speak, Show, Hide and MoveTo only
 * queue a request. The queue hands one request at a time to perform, and each request reports
 * finished when its steps, its move animation or its speaking time end, which starts the next.
 * Drawings are rendered from SVG at the chosen scale: the still drawing at once, the others on
 * first use into a size-limited cache. Mouse input turns drags, double clicks and the context menu
 * into the callbacks the controller sets.
 */
#include "AgentFrame.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QVariantAnimation>
#include <QWindow>

namespace {

// How long a Play of an unknown animation shows the still drawing.
constexpr int StillMs = 300;
constexpr int ShortestSpeakMs = 2000;
constexpr int LongestSpeakMs = 20000;
constexpr int MsPerCharacter = 180;
// Manhattan distance in pixels the pointer must travel with the button down before a press becomes
// a drag.
constexpr int DragThreshold = 4;

// Drawn frames kept at most, in KiB: a large character draws again what
// it has not shown for a while instead of holding every frame.
constexpr int FrameCacheKiB = 64 * 1024;

// External references are stripped before rendering. Broken XML or SVG gives a null pixmap. The
// pixmap is allocated in device pixels: 128×128 at ratio 2 holds 256×256 but paints as 128×128.
// Its transparent fill is what the window mask later cuts away.
QPixmap renderSvg(const QByteArray &svg, const QSize &size, qreal ratio)
{
    const QByteArray inside = AgentCharacterFile::selfContained(svg);
    if (inside.isEmpty())
        return {};
    QSvgRenderer renderer(inside);
    if (!renderer.isValid())
        return {};
    QPixmap pix(size * ratio);
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pix;
}

} // namespace

// ---- request queue ---------------------------------------------------------

void AgentRequestQueue::enqueue(const AgentRequest &request)
{
    // Starts at once only when idle and not inside perform. A request queued from within perform
    // waits for the running loop.
    m_queue.append(request);
    if (!m_busy && !m_performing)
        startNext();
}

void AgentRequestQueue::finished()
{
    // Called synchronously from within perform, for example for a hidden character.
    if (m_performing) {
        // Over before it properly began; the loop in startNext goes on.
        m_finishedEarly = true;
        return;
    }
    // Called later, from a timer or animation. The slot is freed and the next request begins.
    m_busy = false;
    startNext();
}

void AgentRequestQueue::startNext()
{
    // A loop rather than recursion: a run of requests that end at once
    // (moves of a hidden character, unknown animations) stays flat.
    while (!m_busy && !m_queue.isEmpty()) {
        // m_performing stays set while perform runs, so a finished call made inside it only sets a
        // flag instead of recursing. Without a perform hook, every request is dropped at once.
        m_busy = true;
        m_finishedEarly = false;
        m_performing = true;
        const AgentRequest request = m_queue.takeFirst();
        if (perform)
            perform(request);
        else
            m_finishedEarly = true;
        m_performing = false;
        // A request that finished early frees the loop to continue. Otherwise busy stays set and
        // the loop exits until a later finished.
        if (m_finishedEarly)
            m_busy = false;
    }
}

int SpeakDuration(const QString &text)
{
    // 1200 ms plus 180 ms per trimmed character, kept between 2 and 20 s. 10 characters give 3000
    // ms. Empty text gives 1200, raised to 2000. 120 characters give 22800, cut to 20000.
    const int chars = int(text.trimmed().size());
    return qBound(ShortestSpeakMs, 1200 + chars * MsPerCharacter, LongestSpeakMs);
}

// ---- speech balloon --------------------------------------------------------

class AgentBalloon : public QWidget
{
public:
    AgentBalloon()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("AgentBalloon"));
    }

    void setText(const QString &text, const QFont &font)
    {
        // The text is first laid out unwrapped to get its natural width, then capped at 240 px so
        // longer text wraps. A 300 px line is shown 240 px wide. The window adds 9 px padding on
        // each side plus 10 px for the tail.
        m_doc.setDefaultFont(font);
        m_doc.setPlainText(text);
        m_doc.setDocumentMargin(0);
        m_doc.setTextWidth(-1);
        const qreal natural = m_doc.idealWidth();
        m_doc.setTextWidth(qMin<qreal>(natural + 1, 240));
        const QSize textSize = m_doc.size().toSize();
        resize(textSize.width() + 2 * Pad, textSize.height() + 2 * Pad + Tail);
        // The mask follows the rounded outline, so the corners outside it are cut away.
        setMask(outline().toFillPolygon().toPolygon());
        update();
    }

    // Where the tail points; the balloon sits above that point when there
    // is room, below it otherwise.
    void placeAt(const QPoint &anchorTop, const QPoint &anchorBottom, const QRect &screen)
    {
        // The tail points up, with the balloon placed below the character, only when the balloon
        // would not fit above anchorTop. Example: anchor y 50, balloon height 80, screen top 0
        // gives 50 − 80 < 0, so it goes below.
        m_tailUp = anchorTop.y() - height() < screen.top();
        int x = anchorTop.x() - width() / 2;
        // Centred over the anchor, then clamped so the balloon stays on the screen.
        x = qBound(screen.left(), x, screen.right() - width());
        const int y = m_tailUp ? anchorBottom.y() : anchorTop.y() - height();
        // Keeps the tail's centre at least 19 px (Pad plus Tail) from either side, so the tail
        // sits on the straight part of the edge even after clamping.
        m_tailX = qBound(Pad + Tail, anchorTop.x() - x, width() - Pad - Tail);
        move(x, y);
        // The mask is redone because the tail may have changed sides.
        setMask(outline().toFillPolygon().toPolygon());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 100, 60), 1));
        p.setBrush(QColor(255, 252, 225));
        p.drawPath(outline());
        p.translate(bodyRect().left() + Pad, bodyRect().top() + Pad);
        m_doc.drawContents(&p);
    }

private:
    QRectF bodyRect() const
    {
        // The half-pixel offsets put the 1 px pen on pixel centres. The body leaves a 10 px strip
        // for the tail at the top or the bottom.
        return m_tailUp ? QRectF(0.5, Tail + 0.5, width() - 1, height() - Tail - 1)
                        : QRectF(0.5, 0.5, width() - 1, height() - Tail - 1);
    }

    QPainterPath outline() const
    {
        const QRectF body = bodyRect();
        QPainterPath path;
        path.addRoundedRect(body, 8, 8);
        QPainterPath tail;
        if (m_tailUp) {
            // A 12 px-wide triangle based 1 px inside the body, with its tip on the window edge.
            // It is united with the body into a single outline.
            tail.moveTo(m_tailX - 6, body.top() + 1);
            tail.lineTo(m_tailX, 0.5);
            tail.lineTo(m_tailX + 6, body.top() + 1);
        } else {
            tail.moveTo(m_tailX - 6, body.bottom() - 1);
            tail.lineTo(m_tailX, height() - 0.5);
            tail.lineTo(m_tailX + 6, body.bottom() - 1);
        }
        tail.closeSubpath();
        return path.united(tail);
    }

    static constexpr int Pad = 9;
    static constexpr int Tail = 10;
    QTextDocument m_doc;
    bool m_tailUp = false;
    int m_tailX = 20;
};

// ---- the character ---------------------------------------------------------

AgentFrame::AgentFrame(const AgentCharacterFile &file, int sizePercent, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_file(file)
    , m_sizePercent(qBound(25, sizePercent, 400))
    , m_balloon(new AgentBalloon)
{
    setObjectName(QStringLiteral("AgentFrame"));
    setWindowTitle(file.name);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The balloon uses the frame's font until setBalloonFont replaces it.
    m_balloon->setFont(font());
    renderFrames();
    // The character starts on its still drawing, so the mask below has a shape to use.
    m_current = m_rest;
    updateShape();

    m_queue.perform = [this](const AgentRequest &r) { perform(r); };
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &AgentFrame::nextStep);
    m_speakTimer.setSingleShot(true);
    // The end of speaking time hides the balloon and completes the Speak request.
    connect(&m_speakTimer, &QTimer::timeout, this, [this] {
        m_balloon->hide();
        m_queue.finished();
    });
}

AgentFrame::~AgentFrame()
{
    // The balloon has no parent, being its own top-level window, so it is deleted here.
    delete m_balloon;
}

void AgentFrame::renderFrames()
{
    // Only the still drawing is drawn now; the others when first shown.
    const QSize size = m_file.size * m_sizePercent / 100;
    // A new size invalidates every cached drawing and every earlier failure. The window is fixed
    // to the scaled size.
    m_pixmaps.clear();
    m_pixmaps.setMaxCost(FrameCacheKiB);
    m_unreadable.clear();
    m_rest = renderSvg(m_file.frames.value(m_file.rest), size, devicePixelRatioF());
    setFixedSize(size);
}

QPixmap AgentFrame::frame(const QString &name)
{
    // The still drawing, drawings already found unreadable and names missing from the file all
    // return the still pixmap without rendering.
    if (name == m_file.rest || m_unreadable.contains(name) || !m_file.frames.contains(name))
        return m_rest;
    if (const QPixmap *drawn = m_pixmaps.object(name))
        return *drawn;
    const QPixmap pix = renderSvg(m_file.frames.value(name), m_file.size * m_sizePercent / 100, devicePixelRatioF());
    // A failure is remembered, so a bad drawing is not parsed again on every step.
    if (pix.isNull()) {
        m_unreadable.insert(name);
        return m_rest;
    }
    // Cost in KiB: a 256×256 32-bit pixmap costs 256 + 1 = 257. The cost is capped at the whole
    // budget, so even the largest drawing can enter the cache. The cache owns the copy it is
    // given.
    const int kib = int(qMin<qint64>(qint64(pix.width()) * pix.height() * pix.depth() / 8 / 1024 + 1, FrameCacheKiB));
    m_pixmaps.insert(name, new QPixmap(pix), kib);
    return pix;
}

void AgentFrame::setSizePercent(int percent)
{
    m_sizePercent = qBound(25, percent, 400);
    // The old centre is taken before resizing, and the window is moved so the new size is centred
    // on it. Going from 128 to 192 px shifts the corner 32 px up and left.
    const QPoint centre = geometry().center();
    renderFrames();
    m_current = m_rest;
    move(centre - rect().center());
    updateShape();
}

void AgentFrame::setOwnerWindow(QWidget *owner)
{
    m_owner = owner;
}

void AgentFrame::keepAboveOwner(QWidget *window)
{
    // Stacked with the owner rather than above every window: dialogs and
    // the program's other windows, opened later, come above it.
    if (!m_owner)
        return;
    QWidget *owner = m_owner->window();
    // winId makes the widgets native windows, so both have a window handle to link.
    if (!owner->windowHandle() || !window->windowHandle())
        window->winId();
    if (owner->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(owner->windowHandle());
}

void AgentFrame::keepDialogsAbove()
{
    // A window manager stacks transient windows by their owner; without
    // one the window shown last lies on top, and a balloon would cover a
    // message box's buttons. The program's dialogs on screen go back above
    // the character, the modal ones last and the active one last of all.
    QList<QWidget *> modeless, modal;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Only the program's visible dialogs are raised, never the character or its balloon.
        if (window == this || window == m_balloon || !window->isVisible() || !qobject_cast<QDialog *>(window))
            continue;
        (window->isModal() ? modal : modeless) << window;
    }
    QWidget *active = QApplication::activeModalWidget();
    // The active modal dialog is moved to the end, so it is raised last and ends on top.
    if (modal.removeOne(active))
        modal << active;
    for (QWidget *window : modeless + modal)
        window->raise();
}

void AgentFrame::setBalloonFont(const QFont &font)
{
    m_balloon->setFont(font);
}

// Each call queues a request, which may start before the call returns when the queue is idle.
void AgentFrame::Play(const QString &animation) { m_queue.enqueue({AgentRequest::Play, animation, {}}); }
void AgentFrame::Speak(const QString &text) { m_queue.enqueue({AgentRequest::Speak, text, {}}); }
void AgentFrame::Show() { m_queue.enqueue({AgentRequest::Show, {}, {}}); }
void AgentFrame::Hide() { m_queue.enqueue({AgentRequest::Hide, {}, {}}); }
void AgentFrame::MoveTo(int x, int y) { m_queue.enqueue({AgentRequest::MoveTo, {}, QPoint(x, y)}); }

void AgentFrame::SetCommands(const QString &caption, const QList<AgentCommand> &commands)
{
    // Kept until the next right-click, when the menu is built from it.
    m_caption = caption;
    m_commands = commands;
}

void AgentFrame::ShowOptions()
{
    if (optionsWanted)
        optionsWanted();
}

void AgentFrame::perform(const AgentRequest &request)
{
    // Every branch ends in done, either now or from a later step, timer or animation callback; the
    // queue waits until it does.
    const auto done = [this] { m_queue.finished(); };
    switch (request.kind) {
    case AgentRequest::Play: {
        QList<AgentCharacterFile::Step> steps = m_file.animation(request.text);
        // An unknown animation shows the still drawing for 300 ms.
        if (steps.isEmpty())
            steps = {{m_file.rest, StillMs}};
        // A hidden character skips the animation but still completes the request.
        if (!isVisible()) {
            done();
            return;
        }
        startSteps(steps, done);
        return;
    }
    case AgentRequest::Speak:
        if (!isVisible()) {
            done();
            return;
        }
        // The text is laid out in the balloon's own font, which setBalloonFont may have changed.
        // The request completes when m_speakTimer runs out.
        m_balloon->setText(request.text, m_balloon->font());
        placeBalloon();
        keepAboveOwner(m_balloon);
        m_balloon->show();
        keepDialogsAbove();
        if (sayAloud)
            sayAloud(request.text);
        m_speakTimer.start(SpeakDuration(request.text));
        return;
    case AgentRequest::Show: {
        if (isVisible()) {
            done();
            return;
        }
        // True only after the menu's hide entry. The restart callback fires after the Show
        // animation, once the request is done.
        const bool cameBack = m_sentAway;
        m_sentAway = false;
        m_current = m_rest;
        keepAboveOwner(this);
        QWidget::show();
        keepDialogsAbove();
        // A file without a Show animation gives an empty step list, which completes at once.
        startSteps(m_file.animation(QStringLiteral("Show")), [this, done, cameBack] {
            done();
            if (cameBack && onRestart)
                onRestart();
        });
        return;
    }
    case AgentRequest::Hide:
        if (!isVisible()) {
            done();
            return;
        }
        // The windows are hidden only after the Hide animation has played.
        startSteps(m_file.animation(QStringLiteral("Hide")), [this, done] {
            m_balloon->hide();
            QWidget::hide();
            done();
        });
        return;
    case AgentRequest::MoveTo: {
        // A hidden character, or one already in place, is moved at once without animation.
        if (!isVisible() || pos() == request.point) {
            move(request.point);
            done();
            return;
        }
        const QPoint from = pos();
        const int distance = (request.point - from).manhattanLength();
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(from);
        animation->setEndValue(request.point);
        // 2 ms per pixel of Manhattan distance, kept between 250 and 1600 ms. 50 px takes 250 ms,
        // 300 px takes 600 ms and 1000 px takes 1600 ms.
        animation->setDuration(qBound(250, distance * 2, 1600));
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { move(v.toPoint()); });
        connect(animation, &QVariantAnimation::finished, this, done);
        m_move = animation;
        // The animation deletes itself when it stops.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    }
}

void AgentFrame::startSteps(const QList<AgentCharacterFile::Step> &steps, std::function<void()> then)
{
    // Replaces any steps and continuation still pending. The first step runs before this returns.
    m_steps = steps;
    m_stepIndex = 0;
    m_afterSteps = std::move(then);
    nextStep();
}

void AgentFrame::nextStep()
{
    if (m_stepIndex >= m_steps.size()) {
        m_steps.clear();
        // The character rests between requests.
        m_current = m_rest;
        updateShape();
        // The continuation is taken out before it is called, so one that starts new steps keeps
        // its own continuation instead of having it cleared.
        if (auto then = std::exchange(m_afterSteps, nullptr))
            then();
        return;
    }
    // Each step shows its drawing for its milliseconds; the single-shot timer then calls back
    // here.
    const AgentCharacterFile::Step step = m_steps.at(m_stepIndex++);
    showFrame(step.frame);
    m_stepTimer.start(step.ms);
}

void AgentFrame::showFrame(const QString &frame)
{
    // A drawing that is missing or does not decode shows the still one.
    m_current = this->frame(frame);
    updateShape();
}

void AgentFrame::placeBalloon()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and then to a fixed area when no screen is known.
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect g = geometry();
    // The top anchor sits one eighth down from the frame's top, at its horizontal centre. For a
    // frame at y 400 that is 128 px high, it lies at y 416 and the bottom anchor at y 527.
    m_balloon->placeAt(QPoint(g.center().x(), g.top() + height() / 8), QPoint(g.center().x(), g.bottom()), area);
}

void AgentFrame::updateShape()
{
    // Without a compositing desktop a translucent window shows its
    // transparent parts black; the mask cuts them away there, and costs
    // nothing where the desktop blends.
    if (!m_current.isNull()) {
        const QBitmap shape = m_current.mask();
        // A pixmap at device ratio 2 has a mask twice the widget's size, so it is scaled down to
        // fit.
        setMask(shape.size() == size() ? shape : QBitmap::fromPixmap(shape.scaled(size())));
    }
    update();
}

void AgentFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Clearing with Source first replaces the earlier frame's pixels instead of drawing over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawPixmap(0, 0, m_current);
}

void AgentFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The press point and the pointer's offset into the window are recorded. A drag begins
        // only after 4 px of travel.
        m_pressPos = event->globalPosition().toPoint();
        m_pressOffset = m_pressPos - pos();
        m_dragging = false;
    }
}

void AgentFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->globalPosition().toPoint();
    if (!m_dragging && (now - m_pressPos).manhattanLength() >= DragThreshold)
        m_dragging = true;
    if (m_dragging)
        move(now - m_pressOffset);
}

void AgentFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a finished drag is reported; a plain click is not.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        if (onDragComplete)
            onDragComplete();
    }
}

void AgentFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onDblClick)
        onDblClick();
}

void AgentFrame::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu;
    if (!m_caption.isEmpty())
        menu.addSection(m_caption);
    for (const AgentCommand &c : std::as_const(m_commands)) {
        const QString name = c.name;
        // The command name is captured by value for each action.
        menu.addAction(c.caption, this, [this, name] {
            if (onCommand)
                onCommand(name);
        });
    }
    menu.addSeparator();
    // The character's own way out; it comes back when started again.
    menu.addAction(QStringLiteral("隐藏"), this, [this] {
        // The flag makes the next Show report a restart.
        m_sentAway = true;
        Hide();
    });
    // Blocks until the menu closes; the chosen action runs before this returns.
    menu.exec(event->globalPos());
}

void AgentFrame::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The balloon follows the character during drags and glides.
    if (m_balloon->isVisible())
        placeBalloon();
}
