/*
 * Runs a recipe full screen as a sequence of cards. A stacked widget holds the preparation card (a
 * tick box per ingredient line), the step card and the full ingredient list. The list can cover
 * either of the other two pages. m_card is the current card. goTo changes it, records it in the
 * session, refreshes every page through showCard, and reads the card aloud when that is on. Keys,
 * taps and buttons all lead to the same navigation and timer calls. Every font size comes from one
 * scale, which applySizes recomputes on resize. Showing the window holds the screen awake; closing
 * saves the card and releases it.
 */
#include "CookWindow.h"

#include "CookSession.h"
#include "FitText.h"
#include "KitchenTimers.h"
#include "ScreenAwake.h"
#include "ServingScale.h"
#include "SpeechVoice.h"
#include "TimerStrip.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sizes are given for a 1920 x 1080 screen and scaled to the window.
constexpr double StepPt = 40;
constexpr double SidePt = 17;
constexpr double CounterPt = 26;
constexpr double BodyPt = 22;
constexpr double BarPt = 17;

// Boldness is always set, so leaving `bold` out clears any bold the widget had.
void setPointSize(QWidget *w, double pt, bool bold = false)
{
    QFont f = w->font();
    f.setPointSizeF(pt);
    f.setBold(bold);
    w->setFont(f);
}

