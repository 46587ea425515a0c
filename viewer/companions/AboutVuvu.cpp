/*
 * Builds a frameless, fixed-size dialog that serves both as splash screen and as about box. It
 * shows a drawn SVG picture, name, version and notice texts, plus an icon and a mail address taken
 * from the cookbook settings. Positions are laid out for a 1024-pixel-wide screen and scaled to
 * the primary screen's width. Releases on the icon and the address reach eventFilter and open
 * their URL through the openUrl callback. A left press on the background closes the box only once
 * mainReady reports true.
 */
#include "AboutVuvu.h"

#include "OutputLinks.h"
#include "ProgramDir.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>

namespace {

constexpr int DesignWidth = 1024;

// The renderer paints the whole SVG onto the transparent pixmap, stretched to its size.
QPixmap svgPicture(const QString &resource, const QSize &size)
{
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter p(&pix);
    renderer.render(&p);
    return pix;
}

// The program's little icon: a chef's hat over a spoon.
QPixmap programIcon(int side)
{
    QPixmap pix(side, side);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 40.0, side / 40.0);
    p.setPen(QPen(QColor(90, 60, 40), 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 12, 12));
    p.drawEllipse(QRectF(14, 3, 13, 13));
    p.drawEllipse(QRectF(22, 6, 12, 12));
    p.drawRect(QRectF(10, 14, 20, 12));
    p.setBrush(QColor(200, 60, 40));
    p.drawRect(QRectF(10, 26, 20, 4));
    p.setBrush(QColor(150, 100, 50));
    p.drawEllipse(QRectF(16, 31, 8, 6));
    return pix;
}

// Several families are given so Qt falls back to the first one installed.
QFont fontOf(const QStringList &families, int size, bool bold = false)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

} // namespace

TAboutBox::TAboutBox(const QString &appDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于Vuvu美食菜谱"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(233, 150, 122));
    setPalette(pal);

    // The same settings, and the same rules, as the menu's link commands.
    const OutputLinks links = ReadOutputLinks(ProgramDir::cookbookIni(appDir));
    m_webSite = links.webSite;
    m_mail = links.mail;

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->size().width() : DesignWidth;
    // Example: a 1280-wide screen gives scale 1.25, so the 440×260 box becomes 550×325.
    const double scale = width == DesignWidth ? 1.0 : double(width) / DesignWidth;
    const auto at = [scale](int x, int y, int w, int h) {
        return QRect(qRound(x * scale), qRound(y * scale), qRound(w * scale), qRound(h * scale));
    };
    // Small screens of 800 pixels leave the right-hand texts a little room.
    const int shift = width == 800 ? 10 : 0;
    // The address moves 15 design units left, the other texts 10; both shifts apply before
    // scaling.
    const int mailShift = width == 800 ? 15 : 0;

    setFixedSize(at(0, 0, 440, 260).size());

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(at(14, 20, 150, 220));
    Image1->setScaledContents(true);
    // Rendered at twice the label's size and shrunk by setScaledContents, so the picture is
    // reduced rather than enlarged.
    Image1->setPixmap(svgPicture(QStringLiteral(":/companions/product.svg"), Image1->size() * 2));

    ProductName = new QLabel(QStringLiteral("Vuvu美食菜谱"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(at(184, 28, 250, 44));
    ProductName->setFont(fontOf({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                                 QStringLiteral("Noto Serif CJK SC")}, 22, true));
    ProductName->setStyleSheet(QStringLiteral("color: #5a1e0e;"));

    const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK SC")};
    Version = new QLabel(QStringLiteral("%1 版").arg(QStringLiteral(KS_VERSION)), this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(at(188 - shift, 80, 200, 22));
    Version->setFont(fontOf(arial, 11));

    Notice = new QLabel(QStringLiteral("家常菜谱随手翻，一日三餐有滋味。本软件免费使用，欢迎与亲友分享。"), this);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setGeometry(at(188 - shift, 106, 236, 54));
    Notice->setWordWrap(true);
    Notice->setFont(fontOf(arial, 9));

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(at(188, 176, 40, 40));
    ProgramIcon->setPixmap(programIcon(ProgramIcon->width()));
    ProgramIcon->setCursor(Qt::PointingHandCursor);
    ProgramIcon->setToolTip(m_webSite);
    // The icon is hidden unless the web-site setting yields a valid URL; the click handler checks
    // again.
    ProgramIcon->setVisible(WebLinkUrl(m_webSite).isValid());

    // The address as a reader writes it, without the "mailto:" a setting may hold.
    Label1 = new QLabel(MailLinkUrl(m_mail).path(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(at(236 - mailShift, 188, 196, 22));
    QFont mailFont = fontOf(arial, 10);
    mailFont.setUnderline(true);
    Label1->setFont(mailFont);
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setVisible(MailLinkUrl(m_mail).isValid());

    // Clicks on the picture and the texts are theirs: only the background
    // closes the box.
    for (QLabel *child : {Image1, ProductName, Version, Notice, ProgramIcon, Label1}) {
        child->setAttribute(Qt::WA_NoMousePropagation);
        // The dialog receives its children's events through eventFilter, where the icon and
        // address clicks are handled.
        child->installEventFilter(this);
    }
}

void TAboutBox::ShowAsSplash()
{
    // repaint and processEvents paint the box at once, so it appears before the caller's work
    // continues.
    show();
    repaint();
    QApplication::processEvents();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // Centred on the screen and in front, as splash and as about box alike.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void TAboutBox::mousePressEvent(QMouseEvent *event)
{
    // While mainReady is unset or false, presses go to QDialog, so the box cannot be dismissed
    // early; once ready, a modal box accepts and a modeless one hides.
    if (event->button() == Qt::LeftButton && mainReady && mainReady()) {
        if (isModal())
            accept();
        else
            hide();
        return;
    }
    QDialog::mousePressEvent(event);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the left button's release, not its press.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ProgramIcon)
            ProgramIconClick();
        else if (watched == Label1)
            Label1Click();
    }
    // The event is always passed on, so the labels still receive it.
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::ProgramIconClick()
{
    const QUrl url = WebLinkUrl(m_webSite);
    if (url.isValid() && openUrl)
        openUrl(url);
}

void TAboutBox::Label1Click()
{
    const QUrl url = MailLinkUrl(m_mail);
    if (url.isValid() && openUrl)
        openUrl(url);
}
