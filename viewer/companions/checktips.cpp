// checktips <tips.xml>: refuses a tips document that breaks the rules the
// viewer's built-in document keeps (see CheckTipsDocument).
#include "TipsDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: checktips <tips.xml>\n";
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) {
        err << argv[1] << ": " << f.errorString() << "\n";
        return 1;
    }
    QString error;
    const TipsDocument doc = TipsDocument::parse(f.readAll(), &error);
    if (!error.isEmpty()) {
        err << argv[1] << ": " << error << "\n";
        return 1;
    }
    const QStringList problems = CheckTipsDocument(doc);
    for (const QString &p : problems)
        err << argv[1] << ": " << p << "\n";
    return problems.isEmpty() ? 0 : 1;
}
