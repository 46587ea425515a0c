#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A text as the synthesiser takes it: in pieces of about a sentence, so
// that the first sound of a long text comes as quickly as that of a short
// one and a stop takes effect within one piece.
//
// Quantities a cook writes are put the way they are said ("1/2" as
// 2分之1, "5-6" as 5到6); control characters become spaces; a piece with
// nothing to say (only spaces, punctuation or symbols) is left out. A
// piece ends after a sentence mark or a line end and is at most
// `maxChars` long before that rewriting, cut at a comma or space where
// one is near and never inside a character of two UTF-16 units.
class SpeechPieceCutter
{
public:
    explicit SpeechPieceCutter(QString text, int maxChars = 100);

    // The next piece; false when the text is used up. Each call looks only
    // at the text of that piece.
    bool next(QString *piece);

private:
    QString m_text;
    qsizetype m_pos = 0;
    int m_maxChars;
};

// All pieces of `text` at once.
QStringList SpeechPieces(const QString &text, int maxChars = 100);

// The pieces of a text given in parts, one after the other. A part is
// made only when the pieces come to it, and it ends a piece: cut it where
// a line ends, and the pieces are those of the whole text.
class SpeechPieceWalk
{
public:
    using Part = std::function<QString()>;

    explicit SpeechPieceWalk(std::vector<Part> parts = {}, int maxChars = 100);

    // The next piece; false when every part is used up.
    bool next(QString *piece);
    // The same, but making no part after the one at hand (the first, when
    // none is at hand yet): a caller that may look at little stops there,
    // and next() goes on from where it stopped.
    bool nextInPart(QString *piece);

private:
    std::vector<Part> m_parts;
    size_t m_nextPart = 0;
    std::optional<SpeechPieceCutter> m_cutter;
    int m_maxChars;
};
