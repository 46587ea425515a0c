/*
 * Shows a frameless, always-on-top tips dialog sized to the screen, papered with a drawn tile,
 * with a strip to drag it by and a close button. The constructor scales every size from a
 * 1024-pixel design width and lays out the strip, the title label, the read-only text and a bottom
 * bar. Each showing centres the window on its parent, keeps it on that screen and draws a fresh
 * random tip; the "next" button draws another. The check box reports every change through
 * showAtStartChanged, and its state is written to the settings file whenever the dialog closes
 * through done().
 */
#include "ShowTip.h"

#include "IniFileIO.h"
#include "ProgramDir.h"
#include "TipsDocument.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The screen width the sizes below were laid out for; other widths scale them in proportion.
constexpr int DesignWidth = 1024;
constexpr int DesignMemoSize = 11;
const QColor PaperColour(216, 224, 248);
const QColor StripColour(65, 105, 225);

// Falls back to the primary screen, and to the design width when there is no screen at all, which
// gives a scale of exactly 1.
int screenWidth(const QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size().width() : DesignWidth;
}

// Bold, with setFamilies letting Qt take the first of these families that is installed, so the
// label looks alike across platforms.
QFont kaiFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    f.setBold(true);
    return f;
}

} // namespace

TTipForm::TTipForm(const QString &appDir, bool showAtStart, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_appDir(appDir)
    , m_tile(backgroundTile())
{
    setObjectName(QStringLiteral("TipForm"));
    setWindowTitle(QStringLiteral("厨房小窍门"));

    const int width = screenWidth(this);
    // E.g. a 1280-pixel screen gives 1.25, so the window becomes 425 by 263 (262.5 rounded).
    const double scale = width == DesignWidth ? 1.0 : double(width) / DesignWidth;
    const auto px = [scale](int v) { return qRound(v * scale); };
    // The size is fixed, so a long tip never grows the window; the text box scrolls instead.
    setFixedSize(px(340), px(210));

    Title = new QWidget(this);
    Title->setObjectName(QStringLiteral("Title"));
    // Without auto-fill the strip would not paint its palette colour and the tiled paper would
    // show through it.
    Title->setAutoFillBackground(true);
    QPalette stripPalette = Title->palette();
    stripPalette.setColor(QPalette::Window, StripColour);
    Title->setPalette(stripPalette);
    Title->setFixedHeight(px(14));

    BitBtn1 = new QToolButton(Title);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoRaise(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    BitBtn1->setFixedSize(px(14), px(14));
    BitBtn1->setIconSize(QSize(px(12), px(12)));
    BitBtn1->setToolTip(QStringLiteral("关闭"));
    connect(BitBtn1, &QToolButton::clicked, this, &QWidget::close);

    // Only the fonts stay out of the scaling; their sizes depend on the width alone.
    const FontSizes sizes = fontSizesFor(width, DesignMemoSize);

    Label1 = new QLabel(QStringLiteral("厨房小窍门"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = kaiFont();
    labelFont.setPointSize(sizes.label);
    Label1->setFont(labelFont);
    // A transparent background lets the tiled paper show behind the title.
    Label1->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text box never takes the focus; it always passes on to the check box.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, PaperColour);
    memoPalette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(memoPalette);
    QFont memoFont = Memo1->font();
    memoFont.setPointSize(sizes.memo);
    Memo1->setFont(memoFont);

    IfShowCheckBox = new QCheckBox(QStringLiteral("下次启动时显示"), this);
    IfShowCheckBox->setObjectName(QStringLiteral("IfShowCheckBox"));
    IfShowCheckBox->setChecked(showAtStart);
    // The callback is checked first, so the form also works when nobody has set one.
    connect(IfShowCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (showAtStartChanged)
            showAtStartChanged(on);
    });

    ToolButton1 = new QToolButton(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral("下一条"));
    ToolButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButton1->setAutoRaise(true);
    // Each click replaces the title and text with a new random pick, which may be the same tip
    // again.
    connect(ToolButton1, &QToolButton::clicked, this, &TTipForm::GetTip);

    // Presses on the strip itself are left to the window, which treats
    // them as its caption and moves.
    auto *strip = new QHBoxLayout(Title);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch(1);
    strip->addWidget(BitBtn1);

    auto *toolBar = new QHBoxLayout;
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->addWidget(IfShowCheckBox);
    toolBar->addStretch(1);
    toolBar->addWidget(ToolButton1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(px(14), px(6), px(14), px(8));
    body->setSpacing(px(4));
    body->addWidget(Label1);
    body->addWidget(Memo1, 1);
    body->addLayout(toolBar);

    // Zero margins and spacing make the strip run edge to edge along the top.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Title);
    layout->addLayout(body, 1);
}

TTipForm::FontSizes TTipForm::fontSizesFor(int width, int designMemoSize)
{
    // Fonts keep their design size whatever the screen; the title is three
    // points larger than the text. The 800-pixel screen alone gets a
    // smaller text so that a long tip still fits the smaller window.
    FontSizes sizes{designMemoSize, designMemoSize + 3};
    // E.g. with a design size of 11, an 800-pixel screen gives 8 and 14, and any other width gives
    // 11 and 14.
    if (width == 800)
        sizes.memo = 8;
    return sizes;
}

QPixmap TTipForm::backgroundTile()
{
    QPixmap tile(48, 48);
    tile.fill(PaperColour);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint lattice with a small four-petal flower at each crossing, like
    // the printed paper lining a kitchen drawer.
    p.setPen(QPen(QColor(200, 211, 242), 1));
    // The four lines join the midpoints of the tile's edges into a diamond, so tiles laid side by
    // side continue the lattice across their seams.
    p.drawLine(0, 24, 24, 0);
    p.drawLine(24, 48, 48, 24);
    p.drawLine(24, 0, 48, 24);
    p.drawLine(0, 24, 24, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(228, 234, 252));
    // Flowers sit at the centre and at all four corners; each tile draws a quarter of a corner
    // flower, and the four tiles meeting there complete it.
    for (const QPointF c : {QPointF(24, 24), QPointF(0, 0), QPointF(48, 0), QPointF(0, 48), QPointF(48, 48)}) {
        for (int k = 0; k < 4; ++k) {
            // k puts the petals to the right, left, below and above the centre, each 3 units away.
            const qreal dx = (k == 0 ? 3 : k == 1 ? -3 : 0);
            const qreal dy = (k == 2 ? 3 : k == 3 ? -3 : 0);
            p.drawEllipse(c + QPointF(dx, dy), 2.4, 2.4);
        }
        // The darker heart is drawn after the petals so it lies on top; the brush is then reset
        // for the next flower's petals.
        p.setBrush(QColor(196, 208, 240));
        p.drawEllipse(c, 1.4, 1.4);
        p.setBrush(QColor(228, 234, 252));
    }
    return tile;
}

void TTipForm::GetTip()
{
    const TSingleTip t = PickRandomTip();
    Memo1->setPlainText(t.TipText);
    Label1->setText(t.TipTitle);
}

void TTipForm::done(int result)
{
    // Every way of closing the dialog, the close button included, passes through done() by way of
    // accept or reject, so the check box state is stored each time.
    IniFile ini(ProgramDir::cookbookIni(m_appDir));
    ini.writeBool(QStringLiteral("Tip"), QStringLiteral("IfShowTip"), IfShowCheckBox->isChecked());
    ini.save();
    QDialog::done(result);
}

void TTipForm::paintEvent(QPaintEvent *)
{
    // Tiles are laid from the top-left, and the last row and column are clipped at the window
    // edge; the strip and the text box paint their own backgrounds over the paper.
    QPainter p(this);
    for (int y = 0; y < height(); y += m_tile.height())
        for (int x = 0; x < width(); x += m_tile.width())
            p.drawPixmap(x, y, m_tile);
}

void TTipForm::showEvent(QShowEvent *event)
{
    // With no parent the window stays wherever the system places it.
    if (QWidget *main = parentWidget()) {
        // Centred on the main window, and wholly on the screen that holds it.
        QRect place(main->geometry().center() - rect().center(), size());
        if (const QScreen *screen = main->screen()) {
            const QRect area = screen->availableGeometry();
            // Right and bottom are clamped first, then left and top, so a window larger than the
            // area ends up aligned to the area's top-left corner.
            place.moveRight(qMin(place.right(), area.right()));
            place.moveBottom(qMin(place.bottom(), area.bottom()));
            place.moveLeft(qMax(place.left(), area.left()));
            place.moveTop(qMax(place.top(), area.top()));
        }
        move(place.topLeft());
    }
    // Every showing draws a fresh tip rather than keeping the last one.
    GetTip();
    IfShowCheckBox->setFocus();
    QDialog::showEvent(event);
}

void TTipForm::mousePressEvent(QMouseEvent *event)
{
    // Presses on the close button are taken by the button itself; any other left press within the
    // strip's height starts a drag.
    if (event->button() == Qt::LeftButton && event->position().y() < Title->height()) {
        m_dragging = true;
        // The cursor's offset from the frame's corner is kept so the window follows the cursor
        // without jumping.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TTipForm::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TTipForm::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button release ends a drag.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
