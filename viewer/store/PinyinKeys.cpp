/*
 * Turns Chinese text into toneless pinyin and matches typed search keys against it. PinyinReader
 * reads each character once through ICU and caches the result per code point, while words from a
 * parsed override table take precedence as spell() walks the text. initialsOf() then keeps the
 * first letter of each syllable, and keysFor() bundles both for a recipe's name and source.
 * PinyinKey folds a typed key into plain letters, spelling any Han part with the same reader, and
 * matches() runs those letters through consecutive syllables of one run, tracking with a bit set
 * how many key letters have been used up.
 */
#include "PinyinKeys.h"

#include <QFile>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <string>

namespace {

// Between the syllables of one unbroken Han run.
constexpr char SyllableSeparator = ' ';
// Marks a broken run; matches() clears its progress here, so a key never spans a break.
constexpr char RunSeparator = '/';

// Lowercase ASCII only; callers fold case first.
bool isLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// Null when ICU cannot build the transform, so every caller tests the pointer and falls back to no
// reading.
std::unique_ptr<icu::Transliterator> makeTransliterator(const char *id)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status))
        t.reset();
    return t;
}

QString toQString(const icu::UnicodeString &text)
{
    // Copies the 16-bit units as they are, since QChar and UChar are both UTF-16 code units.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicodeString(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

// Each transform has a tried flag, so one that ICU cannot make is asked for once, not again on
// every character.
struct PinyinReader::Transliterators
{
    std::unique_ptr<icu::Transliterator> toLatin;
    std::unique_ptr<icu::Transliterator> toSimplified;
    bool toLatinTried = false;
    bool toSimplifiedTried = false;
};

PinyinReader::PinyinReader()
    : PinyinReader(builtInOverrides())
{
}

// Groups the overrides by the first UTF-16 unit of their word, then sorts each group longest
// first, so spell() tries a two-character entry before a one-character entry that starts with the
// same character.
PinyinReader::PinyinReader(const QString &overrideTable)
    : m_icu(std::make_unique<Transliterators>())
{
    const QHash<QString, QByteArray> table = parseOverrides(overrideTable);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        m_overrides[it.key().front()].append({it.key(), it.value()});
    for (QList<Override> &words : m_overrides) {
        std::sort(words.begin(), words.end(),
                  [](const Override &a, const Override &b) { return a.word.size() > b.word.size(); });
    }
}

PinyinReader::~PinyinReader() = default;

PinyinReader &PinyinReader::shared()
{
    static PinyinReader reader;
    return reader;
}

QString PinyinReader::builtInOverrides()
{
    // Empty when the resource is missing, which leaves the reader with ICU's readings alone.
    QFile file(QStringLiteral(":/pinyin/polyphones.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QHash<QString, QByteArray> PinyinReader::parseOverrides(const QString &table, QStringList *bad)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression syllable(QStringLiteral("^[a-z]+$"));
    QHash<QString, QByteArray> entries;
    for (const QString &raw : table.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList parts = line.split(blanks);
        const QString word = parts.takeFirst();
        // Counts code points rather than UTF-16 units, so a character outside the BMP still needs
        // exactly one syllable.
        bool ok = word.toUcs4().size() == parts.size();
        for (const QString &part : parts)
            ok = ok && syllable.match(part).hasMatch();
        if (!ok) {
            if (bad)
                *bad << line;
            continue;
        }
        // A later line for the same word replaces an earlier one.
        entries.insert(word, parts.join(QLatin1Char(SyllableSeparator)).toLatin1());
    }
    return entries;
}

// The returned reference points into the cache and may not survive the next insert, so spell()
// uses it at once.
const QByteArray &PinyinReader::syllableOf(char32_t c)
{
    auto it = m_syllables.constFind(c);
    if (it != m_syllables.constEnd())
        return *it;
    QByteArray syllable;
    UErrorCode status = U_ZERO_ERROR;
    // Only Han characters get a reading; anything else caches an empty syllable, which spell()
    // treats as a break.
    if (uscript_getScript(UChar32(c), &status) == USCRIPT_HAN) {
        if (!m_icu->toLatinTried) {
            m_icu->toLatinTried = true;
            m_icu->toLatin = makeTransliterator("Han-Latin; Latin-ASCII");
        }
        if (m_icu->toLatin) {
            icu::UnicodeString text{static_cast<UChar32>(c)};
            m_icu->toLatin->transliterate(text);
            std::string latin;
            text.toUTF8String(latin);
            // Keeps ICU's letters, lowercased, and drops ASCII that is not a letter; a non-ASCII
            // byte means the character came back unread, and then the whole syllable is emptied.
            for (char ch : latin) {
                const char lower = (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
                if (isLetter(lower)) {
                    syllable += lower;
                } else if (static_cast<unsigned char>(ch) >= 0x80) {
                    // Left as it was: ICU knows no reading.
                    syllable.clear();
                    break;
                }
            }
        }
    }
    // Empty results are cached too, so an unreadable character costs one ICU call in total.
    return *m_syllables.insert(c, syllable);
}

// `broken` records that something not appended (ASCII, or a character without a reading) came
// since the last syllable, so the next append writes '/' instead of ' '. Breaks before the first
// syllable add nothing, because `out` is still empty.
QByteArray PinyinReader::spell(QStringView text)
{
    QByteArray out;
    bool broken = false;
    auto append = [&](QByteArrayView syllables) {
        if (!out.isEmpty())
            out += broken ? RunSeparator : SyllableSeparator;
        out += syllables;
        broken = false;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Every ASCII character breaks the run: letters, digits and blanks alike.
        if (c.unicode() < 0x80) {
            broken = true;
            ++i;
            continue;
        }
        bool overridden = false;
        const auto words = m_overrides.constFind(c);
        if (words != m_overrides.constEnd()) {
            for (const Override &o : *words) {
                // Longest word first, so the first hit is the longest override here; its
                // syllables, already separated by ' ', are appended as one unit.
                if (text.mid(i).startsWith(o.word)) {
                    append(o.syllables);
                    i += o.word.size();
                    overridden = true;
                    break;
                }
            }
        }
        if (overridden)
            continue;
        char32_t code = c.unicode();
        qsizetype length = 1;
        // A surrogate pair is looked up as one code point; a lone surrogate is looked up as its
        // own unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            length = 2;
        }
        const QByteArray &syllable = syllableOf(code);
        if (syllable.isEmpty())
            broken = true;
        else
            append(syllable);
        i += length;
    }
    return out;
}

// Keeps the letter after each start or ' ' and copies each '/': "hai shen/tang" gives "hs/t".
QByteArray PinyinReader::initialsOf(QByteArrayView spelled)
{
    QByteArray initials;
    bool atStart = true;
    for (char c : spelled) {
        if (c == RunSeparator) {
            initials += RunSeparator;
            atStart = true;
        } else if (c == SyllableSeparator) {
            atStart = true;
        } else if (atStart) {
            initials += c;
            atStart = false;
        }
    }
    return initials;
}

// Only the name gets initials; the source text keeps its spelling alone.
RecipeKeys PinyinReader::keysFor(const QString &name, const QString &sourceText)
{
    RecipeKeys keys;
    keys.namePinyin = spell(name);
    keys.nameInitials = initialsOf(keys.namePinyin);
    keys.sourcePinyin = spell(sourceText);
    return keys;
}

QString PinyinReader::simplified(const QString &key)
{
    // A key with no non-ASCII character never reaches ICU.
    if (std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return key;
    if (!m_icu->toSimplifiedTried) {
        m_icu->toSimplifiedTried = true;
        m_icu->toSimplified = makeTransliterator("Traditional-Simplified");
    }
    // Without the transform the key comes back unchanged.
    if (!m_icu->toSimplified)
        return key;
    icu::UnicodeString text = toUnicodeString(key);
    m_icu->toSimplified->transliterate(text);
    return toQString(text);
}

PinyinKey::PinyinKey(const QString &key, PinyinReader &reader)
{
    // Compatibility folding turns full-width letters into ASCII ones.
    const QString folded = key.normalized(QString::NormalizationForm_KC);
    // Set only by an ASCII letter typed in the key, so a key made only of Han characters ends
    // empty.
    bool latin = false;
    QString run;
    // Spells the pending non-ASCII run through the reader and keeps only its letters, dropping ' '
    // and '/'.
    auto spellRun = [&] {
        if (run.isEmpty())
            return;
        for (char c : reader.spell(run)) {
            if (isLetter(c))
                m_letters += c;
        }
        run.clear();
    };
    for (QChar c : folded) {
        char16_t u = c.unicode();
        // A letter with a mark ("ü", "ǜ", "á") is its base letter.
        if (u >= 0x80 && u < 0x250) {
            const QString base = QString(c).normalized(QString::NormalizationForm_D);
            // The base is used only when the decomposition starts with ASCII; otherwise the
            // character joins the run to be spelled.
            if (!base.isEmpty() && base.front().unicode() < 0x80)
                u = base.front().unicode();
        }
        if (u >= 0x80) {
            run += c;
            continue;
        }
        spellRun();
        char lower = (u >= 'A' && u <= 'Z') ? char(u - 'A' + 'a') : char(u);
        // The spelled texts write ü as u; input methods type it as v (and
        // some as "u:", whose ':' is dropped below). No syllable has a v.
        if (lower == 'v')
            lower = 'u';
        if (isLetter(lower)) {
            m_letters += lower;
            latin = true;
        }
    }
    spellRun();
    if (!latin)
        m_letters.clear();
}

// For each syllable, every reachable key offset k is extended by as many letters as the syllable's
// start shares with the key from k, and each length reached is set in `next`. Because `next`
// replaces `reach`, a prefix that this syllable does not extend is lost, so the letters must come
// from adjacent syllables. For "gbjd" on "gong bao ji ding", the syllables set 1, 2, 3 and then 4,
// which equals n.
bool PinyinKey::matches(QByteArrayView spelled) const
{
    const qsizetype n = m_letters.size();
    // Every letter of the key is a letter of the text.
    if (n == 0 || n > spelled.size())
        return false;
    const char *key = m_letters.constData();
    // Bit k of `reach`: the first k letters of the key are used up by
    // syllables of the current run that end just before this one.
    const qsizetype words = n / 64 + 1;
    QVarLengthArray<quint64, 4> reach(words, 0);
    QVarLengthArray<quint64, 4> next(words, 0);
    qsizetype i = 0;
    while (i < spelled.size()) {
        const char c = spelled[i];
        if (c == RunSeparator) {
            // A '/' drops all progress, so a match stays inside one run.
            std::fill(reach.begin(), reach.end(), 0);
            ++i;
            continue;
        }
        if (c == SyllableSeparator) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < spelled.size() && spelled[end] != SyllableSeparator && spelled[end] != RunSeparator)
            ++end;
        // Offset 0 is added at every syllable, so a match may begin anywhere in a run.
        reach[0] |= 1; // a match may start at any syllable
        std::fill(next.begin(), next.end(), 0);
        for (qsizetype w = 0; w < words; ++w) {
            // Visits the set bits from the lowest up, clearing the lowest bit each step.
            for (quint64 bits = reach[w]; bits; bits &= bits - 1) {
                const qsizetype k = w * 64 + qCountTrailingZeroBits(bits);
                for (qsizetype l = 0; i + l < end && k + l < n && key[k + l] == spelled[i + l]; ++l) {
                    const qsizetype used = k + l + 1;
                    next[used / 64] |= quint64(1) << (used % 64);
                }
            }
        }
        // Bit n set means the whole key was used up, ending in this syllable.
        if (next[n / 64] & (quint64(1) << (n % 64)))
            return true;
        std::swap(reach, next);
        i = end;
    }
    return false;
}

bool PinyinKey::matchesName(QByteArrayView spelled, QByteArrayView initials) const
{
    if (m_letters.isEmpty())
        return false;
    // A whole hit in the initials cannot span a break, because the key's letters hold no '/'.
    if (initials.indexOf(m_letters) >= 0)
        return true;
    // A match starts with the initial of some syllable.
    if (initials.indexOf(m_letters.front()) < 0)
        return false;
    return matches(spelled);
}
