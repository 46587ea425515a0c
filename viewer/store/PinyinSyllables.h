#pragma once

// The toneless syllables of Mandarin as the pinyin reader spells them
// (ü written u), and the few interjections it may give ("m", "ng", "hm").
// The sound search narrows a key down by the syllables it can stand for;
// a spelled syllable that is not one of these is a case of its own.

#include <QByteArrayView>

namespace PinyinSyllables {

// Whether `letters` is a whole syllable of the list.
bool isSyllable(QByteArrayView letters);
// Whether `letters` (at least one letter) is the start of one.
bool startsSyllable(QByteArrayView letters);

} // namespace PinyinSyllables
