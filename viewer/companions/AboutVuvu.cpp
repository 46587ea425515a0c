#include "AboutVuvu.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>

QSplashScreen *ShowSplash()
{
    QPixmap pix(420, 240);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 0, pix.height());
    g.setColorAt(0, QColor(0xF4, 0xFA, 0xF0));
    g.setColorAt(1, QColor(0xCF, 0xE6, 0xC8));
    p.fillRect(pix.rect(), g);
    p.setPen(QColor(0x3A, 0x6B, 0x35));
    QFont title = QApplication::font();
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 60, pix.width(), 60), Qt::AlignCenter, QStringLiteral("Vuvu美食菜谱"));
    QFont small = QApplication::font();
    small.setPointSize(11);
    p.setFont(small);
    p.drawText(QRect(0, 130, pix.width(), 30), Qt::AlignCenter, QStringLiteral("正在打开菜谱库……"));
    p.end();
    auto *splash = new QSplashScreen(pix);
    splash->show();
    QApplication::processEvents();
    return splash;
}
