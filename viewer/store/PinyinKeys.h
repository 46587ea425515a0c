#pragma once

// Searching Chinese text by how it sounds: the toneless pinyin of dish
// names and ingredient texts, and search keys typed as pinyin, initials or
// traditional characters. No SQL here; the store keeps what this computes.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// What the store keeps beside a recipe. A spelled text holds the syllables
// of each run of Han characters separated by ' ', and '/' where anything
// else (a digit, a letter, a blank, a line end) broke the run: "土豆 2个"
// is "tu dou/ge". Initials follow the same runs: "td/g".
struct RecipeKeys
{
    QByteArray namePinyin;
    QByteArray nameInitials;
    QByteArray sourcePinyin;
};

// Readings come from ICU ("Han-Latin; Latin-ASCII"), one character at a
// time and each asked once, since ICU takes far longer per call than a
// lookup. A table of our own replaces ICU's reading of characters and
// words that dish names read otherwise (参 in 海参 is shen, not can).
class PinyinReader
{
public:
    // Uses the override table built into the program.
    PinyinReader();
    // Uses the given table text (see parseOverrides).
    explicit PinyinReader(const QString &overrideTable);
    ~PinyinReader();
    PinyinReader(const PinyinReader &) = delete;
    PinyinReader &operator=(const PinyinReader &) = delete;

    // The reader the store uses for its searches and imports.
    static PinyinReader &shared();

    // The override table as shipped (UTF-8 text).
    static QString builtInOverrides();
    // Reads an override table: one entry a line, the characters, blanks,
    // then one toneless syllable of a-z for each character; '#' starts a
    // comment line. Lines that do not follow this come back in `bad`.
    static QHash<QString, QByteArray> parseOverrides(const QString &table, QStringList *bad = nullptr);

    QByteArray spell(QStringView text);
    static QByteArray initialsOf(QByteArrayView spelled);
    RecipeKeys keysFor(const QString &name, const QString &sourceText);

    // The key with traditional characters made simplified ("雞" -> "鸡").
    QString simplified(const QString &key);

private:
    const QByteArray &syllableOf(char32_t c);

    struct Override
    {
        QString word;
        QByteArray syllables; // separated by ' '
    };
    // ICU's transliterators, each made when first needed: making one
    // takes a noticeable moment.
    struct Transliterators;
    std::unique_ptr<Transliterators> m_icu;
    QHash<char32_t, QByteArray> m_syllables;
    // By first character, longest word first.
    QHash<QChar, QList<Override>> m_overrides;
};

// A search key as the letters it asks for: full-width letters and upper
// case folded, Han characters replaced by their syllables, blanks, digits
// (tone numbers) and punctuation dropped. "宫保 JD" asks for "gongbaojd".
// ü, which spelled texts write as u, may be typed as v, ü or "u:", so
// "lvdou", "lüdou" and "lu:dou" ask for "ludou" and find 绿豆 (and, as
// "ludou" does, 卤豆 too).
class PinyinKey
{
public:
    PinyinKey() = default;
    // Empty, which matches nothing, unless the key holds a Latin letter:
    // a key of Chinese characters is searched by its characters only.
    PinyinKey(const QString &key, PinyinReader &reader);

    bool isEmpty() const { return m_letters.isEmpty(); }
    const QByteArray &letters() const { return m_letters; }

    // Whether the letters run through syllables that follow each other in
    // one run of a spelled text, each syllable giving a start of itself
    // ("g", "gong"): "gbjd", "gongbao" and "gbjiding" all match
    // "gong bao ji ding".
    bool matches(QByteArrayView spelled) const;
    // The same for a name, whose initials decide most rows at once.
    bool matchesName(QByteArrayView spelled, QByteArrayView initials) const;

private:
    QByteArray m_letters;
};