QPushButton *bigButton(const QString &text, const QString &object, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(object);
    // The keys belong to the window: a focused button would take Space.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

CookWindow::CookWindow(CookSession *session, const CookRecipe &recipe, double servings, const PageColours &colours,
                       QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_recipe(recipe)
    , m_servings(servings)
    , m_colours(colours)
{
    setObjectName(QStringLiteral("CookWindow"));
    // The window deletes itself once closed. closeEvent saves the card through leave before that
    // happens.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("开始烹饪 - %1").arg(recipe.name()));
    setFocusPolicy(Qt::StrongFocus);
    m_awake = new ScreenAwake(QDBusConnection::sessionBus(), this);
    // The flag lives on the session, so across every cook window of a run only the first
    // unavailable report shows the notice.
    connect(m_awake, &ScreenAwake::unavailable, this, [this] {
        if (m_session->screenNoticeShown)
            return;
        m_session->screenNoticeShown = true;
        showNotice(QStringLiteral("屏幕可能会变暗或锁定：桌面没有提供保持屏幕常亮的服务。做菜时请在系统设置里暂时关闭自动锁屏。"));
    });
    connect(m_session, &CookSession::alarmMessage, this, &CookWindow::showNotice);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_colours.background);
    pal.setColor(QPalette::WindowText, m_colours.text);
    pal.setColor(QPalette::Text, m_colours.text);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("CookNotice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("background:#FFF1C2; color:#5A3B00; padding:6px;"));
    m_notice->hide();
    layout->addWidget(m_notice);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("CookCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_counter);

    m_stack = new QStackedWidget(this);
    // Pages are switched with setCurrentWidget, never by index, so their order in the stack does
    // not matter.
    m_prepCard = buildPrepCard();
    m_stepCard = buildStepCard();
    m_listCard = buildIngredientList();
    m_stack->addWidget(m_prepCard);
    m_stack->addWidget(m_stepCard);
    m_stack->addWidget(m_listCard);
    layout->addWidget(m_stack, 1);

    m_strip = new TimerStrip(m_session, this);
    m_strip->setRecipe(m_recipe.name());
    layout->addWidget(m_strip);

    auto *nav = new QHBoxLayout;
    m_prevButton = bigButton(QStringLiteral("‹ 上一步"), QStringLiteral("CookPrevious"), this);
    m_nextButton = bigButton(QStringLiteral("下一步 ›"), QStringLiteral("CookNext"), this);
    connect(m_prevButton, &QPushButton::clicked, this, &CookWindow::previous);
    connect(m_nextButton, &QPushButton::clicked, this, &CookWindow::next);
    nav->addWidget(m_prevButton, 1);
    nav->addWidget(m_nextButton, 1);
    layout->addLayout(nav);

    // The stored card may come from a different card count, so it is clamped to 0 to
    // cardCount()-1. With 4 cards, a stored 9 becomes 3.
    m_card = qBound(0, m_session->cardOf(m_recipe.name()), m_recipe.cardCount() - 1);
    // The fills and showCard need every page built above. applySizes(true) then sizes them even if
    // the scale matches the initial m_scale.
    fillPrepCard();
    fillIngredientList();
    showCard();
    applySizes(true);
}

CookWindow::~CookWindow() = default;

void CookWindow::buildHeader(QWidget *header)
{
    header->setObjectName(QStringLiteral("CookHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, m_colours.headingBackground);
    pal.setColor(QPalette::WindowText, m_colours.headingText);
    header->setPalette(pal);
    auto *row = new QHBoxLayout(header);
    m_title = new QLabel(m_recipe.name(), header);
    m_title->setObjectName(QStringLiteral("CookTitle"));
    row->addWidget(m_title, 1);

    m_servingsButton = new QToolButton(header);
    m_servingsButton->setObjectName(QStringLiteral("CookServings"));
    m_servingsButton->setFocusPolicy(Qt::NoFocus);
    m_servingsButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_servingsButton);
    auto *group = new QActionGroup(menu);
    for (const double factor : ServingScale::factors()) {
        QAction *choice = menu->addAction(ServingScale::factorLabel(factor));
        choice->setCheckable(true);
        // Exact double comparison: only a factor from ServingScale::factors() equal to m_servings
        // starts checked.
        choice->setChecked(factor == m_servings);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, factor] { setServings(factor); });
    }
    m_servingsButton->setMenu(menu);
    row->addWidget(m_servingsButton);

    m_readAloud = bigButton(QStringLiteral("朗读"), QStringLiteral("CookReadAloud"), header);
    m_readAloud->setCheckable(true);
    m_readAloud->setChecked(m_session->readAloud());
    m_readAloud->setToolTip(QStringLiteral("每翻到一步就读出来"));
    // Both read buttons stay disabled without an available voice, so the read-aloud toggle cannot
    // be switched on.
    const bool canSpeak = m_session->voice() && m_session->voice()->available();
    m_readAloud->setEnabled(canSpeak);
    connect(m_readAloud, &QPushButton::toggled, this, [this](bool on) {
        m_session->setReadAloud(on);
        // Switching reading on speaks the current card at once rather than waiting for the next
        // page turn.
        if (on)
            readAgain();
    });
    m_readAgain = bigButton(QStringLiteral("重读"), QStringLiteral("CookReadAgain"), header);
    m_readAgain->setToolTip(QStringLiteral("再读一遍这一步（R）"));
    m_readAgain->setEnabled(canSpeak);
    connect(m_readAgain, &QPushButton::clicked, this, &CookWindow::readAgain);
    m_listButton = bigButton(QStringLiteral("全部用料"), QStringLiteral("CookIngredients"), header);
    m_listButton->setToolTip(QStringLiteral("显示或收起全部用料（L）"));
    connect(m_listButton, &QPushButton::clicked, this, &CookWindow::toggleIngredients);
    m_leave = bigButton(QStringLiteral("退出"), QStringLiteral("CookLeave"), header);
    m_leave->setToolTip(QStringLiteral("回到菜谱（Esc）；计时器会继续"));
    connect(m_leave, &QPushButton::clicked, this, &CookWindow::close);
    for (QWidget *w : {static_cast<QWidget *>(m_readAloud), static_cast<QWidget *>(m_readAgain),
                       static_cast<QWidget *>(m_listButton), static_cast<QWidget *>(m_leave)})
        row->addWidget(w);
}

QWidget *CookWindow::buildPrepCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("PrepCard"));
    auto *layout = new QVBoxLayout(card);
    m_prepTitle = new QLabel(QStringLiteral("准备：把用料备好，备好一样勾一样"), card);
    m_prepTitle->setWordWrap(true);
    layout->addWidget(m_prepTitle);
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("PrepTicks"));
    // The grid is parented to `inner` and found again later through inner->layout() in
    // fillPrepCard.
    new QGridLayout(inner);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    return card;
}

QWidget *CookWindow::buildStepCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("StepCard"));
    auto *row = new QHBoxLayout(card);
    m_prevText = new FitText(card);
    m_prevText->setObjectName(QStringLiteral("PreviousStep"));
    m_nextText = new FitText(card);
    m_nextText->setObjectName(QStringLiteral("NextStep"));
    for (FitText *side : {m_prevText, m_nextText}) {
        QPalette p = side->palette();
        QColor quiet = m_colours.text;
        // The side cards use the page text colour at 55% opacity to set them back from the current
        // step.
        quiet.setAlphaF(0.55);
        p.setColor(QPalette::WindowText, quiet);
        side->setPalette(p);
        side->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    auto *centre = new QVBoxLayout;
    m_stepText = new FitText(card);
    m_stepText->setObjectName(QStringLiteral("StepText"));
    m_stepText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    centre->addWidget(m_stepText, 1);
    m_timerButtons = new QHBoxLayout;
    centre->addLayout(m_timerButtons);
    m_uses = new QLabel(card);
    m_uses->setObjectName(QStringLiteral("StepIngredients"));
    m_uses->setWordWrap(true);
    centre->addWidget(m_uses);
    // Stretch 2:7:2 gives the current step most of the width.
    row->addWidget(m_prevText, 2);
    row->addLayout(centre, 7);
    row->addWidget(m_nextText, 2);
    return card;
}

