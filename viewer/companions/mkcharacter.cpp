// mkcharacter <manifest.json> <frames folder> <out.acs>: packs the
// character's drawings and animation list into one character file.
#include "AgentCharacterFile.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Exit status is 2 for wrong usage and 1 for every other failure. Each failure returns before the
// call that writes the output, so a bad manifest or drawing leaves the output path untouched.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: mkcharacter <manifest.json> <frames folder> <out.acs>\n";
        return 2;
    }
    QFile manifestFile(QString::fromLocal8Bit(argv[1]));
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        err << argv[1] << ": " << manifestFile.errorString() << "\n";
        return 1;
    }
    // A manifest that is not a JSON object becomes an empty object here. The parse call below then
    // decides what is missing.
    QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    // These two keys overwrite whatever the manifest holds, so the packed bytes always carry the
    // format tag and version the reader looks for.
    manifest.insert(QLatin1String("format"), QLatin1String("KitchenShelf character"));
    manifest.insert(QLatin1String("version"), 1);

    // Every drawing the folder holds goes in; the reader checks the rest.
    const QDir frames(QString::fromLocal8Bit(argv[2]));
    QJsonObject frameObject;
    for (const QString &file : frames.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        QFile f(frames.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            err << f.fileName() << ": " << f.errorString() << "\n";
            return 1;
        }
        // Each drawing is keyed by its file name without the last suffix: "wave.svg" becomes
        // "wave", the name animation steps must use. The SVG is stored as UTF-8 text.
        frameObject.insert(QFileInfo(file).completeBaseName(), QString::fromUtf8(f.readAll()));
    }
    manifest.insert(QLatin1String("frames"), frameObject);

    // The same compact bytes are both checked by parse and written out, so the saved file is
    // exactly what the reader accepted.
    const QByteArray bytes = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    AgentCharacterFile character;
    QString error;
    if (!AgentCharacterFile::parse(bytes, &character, &error)) {
        err << argv[1] << ": " << error << "\n";
        return 1;
    }
    // Every step of every animation must name a drawing that the frames object holds. The first
    // one that does not stops the run before anything is written.
    for (auto it = character.animations.cbegin(); it != character.animations.cend(); ++it)
        for (const AgentCharacterFile::Step &s : it.value())
            if (!character.frames.contains(s.frame)) {
                err << argv[1] << ": animation " << it.key() << " uses the missing drawing " << s.frame << "\n";
                return 1;
            }
    QString reason;
    if (!SaveWholeFile(QString::fromLocal8Bit(argv[3]), bytes, &reason)) {
        err << argv[3] << ": " << reason << "\n";
        return 1;
    }
    return 0;
}
