// Copies a UTF-8 text source into the program folder as GBK with CR LF
// line ends, the form the programs read: gbkcopy <in> <out>
#include "gbktext.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: gbkcopy <in> <out>\n");
        return 1;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gbkcopy: %s: %s\n", qPrintable(args[1]), qPrintable(in.errorString()));
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QString error;
    if (!SaveWholeFile(args[2], Gbk::encode(text), &error)) {
        std::fprintf(stderr, "gbkcopy: %s: %s\n", qPrintable(args[2]), qPrintable(error));
        return 1;
    }
    return 0;
}
