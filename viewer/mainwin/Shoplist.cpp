/*
 * Builds the shopping list window with four actions. Save writes the memo's lines as a GBK text
 * file with CR LF endings, Close closes the window, Phone codes hands the text to a TShoplistCodes
 * window, and Copy puts the same text on the clipboard. The buttons trigger the actions rather
 * than the slots, so each button and its action run the same code. The caller supplies askFileName
 * and showError; without askFileName, saving writes nothing and just closes the window. The window
 * is centred on its parent the first time it is shown and afterwards only kept on screen.
 */
#include "Shoplist.h"

#include "ScreenPlacement.h"
#include "ShoplistCodes.h"
#include "gbktext.h"
#include "savefile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TShoplistWin::TShoplistWin(const QString &appDir, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_appDir(appDir)
{
    setObjectName(QStringLiteral("ShoplistWin"));
    setWindowTitle(QStringLiteral("查看购物清单"));
    resize(320, 400);

    ShopListMemo = new QPlainTextEdit;
    ShopListMemo->setObjectName(QStringLiteral("ShopListMemo"));

    SaveShoplist = new QAction(QStringLiteral("保存"), this);
    SaveShoplist->setObjectName(QStringLiteral("SaveShoplist"));
    connect(SaveShoplist, &QAction::triggered, this, &TShoplistWin::SaveShoplistExecute);
    CloseShoplist = new QAction(QStringLiteral("关闭"), this);
    CloseShoplist->setObjectName(QStringLiteral("CloseShoplist"));
    connect(CloseShoplist, &QAction::triggered, this, &QWidget::close);

    SaveButton = new QPushButton(SaveShoplist->text());
    connect(SaveButton, &QPushButton::clicked, SaveShoplist, &QAction::trigger);
    CloseButton = new QPushButton(CloseShoplist->text());
    connect(CloseButton, &QPushButton::clicked, CloseShoplist, &QAction::trigger);

    PhoneCodes = new QAction(QStringLiteral("手机扫码"), this);
    PhoneCodes->setObjectName(QStringLiteral("PhoneCodes"));
    PhoneCodes->setToolTip(QStringLiteral("把清单变成二维码，用手机扫一扫带去菜市场"));
    connect(PhoneCodes, &QAction::triggered, this, &TShoplistWin::PhoneCodesExecute);
    CopyShoplist = new QAction(QStringLiteral("复制清单"), this);
    CopyShoplist->setObjectName(QStringLiteral("CopyShoplist"));
    CopyShoplist->setToolTip(QStringLiteral("把清单作为文字复制到剪贴板"));
    connect(CopyShoplist, &QAction::triggered, this, &TShoplistWin::CopyShoplistExecute);
    PhoneCodesButton = new QPushButton(PhoneCodes->text());
    PhoneCodesButton->setToolTip(PhoneCodes->toolTip());
    connect(PhoneCodesButton, &QPushButton::clicked, PhoneCodes, &QAction::trigger);
    CopyButton = new QPushButton(CopyShoplist->text());
    CopyButton->setToolTip(CopyShoplist->toolTip());
    connect(CopyButton, &QPushButton::clicked, CopyShoplist, &QAction::trigger);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PhoneCodesButton);
    buttons->addWidget(CopyButton);
    // The stretch pushes Save and Close to the right edge, away from the phone buttons.
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ShopListMemo, 1);
    layout->addLayout(buttons);
}

void TShoplistWin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events the system sends on its own, not from show(), leave the window where it is.
    if (event->spontaneous())
        return;
    if (!m_placed)
        ScreenPlacement::centreOn(this, parentWidget());
    else
        ScreenPlacement::keepOnScreen(this, parentWidget());
    // Set after the first placement, so later shows only keep the window on screen.
    m_placed = true;
}

void TShoplistWin::setLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    ShopListMemo->setPlainText(text);
}

QStringList TShoplistWin::lines() const
{
    const QString text = ShopListMemo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList result = text.split(QLatin1Char('\n'));
    // split leaves one empty string after a final line break: "egg\nsalt\n" gives ["egg", "salt",
    // ""] and then ["egg", "salt"]. Only that last one goes, so "a\n\n" keeps ["a", ""].
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

void TShoplistWin::SaveShoplistExecute()
{
    const QString folder = QDir(m_appDir).filePath(QStringLiteral("output"));
    // Made before asking, so the dialog can start in it.
    QDir().mkpath(folder);
    const QString path = askFileName ? askFileName(folder, QStringLiteral("购物清单.txt")) : QString();
    // An empty path means the user cancelled; the window still closes.
    if (!path.isEmpty()) {
        QString error;
        if (!WriteLines(path, lines(), &error)) {
            if (showError)
                showError(QStringLiteral("无法保存购物清单“%1”：%2\n原来的文件没有改动，请检查磁盘空间和写入权限后再试。")
                              .arg(QDir::toNativeSeparators(path), error));
            return;
        }
    }
    // Reached after a successful save or a cancel, not after a failed write.
    close();
}

QString TShoplistWin::phoneText() const
{
    QString text;
    for (const QString &line : lines())
        text += line + QLatin1Char('\n');
    return text;
}

void TShoplistWin::PhoneCodesExecute()
{
    // Made once, parented to this window, and reused on later clicks.
    if (!CodesWin)
        CodesWin = new TShoplistCodes(this);
    // When setText reports false, the codes window is not shown.
    if (!CodesWin->setText(phoneText()))
        return;
    CodesWin->show();
    CodesWin->raise();
    CodesWin->activateWindow();
}

void TShoplistWin::CopyShoplistExecute()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(phoneText());
}

bool TShoplistWin::WriteLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        // Each line is encoded on its own and ended with CR LF, so the last line has one too.
        bytes += Gbk::encode(line);
        bytes += "\r\n";
    }
    return SaveWholeFile(path, bytes, error);
}
