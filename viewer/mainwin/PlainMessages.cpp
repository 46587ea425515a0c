/*
 * Shows the viewer's message boxes with plain-text content cut to fit the screen and Chinese
 * button captions. It also builds the texts for a library or server that cannot be opened. Every
 * box text passes through fitted first; the text builders only compose sentences and leave showing
 * them to their callers.
 */
#include "PlainMessages.h"

#include <QAbstractButton>
#include <QDir>

namespace {

// A box never outgrows the screen, or its button goes with it: a text of
// too many or too long lines (an engine's word on each of a thousand
// hosts, a setting that lists them) is shown cut.
constexpr int MostLines = 20;
constexpr int LongestLine = 300;

QString fitted(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // This is computed before the cut, which would hide it: 25 lines give the first 20 plus a line
    // "……".
    const bool more = lines.size() > MostLines;
    lines = lines.mid(0, MostLines);
    for (QString &line : lines) {
        if (line.size() > LongestLine) {
            // If index 299 is the first half of a surrogate pair, keeping it would split the
            // character, so the cut moves back one and the pair goes whole.
            const qsizetype cut = line.at(LongestLine - 1).isHighSurrogate() ? LongestLine - 1 : LongestLine;
            // U+2026, a single ellipsis character, marks a shortened line.
            line = line.left(cut) + QChar(0x2026);
        }
    }
    if (more)
        lines << QStringLiteral("……");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void ShowPlainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    // The box has no title; only the icon and text tell what it is about.
    QMessageBox box(icon, QString(), fitted(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool AskPlainYesNo(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QString(), fitted(question), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // Anything but Yes, such as closing the box, counts as No.
    return box.exec() == QMessageBox::Yes;
}

QString StoreOpenFailedText(const QString &databasePath, const QString &detail)
{
    // A single arg call with two values fills %1 and %2 in one pass, so a '%' sequence inside the
    // path is not filled in again by detail.
    return QStringLiteral("无法打开菜谱库“%1”。\n%2\n\n"
                          "文件可能已损坏、不是菜谱库文件，或正被其他程序使用。"
                          "请关闭其他程序后重新启动，或换回一个完好的 cookbook.mdb。")
        .arg(QDir::toNativeSeparators(databasePath), detail);
}

QString ServerUnreachableQuestion(const QString &server, const QString &detail)
{
    // The server name is shown as given, without changing its separators.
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