QWidget *CookWindow::buildIngredientList()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("IngredientList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    m_fullList = new QLabel;
    m_fullList->setWordWrap(true);
    m_fullList->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(m_fullList);
    return scroll;
}

void CookWindow::fillPrepCard()
{
    auto *inner = m_prepCard->findChild<QWidget *>(QStringLiteral("PrepTicks"));
    // The static cast relies on buildPrepCard having given PrepTicks a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(inner->layout());
    QList<bool> ticked;
    // Tick states are saved by index before the boxes are deleted. A rebuild after a servings
    // change therefore keeps what was ticked. Boxes beyond the old count start unticked through
    // value().
    for (QCheckBox *box : std::as_const(m_ticks)) {
        ticked << box->isChecked();
        delete box;
    }
    m_ticks.clear();
    const QStringList lines = m_recipe.ingredientLines();
    for (int i = 0; i < lines.size(); ++i) {
        auto *box = new QCheckBox(m_recipe.ingredientText(i, m_servings), inner);
        box->setFocusPolicy(Qt::NoFocus);
        box->setChecked(ticked.value(i));
        // Two columns: line i goes to row i/2, column i%2. With 5 lines, rows 0 to 2 are used. The
        // stretch goes on row (5+1)/2 = 3, pushing the boxes to the top.
        grid->addWidget(box, i / 2, i % 2);
        m_ticks << box;
    }
    if (lines.isEmpty())
        grid->addWidget(new QLabel(QStringLiteral("这道菜没有写用料。"), inner), 0, 0);
    grid->setRowStretch(int(lines.size() + 1) / 2, 1);
}

void CookWindow::fillIngredientList()
{
    QStringList lines;
    for (int i = 0; i < m_recipe.ingredientLines().size(); ++i)
        lines << m_recipe.ingredientText(i, m_servings).toHtmlEscaped();
    const QString heading = ServingScale::factorHeading(m_servings);
    // An empty heading adds no brackets at all.
    m_fullList->setText(QStringLiteral("<b>全部用料%1</b><br>%2")
                            .arg(heading.isEmpty() ? QString() : QStringLiteral("（%1）").arg(heading),
                                 lines.join(QStringLiteral("<br>"))));
}

