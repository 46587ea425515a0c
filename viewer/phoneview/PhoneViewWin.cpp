/*
 * A dialog that turns the phone server on and off for the open library, shows its address and a QR
 * code of it, lists the connected phones and remembers per library whether serving starts by
 * itself. It owns the PhonePages and the PhoneServer built on them; every change ends in
 * showState(), which reads the server's state back into the widgets, and the server's
 * phonesChanged refreshes the phone list. The auto-open choice lives in phoneview.ini in the
 * program folder, in the AutoOpen section, one key per library.
 */
#include "PhoneViewWin.h"

#include "DataAccess.h"
#include "HomeNetwork.h"
#include "IniFileIO.h"
#include "PhoneCode.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("AutoOpen");

// Libraries are told apart by a hash of their name: a server setting may
// hold a host and user the file need not repeat.
QString libraryKey(const QString &library)
{
    // The key is the first 32 hex characters of the name's SHA-256; a library never set reads as
    // off.
    return QString::fromLatin1(QCryptographicHash::hash(library.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

bool TPhoneViewWin::autoOpen(const QString &iniPath, const QString &library)
{
    return IniFile(iniPath).readBool(Section, libraryKey(library), false);
}

bool TPhoneViewWin::setAutoOpen(const QString &iniPath, const QString &library, bool on, QString *error)
{
    IniFile ini(iniPath);
    ini.writeBool(Section, libraryKey(library), on);
    // The choice is kept only if the file can be written; save() reports why not through error.
    return ini.save(error);
}

TPhoneViewWin::TPhoneViewWin(TMainDataModule &store, const QString &appDir, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_iniPath(QDir(appDir).filePath(QStringLiteral("phoneview.ini")))
    , m_pages(store, appDir)
    , m_server(m_pages)
{
    setObjectName(QStringLiteral("PhoneViewWin"));
    setWindowTitle(QStringLiteral("手机查看"));

    ShareSwitch = new QCheckBox(QStringLiteral("在家里的网络上共享给手机"));
    ShareSwitch->setObjectName(QStringLiteral("ShareSwitch"));
    auto *hint = new QLabel(QStringLiteral("手机和这台电脑连在同一个家庭网络（同一个 Wi-Fi）上时，用手机相机扫下面的二维码，"
                                           "或在手机浏览器里输入下面的地址，就能看菜谱。"));
    hint->setWordWrap(true);
    AddressLabel = new QLabel;
    AddressLabel->setObjectName(QStringLiteral("AddressLabel"));
    AddressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddressLabel->setWordWrap(true);
    CodeImage = new QLabel;
    CodeImage->setObjectName(QStringLiteral("CodeImage"));
    CodeImage->setAlignment(Qt::AlignCenter);
    PhoneList = new QListWidget;
    PhoneList->setObjectName(QStringLiteral("PhoneList"));
    PhoneList->setMaximumHeight(110);
    NewAddressButton = new QPushButton(QStringLiteral("换一个地址"));
    NewAddressButton->setObjectName(QStringLiteral("NewAddressButton"));
    NewAddressButton->setToolTip(QStringLiteral("换一个新地址，已经连上的手机都会断开，要重新扫码"));
    AutoOpenBox = new QCheckBox(QStringLiteral("下次启动时自动打开"));
    AutoOpenBox->setObjectName(QStringLiteral("AutoOpenBox"));
    StatusLabel = new QLabel;
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("关闭"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ShareSwitch);
    layout->addWidget(hint);
    layout->addWidget(AddressLabel);
    layout->addWidget(CodeImage);
    layout->addWidget(new QLabel(QStringLiteral("现在连着的手机：")));
    layout->addWidget(PhoneList);
    layout->addWidget(NewAddressButton);
    layout->addWidget(AutoOpenBox);
    layout->addWidget(StatusLabel);
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(ShareSwitch, &QCheckBox::toggled, this, &TPhoneViewWin::switchTo);
    connect(NewAddressButton, &QPushButton::clicked, this, [this] {
        // The address and QR code are redrawn at once, since the old ones no longer open anything.
        m_server.newToken();
        showState();
    });
    connect(AutoOpenBox, &QCheckBox::toggled, this, [this](bool on) {
        QString error;
        // A failed save leaves a message naming the ini file; the box keeps the state the user
        // chose.
        if (!setAutoOpen(m_iniPath, m_store.libraryName(), on, &error))
            StatusLabel->setText(QStringLiteral("没能记下这个选择（%1）：%2。请检查程序文件夹是否可以写入。")
                                     .arg(QDir::toNativeSeparators(m_iniPath), error));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(&m_server, &PhoneServer::phonesChanged, this, &TPhoneViewWin::showPhones);
    showState();
}

void TPhoneViewWin::startIfAutoOpen()
{
    if (autoOpen(m_iniPath, m_store.libraryName()))
        switchTo(true);
}

void TPhoneViewWin::libraryChanged()
{
    // Serving stops because the lock was taken for the library that was open; sharing is not
    // restarted for the new one.
    m_server.stop();
    showState();
}

void TPhoneViewWin::switchTo(bool on)
{
    StatusLabel->clear();
    if (!on) {
        m_server.stop();
        showState();
        return;
    }
    // The key is set before start() so the lock taken is the current library's.
    m_server.setLibraryKey(m_store.libraryName());
    if (!m_server.start()) {
        StatusLabel->setText(m_server.failure() == PhoneServer::Failure::OtherViewerServes
                                 ? QStringLiteral("这个菜谱库已经由另一个打开着的看菜谱程序共享给手机了，"
                                                  "请在那个程序的“显示 > 手机查看…”里查看地址。")
                                 : QStringLiteral("没能在这台电脑的家庭网络地址上打开手机查看。请检查网络连接后再试。"));
    }
    // Run after a failure too, so the switch is unticked again.
    showState();
}

void TPhoneViewWin::showState()
{
    const bool running = m_server.isRunning();
    {
        // Signals are blocked so setting the boxes from state does not call switchTo() or rewrite
        // the ini file.
        const QSignalBlocker blockSwitch(ShareSwitch);
        ShareSwitch->setChecked(running);
        const QSignalBlocker blockBox(AutoOpenBox);
        AutoOpenBox->setChecked(autoOpen(m_iniPath, m_store.libraryName()));
    }
    NewAddressButton->setEnabled(running);
    if (!running) {
        AddressLabel->setText(QStringLiteral("没有共享：手机现在看不到这台电脑上的菜谱。"));
        CodeImage->clear();
        PhoneList->clear();
        return;
    }
    const QList<QHostAddress> listening = m_server.listeningAddresses();
    // HomeNetwork picks one listening address to show; when it is loopback, a note says only this
    // computer can open it.
    const QHostAddress host = HomeNetwork::addressForPhones(listening);
    const QString address = m_server.addressOn(host);
    QString text = address;
    if (host.isLoopback())
        text += QStringLiteral("\n这台电脑现在没有连上家庭网络，只有它自己能打开这个地址。");
    AddressLabel->setText(text);
    CodeImage->setPixmap(QPixmap::fromImage(PhoneCode::encode(address.toUtf8(), 5)));
    showPhones();
}

void TPhoneViewWin::showPhones()
{
    PhoneList->clear();
    for (const PhoneServer::Phone &phone : m_server.phones()) {
        PhoneList->addItem(QStringLiteral("%1（%2 个连接）").arg(phone.address.toString()).arg(phone.connections));
    }
}
