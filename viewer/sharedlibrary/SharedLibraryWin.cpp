/*
 * A dialog that picks where the viewer's library lives: a blank entry means the local library,
 * anything else is a server setting. Each time the dialog is shown, the edit is refilled from
 * currentServer, or from the ini file when that hook is unset. The test button hands the entry to
 * TMainDataModule::TestServerConnection and shows its report. The copy button confirms first, then
 * runs LibraryCopy::copyToServer under a cancellable progress dialog. accept acts only when the
 * trimmed entry differs from the running setting. It reopens through reopenLibrary first, and only
 * after that succeeds does it write the ini file.
 */
#include "SharedLibraryWin.h"

#include "DataAccess.h"
#include "LibraryCopy.h"
#include "LibrarySetting.h"
#include "PlainMessages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

TSharedLibraryWin::TSharedLibraryWin(const QString &appDir, const QString &iniPath, QWidget *parent)
    : QDialog(parent)
    , m_appDir(appDir)
    , m_iniPath(iniPath)
{
    setObjectName(QStringLiteral("SharedLibraryWin"));
    setWindowTitle(QStringLiteral("共享菜谱库"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("厨房、客厅和书房的电脑可以共用一个菜谱库：菜谱库放在家里的 PostgreSQL "
                                            "服务器上，在一台电脑上导入的菜谱、建的主题，其他电脑马上都能看到。"
                                            "下面留空就使用本机的菜谱库。"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    ServerEdit = new QLineEdit(this);
    ServerEdit->setObjectName(QStringLiteral("ServerEdit"));
    ServerEdit->setPlaceholderText(QStringLiteral("例如 service=kitchen 或 host=192.168.1.10 dbname=recipes user=mama"));
    form->addRow(QStringLiteral("服务器："), ServerEdit);
    layout->addLayout(form);
    auto *note = new QLabel(QStringLiteral("密码不要写在这里：本程序不保存密码。请把密码写进 libpq 的密码文件"
                                           "（~/.pgpass），服务名写进 ~/.pg_service.conf，写法见帮助里的“共享菜谱库”一页。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *actions = new QHBoxLayout;
    TestButton = new QPushButton(QStringLiteral("测试连接"), this);
    CopyButton = new QPushButton(QStringLiteral("把本机菜谱库复制过去…"), this);
    CopyButton->setToolTip(QStringLiteral("只能复制到空的共享菜谱库，只需要做一次"));
    // Enter keeps meaning 确定 after a test or a copy.
    TestButton->setAutoDefault(false);
    CopyButton->setAutoDefault(false);
    actions->addWidget(TestButton);
    actions->addWidget(CopyButton);
    actions->addStretch();
    layout->addLayout(actions);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    // Plain text, so a report or error that contains markup characters is shown exactly as given.
    StatusLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(StatusLabel);
    layout->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSharedLibraryWin::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TestButton, &QPushButton::clicked, this, &TSharedLibraryWin::TestConnectionExecute);
    connect(CopyButton, &QPushButton::clicked, this, &TSharedLibraryWin::CopyLocalLibraryExecute);
    // A blank entry disables both buttons. Any edit clears the status, so a report never describes
    // a different entry from the one shown.
    connect(ServerEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        CopyButton->setEnabled(!text.trimmed().isEmpty());
        TestButton->setEnabled(!text.trimmed().isEmpty());
        StatusLabel->clear();
    });
    resize(560, sizeHint().height());
}

void TSharedLibraryWin::showEvent(QShowEvent *event)
{
    // Prefers the setting the viewer actually runs on over the file, so a command-line override
    // shows here. Refilling on every show drops whatever was typed before a Cancel.
    ServerEdit->setText(currentServer ? currentServer() : LibrarySetting::server(m_iniPath));
    StatusLabel->clear();
    QDialog::showEvent(event);
}

void TSharedLibraryWin::TestConnectionExecute()
{
    StatusLabel->setText(QStringLiteral("正在连接…"));
    // The connection test runs synchronously and blocks the event loop, so the wait cursor is the
    // only feedback until the report comes back. The cursor is restored before the report is
    // shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString report;
    TMainDataModule::TestServerConnection(ServerEdit->text(), &report);
    QApplication::restoreOverrideCursor();
    StatusLabel->setText(report);
}

void TSharedLibraryWin::CopyLocalLibraryExecute()
{
    const QString server = ServerEdit->text().trimmed();
    // A blank entry has no server to copy to.
    if (server.isEmpty())
        return;
    if (!AskPlainYesNo(this, QStringLiteral("把本机菜谱库的全部菜谱、主题和导入记录复制到共享菜谱库“%1”吗？\n"
                                            "只能复制到空的共享菜谱库；复制不完整时什么都不会留下。")
                                 .arg(TMainDataModule::shownServer(server))))
        return;
    // The range runs from 0 to 100 percent. A minimum duration of 0 shows the dialog at once, and
    // window modality keeps this dialog from being used during the copy.
    QProgressDialog progress(QStringLiteral("正在复制本机菜谱库…"), QStringLiteral("取消"), 0, 100, this);
    progress.setWindowTitle(QStringLiteral("共享菜谱库"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QString error;
    const LibraryCopy::Outcome outcome = LibraryCopy::copyToServer(
        m_appDir, server,
        [&progress](qint64 done, qint64 total) {
            // Computed in qint64 before narrowing, so large byte counts do not overflow. For
            // example, 250 of 1000 gives 25. A total of 0 counts as finished, which shows 100.
            progress.setValue(total > 0 ? int(done * 100 / total) : 100);
            // The copy runs on this thread, so processing events here is what lets the progress
            // dialog repaint and its cancel button be clicked. Returning false tells copyToServer
            // to stop.
            QApplication::processEvents();
            return !progress.wasCanceled();
        },
        &error);
    // Hides the progress dialog before any status or message box appears.
    progress.reset();
    switch (outcome) {
    case LibraryCopy::Outcome::Copied:
        StatusLabel->setText(QStringLiteral("本机菜谱库已经复制到共享菜谱库。"));
        ShowPlainMessage(this, QMessageBox::Information,
                         QStringLiteral("本机菜谱库已经复制到共享菜谱库“%1”。").arg(TMainDataModule::shownServer(server)));
        break;
    case LibraryCopy::Outcome::Cancelled:
        StatusLabel->setText(QStringLiteral("复制已取消，共享菜谱库里什么都没有留下。"));
        break;
    case LibraryCopy::Outcome::ServerNotEmpty:
    // Both outcomes report the text that copyToServer put into error, in the status line and in a
    // warning box.
    case LibraryCopy::Outcome::Failed:
        StatusLabel->setText(error);
        ShowPlainMessage(this, QMessageBox::Warning, QStringLiteral("没有复制本机菜谱库。\n%1").arg(error));
        break;
    }
}

void TSharedLibraryWin::accept()
{
    const QString server = ServerEdit->text().trimmed();
    // When currentServer is unset, the running setting counts as blank, so any non-blank entry
    // counts as a change.
    const QString current = currentServer ? currentServer() : QString();
    if (server != current) {
        QString error;
        // The library is reopened before the setting is saved. On failure the method returns
        // without QDialog::accept, so the dialog stays open and the file is left unchanged. When
        // reopenLibrary is unset, this step is skipped.
        if (reopenLibrary && !reopenLibrary(server, &error)) {
            ShowPlainMessage(this, QMessageBox::Warning,
                             QStringLiteral("无法改用这个菜谱库，设置没有改变。\n%1").arg(error));
            return;
        }
        // A failed save only warns: the library has already been switched for this run, and the
        // dialog still closes.
        if (!LibrarySetting::setServer(m_iniPath, server, &error)) {
            ShowPlainMessage(this, QMessageBox::Warning,
                             QStringLiteral("无法保存设置文件“%1”（%2）。这次改用的菜谱库下次启动时不会保留。")
                                 .arg(m_iniPath, error));
        }
    }
    QDialog::accept();
}
