#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

// The assistant's character file ("Merlin.acs"): one JSON document with
// the character's frame size, its drawings as SVG texts and its named
// animations as lists of (drawing, milliseconds). docs/character-format.md
// describes it.
struct AgentCharacterFile
{
    struct Step
    {
        QString frame;
        int ms = 0;
    };

    QString name;
    QSize size;
    QString rest;                       // drawing of the still character
    QHash<QString, QByteArray> frames;  // drawing name -> SVG text
    QHash<QString, QList<Step>> animations; // lower-case name -> steps
    QHash<QString, QString> animationNames; // lower-case name -> as written

    // Reads a character file; false and `error` set when it is not one.
    // Steps that name a missing drawing are kept: the player shows the
    // still drawing in their place.
    static bool parse(const QByteArray &bytes, AgentCharacterFile *out, QString *error);

    // The drawing as SVG that reaches nothing outside the file: elements
    // that point elsewhere (an <image> of a local file or a web address)
    // are left out, only "data:" and "#" references stay. Empty when the
    // text is not well-formed XML.
    static QByteArray selfContained(const QByteArray &svg);

    // Limits on what a file may hold; a larger file is not a character.
    static constexpr int MaxFrames = 512;
    static constexpr qsizetype MaxFrameBytes = 1 << 20;

    // The file form of the character.
    QByteArray toBytes() const;

    // Steps of an animation, the name compared without regard to case;
    // empty when the character has no such animation.
    QList<Step> animation(const QString &name) const;
};
