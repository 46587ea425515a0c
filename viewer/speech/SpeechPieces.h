#pragma once

#include <QString>
#include <QStringList>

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