void CookWindow::showCard()
{
    const int steps = int(m_recipe.steps().size());
    // While the full list is shown it stays in front. Only the page behind it is chosen when the
    // list closes.
    if (m_stack->currentWidget() != m_listCard)
        m_stack->setCurrentWidget(m_card == 0 ? m_prepCard : m_stepCard);
    if (m_card == 0)
        m_counter->setText(QStringLiteral("准备 · 共%1步").arg(steps));
    else if (m_recipe.isTipCard(m_card))
        m_counter->setText(QStringLiteral("提示"));
    else
        m_counter->setText(QStringLiteral("第%1步 / 共%2步").arg(m_card).arg(steps));

    // Card -1 (before the preparation card) has no step and gives an empty side text.
    const auto sideText = [this](int card) -> QString {
        if (card == 0)
            return QStringLiteral("准备用料");
        const RecipeStep *s = m_recipe.cardStep(card);
        if (!s)
            return QString();
        return (m_recipe.isTipCard(card) ? QStringLiteral("提示\n") : QStringLiteral("第%1步\n").arg(card)) + s->text;
    };
    m_prevText->setText(sideText(m_card - 1));
    // The last card shows the closing line instead of a next card.
    m_nextText->setText(m_card + 1 < m_recipe.cardCount() ? sideText(m_card + 1) : QStringLiteral("做好了，开饭！"));

    // On the preparation card the step text and uses label are left as they were; that page is not
    // visible then.
    if (const RecipeStep *step = m_recipe.cardStep(m_card)) {
        m_stepText->setText(step->text);
        QStringList uses;
        for (const int line : m_recipe.ingredientsOfCard(m_card))
            uses << m_recipe.ingredientText(line, m_servings);
        m_uses->setText(uses.isEmpty() ? QString() : QStringLiteral("本步用料：") + uses.join(QStringLiteral("　")));
        m_uses->setVisible(!uses.isEmpty());
    }
    // Timer buttons are rebuilt on every card. takeAt also removes the trailing stretch, whose
    // widget is null.
    while (QLayoutItem *item = m_timerButtons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<StepDuration> durations = m_recipe.cardDurations(m_card);
    for (int i = 0; i < durations.size(); ++i) {
        const StepDuration &d = durations.at(i);
        QString caption = QStringLiteral("⏱ ") + TimerLengthText(d.seconds);
        if (d.fromRange)
            caption += QStringLiteral("（按%1的上限）").arg(d.label);
        auto *b = bigButton(caption, QStringLiteral("StepTimer"), m_stepCard);
        // The card is captured by value, and the last argument joins card and d.at with a colon.
        // For example, card 3 with at 12 gives "3:12".
        const int card = m_card;
        connect(b, &QPushButton::clicked, this, [this, card, d] {
            m_session->timers()->start(m_recipe.name(), card, d.verb, d.seconds,
                                       QStringLiteral("%1:%2").arg(card).arg(d.at));
        });
        m_timerButtons->addWidget(b);
    }
    m_timerButtons->addStretch(1);
    sizeTimerButtons();
    // The navigation buttons are disabled at either end of the cards.
    m_prevButton->setEnabled(m_card > 0);
    m_nextButton->setEnabled(m_card + 1 < m_recipe.cardCount());
}

void CookWindow::sizeTimerButtons()
{
    for (int i = 0; i < m_timerButtons->count(); ++i) {
        if (QWidget *w = m_timerButtons->itemAt(i)->widget()) {
            setPointSize(w, BodyPt * m_scale, true);
            // The minimum height follows the scaled font, so the buttons stay easy to hit when the
            // window shrinks.
            w->setMinimumHeight(int(BodyPt * m_scale * 2.6));
        }
    }
}

void CookWindow::goTo(int card)
{
    // Out-of-range or same-card calls do not move anything. If the full list is showing, they
    // still close it.
    if (card < 0 || card >= m_recipe.cardCount() || card == m_card) {
        if (m_stack->currentWidget() == m_listCard)
            toggleIngredients();
        return;
    }
    m_card = card;
    // The card is saved before the page is redrawn, so it is kept even if the window is closed
    // right after.
    m_session->setCardOf(m_recipe.name(), m_card);
    if (m_stack->currentWidget() == m_listCard)
        m_stack->setCurrentWidget(m_card == 0 ? m_prepCard : m_stepCard);
    showCard();
    if (m_session->readAloud())
        readAgain();
}

void CookWindow::setServings(double factor)
{
    // Only a factor listed by ServingScale::factors() is taken. Menu checks are matched by label
    // text, not by number.
    if (factor == m_servings || !ServingScale::factors().contains(factor))
        return;
    m_servings = factor;
    for (QAction *a : m_servingsButton->menu()->actions())
        a->setChecked(a->text() == ServingScale::factorLabel(factor));
    fillPrepCard();
    fillIngredientList();
    showCard();
    // fillPrepCard made new boxes with default fonts. applySizes(true) sizes them and also updates
    // the servings button text.
    applySizes(true);
    emit servingsChanged(factor);
}

int CookWindow::startFirstTimer()
{
    // Tips and the preparation card have no durations, so the T key starts nothing there and 0 is
    // returned. Otherwise only the first duration is used, and start's result is returned.
    const QList<StepDuration> durations = m_recipe.cardDurations(m_card);
    if (durations.isEmpty())
        return 0;
    const StepDuration &d = durations.first();
    return m_session->timers()->start(m_recipe.name(), m_card, d.verb, d.seconds,
                                      QStringLiteral("%1:%2").arg(m_card).arg(d.at));
}

QString CookWindow::cardSpeech() const
{
    // The preparation card reads every ingredient line at the current servings, joined by commas.
    if (m_card == 0) {
        QStringList lines;
        for (int i = 0; i < m_recipe.ingredientLines().size(); ++i)
            lines << m_recipe.ingredientText(i, m_servings);
        return QStringLiteral("准备用料，") + lines.join(QStringLiteral("，"));
    }
    const RecipeStep *step = m_recipe.cardStep(m_card);
    if (!step)
        return {};
    return (m_recipe.isTipCard(m_card) ? QStringLiteral("提示，") : QStringLiteral("第%1步，").arg(m_card))
        + step->text;
}

void CookWindow::readAgain()
{
    // m_spoke marks that this window has started speech. showEvent then does not read the card
    // again, and leave stops the voice only in that case.
    m_spoke = true;
    m_session->say(cardSpeech());
}

void CookWindow::toggleIngredients()
{
    if (m_stack->currentWidget() == m_listCard) {
        m_stack->setCurrentWidget(m_card == 0 ? m_prepCard : m_stepCard);
        m_listButton->setText(QStringLiteral("全部用料"));
    } else {
        m_stack->setCurrentWidget(m_listCard);
        m_listButton->setText(QStringLiteral("回到这一步"));
    }
}

bool CookWindow::showsIngredients() const
{
    return m_stack->currentWidget() == m_listCard;
}

double CookWindow::stepPointSize() const
{
    return m_stepText->shownPointSize();
}

QString CookWindow::noticeText() const
{
    // A hidden notice reads as empty even if it still holds old text.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void CookWindow::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
}

void CookWindow::applySizes(bool always)
{
    // One scale for everything, from the smaller side: the card must fit
    // on a low wide screen as well as on a tall one.
    const double scale = qMax(0.4, qMin(width() / 1920.0, height() / 1080.0));
    // A resize that leaves the scale unchanged does no work unless `always` is set.
    if (scale == m_scale && !always)
        return;
    m_scale = scale;
    m_stepText->setPointSize(StepPt * scale);
    m_prevText->setPointSize(SidePt * scale);
    m_nextText->setPointSize(SidePt * scale);
    setPointSize(m_counter, CounterPt * scale, true);
    setPointSize(m_uses, BodyPt * scale);
    setPointSize(m_fullList, BodyPt * scale);
    setPointSize(m_prepTitle, BodyPt * scale, true);
    for (QCheckBox *box : std::as_const(m_ticks)) {
        setPointSize(box, BodyPt * scale);
        // The check-box indicator is drawn at 1.6 times the text size, in pixels, through its
        // style sheet.
        const int side = int(BodyPt * scale * 1.6);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(side));
    }
    setPointSize(m_title, BarPt * scale * 1.2, true);
    m_strip->setTextPointSize(BarPt * scale);
    const int buttonHeight = int(BarPt * scale * 3);
    for (QWidget *w : {static_cast<QWidget *>(m_servingsButton), static_cast<QWidget *>(m_readAloud),
                       static_cast<QWidget *>(m_readAgain), static_cast<QWidget *>(m_listButton),
                       static_cast<QWidget *>(m_leave)}) {
        setPointSize(w, BarPt * scale);
        w->setMinimumHeight(buttonHeight);
    }
    // The servings label is refreshed here, which is why setServings must call applySizes after
    // changing m_servings.
    m_servingsButton->setText(QStringLiteral("份量 ") + ServingScale::factorLabel(m_servings));
    for (QPushButton *b : {m_prevButton, m_nextButton}) {
        setPointSize(b, BodyPt * scale, true);
        b->setMinimumHeight(int(BodyPt * scale * 3));
    }
    sizeTimerButtons();
    setPointSize(m_notice, BarPt * scale);
}

