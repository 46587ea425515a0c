#include "PlainMessages.h"

#include <QAbstractButton>
#include <QDir>

void ShowPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool AskPlainYesNo(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes;
}

QString StoreOpenFailedText(const QString &databasePath, const QString &detail)
{
    return QStringLiteral("无法打开菜谱库“%1”。\n%2\n\n"
                          "文件可能已损坏、不是菜谱库文件，或正被其他程序使用。"
                          "请关闭其他程序后重新启动，或换回一个完好的 cookbook.mdb。")
        .arg(QDir::toNativeSeparators(databasePath), detail);
}

QString ServerUnreachableQuestion(const QString &server, const QString &detail)
{
    return QStringLiteral("无法打开共享菜谱库“%1”。\n%2\n\n"
                          "请检查服务器是否开着、网络是否连通、设置是否写对。\n"
                          "要改为打开本机的菜谱库吗？")
        .arg(server, detail);
}

QString ServerLibraryFailedText(const QString &server, const QString &detail)
{
    return QStringLiteral("无法打开共享菜谱库“%1”。\n%2\n\n"
                          "请检查服务器和网络，或在“显示 > 共享菜谱库…”里改用本机的菜谱库。")
        .arg(server, detail);
}