void CookWindow::showOn(QScreen *screen)
{
    // With a null screen the window goes full screen wherever it already is.
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
}

void CookWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Right, Space and PageDown go forward. Left, Backspace and PageUp go back.
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        next();
        break;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
        previous();
        break;
    case Qt::Key_Escape:
    // F11 closes as well as Escape, since the window is always full screen.
    case Qt::Key_F11:
        close();
        break;
    case Qt::Key_T:
        startFirstTimer();
        break;
    case Qt::Key_R:
        readAgain();
        break;
    case Qt::Key_L:
        toggleIngredients();
        break;
    default:
        // Unhandled keys go to the base class without being accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CookWindow::mousePressEvent(QMouseEvent *event)
{
    // A tap on the card itself: its left third goes back, its right third on.
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_stack->geometry().contains(at)) {
        // The thirds are of the window width, but only taps inside the card stack count. Taps in
        // the middle third fall through to the base class.
        if (at.x() < width() / 3) {
            previous();
            return;
        }
        if (at.x() > width() * 2 / 3) {
            next();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CookWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The base resize runs first, so width() and height() are already the new size when the scale
    // is computed.
    applySizes();
}

void CookWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen is held on every show, and released in leave.
    m_awake->hold(QStringLiteral("正在按步骤做菜"));
    // Reading happens only on the first show after a leave or construction, not on every re-show.
    if (m_session->readAloud() && !m_spoke)
        readAgain();
}

void CookWindow::closeEvent(QCloseEvent *event)
{
    // leave runs before the base close so the card is saved and the screen released before the
    // window is deleted.
    leave();
    QWidget::closeEvent(event);
}

void CookWindow::leave()
{
    m_session->setCardOf(m_recipe.name(), m_card);
    m_awake->release();
    if (m_spoke && m_session->voice())
        m_session->voice()->stop();
    // Resetting m_spoke means a later show reads the card again.
    m_spoke = false;
}
