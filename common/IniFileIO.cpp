/*
 * Reads a GBK settings file into sections and key=value entries that are views into one decoded
 * string, and turns values into the programs' colours, fonts, window bounds and panel states.
 * Sections sit in a list found through a hash on the case-folded name. Each section chains its
 * entries through indexes in one shared entry list, in the order they were read or added. Writes
 * never change the decoded text: new names and values are copied into a separate string list and
 * the entries view those copies. Saving rebuilds the whole file from the sections and chains, so
 * comment lines and sections without keys are not written back.
 */
#include "IniFileIO.h"

#include "gbktext.h"
#include "savefile.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QStringTokenizer>

size_t qHash(SectionName key, size_t seed) noexcept
{
    // Folds each character the way a comparison without regard to case
    // does (characters outside the BMP included), so names that compare
    // equal hash alike.
    const QStringView s = key.name;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // A high surrogate followed by a low one is joined into one code point before folding; an
        // unpaired surrogate is folded on its own.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
        // The running seed is mixed with each folded character in turn, so the same characters in
        // another order hash differently.
        seed ^= qHash(QChar::toCaseFolded(c)) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    }
    return seed;
}

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    QFile f(path);
    // A missing or unreadable file leaves an object with no sections, so every read gives its
    // default and save still writes to this path.
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Bytes that are no GBK character are kept as they were when saved.
    m_text = Gbk::decodeKeepingBytes(f.readAll());
    // Three keys a section is the usual shape; a guess only spares the
    // lists regrowing.
    const qsizetype lines = m_text.count(u'\n');
    m_entries.reserve(lines);
    Section *current = nullptr;
    for (QStringView line : QStringTokenizer(std::as_const(m_text), u'\n')) {
        // Lines are split on LF alone; trimming then drops the CR of a CR LF ending along with any
        // spaces.
        line = line.trimmed();
        // Blank lines and ';' lines are skipped here and never kept, so save does not write them
        // back.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // A header whose bracket was never closed still names its
            // section; dropping it would hand its keys to the one before.
            const qsizetype close = line.indexOf(u']');
            // For "[Spices" close is -1, so mid(1, 6) gives "Spices"; for "[ Spices ]" close is 9,
            // and mid(1, 8) trimmed gives "Spices".
            const QStringView name = line.mid(1, (close < 0 ? line.size() : close) - 1).trimmed();
            // An empty name sets current to null, so its keys are dropped until the next header. A
            // repeated header, in any case, reopens the existing section and its keys join that
            // one.
            current = name.isEmpty() ? nullptr : &sectionForWrite(name, NameLife::Kept);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Keys before any header and lines whose '=' is missing or comes first are skipped. Only
        // the first '=' splits, so a value may hold more of them.
        if (!current || eq <= 0)
            continue;
        // A duplicate key is appended as well. Reads and writeString find the first one, and save
        // writes both.
        append(*current, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QStringView IniFile::keep(const QString &text)
{
    m_written.append(text);
    // The view is onto the copy held in m_written, not onto the caller's string, which may be gone
    // after the call.
    return m_written.constLast();
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The lookup key views the caller's string; nothing is copied just to search.
    const auto at = m_sectionAt.constFind(SectionName{name});
    return at == m_sectionAt.cend() ? nullptr : &m_sections[*at];
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    // A missing section starts at -1, so the loop does not run; otherwise it follows next until
    // -1, comparing keys one by one.
    for (qsizetype i = s ? s->first : -1; i >= 0; i = m_entries[i].next) {
        if (m_entries[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return &m_entries[i];
    }
    return nullptr;
}

IniFile::Section &IniFile::sectionForWrite(QStringView name, NameLife life)
{
    const auto at = m_sectionAt.constFind(SectionName{name});
    // An existing section is returned whatever the case of `name`, and it keeps the spelling it
    // was first given.
    if (at != m_sectionAt.cend())
        return m_sections[*at];
    // The hash key and the stored name must outlive the caller's string, so a Passing name is
    // copied first.
    const QStringView kept = life == NameLife::Kept ? name : keep(name.toString());
    m_sectionAt.insert(SectionName{kept}, m_sections.size());
    m_sections.append({kept});
    // The reference lasts only until another section is added, because m_sections may then
    // reallocate.
    return m_sections.last();
}

void IniFile::append(Section &section, QStringView key, QStringView value)
{
    const qsizetype at = m_entries.size();
    m_entries.append({key, value});
    // For an empty section, first and last are -1. An entry at index 4 sets both to 4, and a later
    // one at index 9 sets m_entries[4].next to 9 and last to 9.
    if (section.last >= 0)
        m_entries[section.last].next = at;
    else
        section.first = at;
    section.last = at;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = findEntry(section, key);
    return e ? e->value.toString() : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = findEntry(section, key);
    bool ok = false;
    // With no entry, ok stays false and def is returned. Parsing is decimal, so "0x10" or "abc"
    // also gives def.
    const int v = e ? e->value.toInt(&ok) : 0;
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero integer reads true; a value that is not a number gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionForWrite(section, NameLife::Passing);
    for (qsizetype i = s.first; i >= 0; i = m_entries[i].next) {
        if (m_entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            // An existing key keeps its place and its first spelling; only its value view changes.
            m_entries[i].value = keep(value);
            return;
        }
    }
    // Keep them before appending: `s` is not touched by either.
    const QStringView k = keep(key);
    // A new key goes to the end of its section, and a new section goes to the end of the file.
    append(s, k, keep(value));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

bool IniFile::save(QString *error) const
{
    QString text;
    text.reserve(m_text.size() + 64);
    for (const Section &s : m_sections) {
        // Sections without entries, such as a header that had no keys, are left out.
        if (s.first < 0)
            continue;
        text += u'[';
        text += s.name;
        text += u"]\r\n";
        for (qsizetype i = s.first; i >= 0; i = m_entries[i].next) {
            text += m_entries[i].key;
            text += u'=';
            text += m_entries[i].value;
            text += u"\r\n";
        }
        // A blank line follows each section.
        text += u"\r\n";
    }
    // Bytes that were kept undecoded on reading go back out as the same bytes.
    return SaveWholeFile(m_path, Gbk::encodeKeepingBytes(text), error);
}

namespace {

// The palette role that stands for a system colour index, where there is one.
bool systemColorRole(int index, QPalette::ColorRole *role)
{
    switch (index) {
    case SystemColor::Menu: *role = QPalette::Window; return true;
    case SystemColor::Window: *role = QPalette::Base; return true;
    case 7: *role = QPalette::WindowText; return true; // menu text
    case SystemColor::WindowText: *role = QPalette::Text; return true;
    case 13: *role = QPalette::Highlight; return true;
    case 14: *role = QPalette::HighlightedText; return true;
    case SystemColor::ButtonFace: *role = QPalette::Button; return true;
    case 16: *role = QPalette::Dark; return true;
    case 17: *role = QPalette::PlaceholderText; return true; // grey text
    case SystemColor::ButtonText: *role = QPalette::ButtonText; return true;
    case 20: *role = QPalette::Light; return true;
    case 21: *role = QPalette::Shadow; return true;
    case 22: *role = QPalette::Midlight; return true;
    case 23: *role = QPalette::ToolTipText; return true;
    case 24: *role = QPalette::ToolTipBase; return true;
    case 26: *role = QPalette::Link; return true;
    default: return false;
    }
}

} // namespace

QColor colorFromIniValue(int value, const QColor &fallback)
{
    if (value < 0) {
        QPalette::ColorRole role;
        // Indexes without a palette role give the fallback.
        if (!systemColorRole(value & 0xFF, &role))
            return fallback;
        // A negative value has the top bit set; for 0xFF000008 the low byte 8 is WindowText, which
        // reads the palette's Text colour.
        return QGuiApplication::palette().color(role);
    }
    // 0x00336699 gives red 0x99, green 0x66 and blue 0x33; the top byte is ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colorToIniValue(const QColor &color, int systemColor)
{
    QPalette::ColorRole role;
    // The system form is written only when the current palette gives exactly this colour, compared
    // as opaque RGB.
    if (systemColor >= 0 && systemColorRole(systemColor, &role)
        && QGuiApplication::palette().color(role).rgb() == color.rgb())
        return static_cast<int>(0xFF000000u | unsigned(systemColor));
    // Alpha is dropped.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

IniFont defaultIniFont()
{
    IniFont f;
    f.font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    // A font sized in pixels reports -1 here; 9 is then taken, giving 11 points.
    const qreal size = f.font.pointSizeF() > 0 ? f.font.pointSizeF() : 9;
    f.font.setPointSizeF(size + 2);
    f.color = QGuiApplication::palette().color(QPalette::Text);
    return f;
}

QRect ReadFormBounds(const IniFile &ini, const QString &section)
{
    // No screen is this large; beyond it a value is damage (and would
    // overflow the rectangle's arithmetic).
    constexpr int Far = 100000;
    const auto read = [&](const char *key, int def, int min) {
        const int v = ini.readInteger(section, QLatin1String(key), def);
        // A missing key, a width of 0, or a Left of 200000 each give the default; a Left of -200
        // is kept.
        return v >= min && v <= Far ? v : def;
    };
    return QRect(read("Left", 30, -Far), read("Top", 30, -Far), read("Width", 800, 1), read("Height", 600, 1));
}

void WriteFormBounds(IniFile &ini, const QString &section, const QRect &bounds)
{
    ini.writeInteger(section, QStringLiteral("Left"), bounds.left());
    ini.writeInteger(section, QStringLiteral("Top"), bounds.top());
    ini.writeInteger(section, QStringLiteral("Width"), bounds.width());
    ini.writeInteger(section, QStringLiteral("Height"), bounds.height());
}

IniFont ReadIniFont(const IniFile &ini, const QString &section)
{
    IniFont f = defaultIniFont();
    const QString family = ini.readString(section, QStringLiteral("FontName")).trimmed();
    // An empty or blank name keeps the default family.
    if (!family.isEmpty())
        f.font.setFamily(family);
    // A size no screen font has is damage, not a choice.
    const int size = ini.readInteger(section, QStringLiteral("FontSize"), 0);
    // A missing key reads as 0 and so keeps the default size.
    if (size > 0 && size <= MaxFontSize)
        f.font.setPointSize(size);
    f.color = colorFromIniValue(
        ini.readInteger(section, QStringLiteral("FontColor"), colorToIniValue(f.color)), f.color);
    return f;
}

void WriteIniFont(IniFile &ini, const QString &section, const IniFont &font)
{
    ini.writeString(section, QStringLiteral("FontName"), font.font.family());
    ini.writeInteger(section, QStringLiteral("FontSize"), qRound(font.font.pointSizeF()));
    // A colour equal to the palette's Text colour is stored as system colour WindowText, so it
    // follows the theme.
    ini.writeInteger(section, QStringLiteral("FontColor"), colorToIniValue(font.color, SystemColor::WindowText));
}

TreeLook ReadTreeLook(const IniFile &ini, const QString &section, const QColor &currentColor)
{
    TreeLook look;
    look.font = ReadIniFont(ini, section);
    look.color = colorFromIniValue(
        ini.readInteger(section, QStringLiteral("color"), colorToIniValue(currentColor)), currentColor);
    return look;
}

void WriteTreeLook(IniFile &ini, const QString &section, const TreeLook &look)
{
    WriteIniFont(ini, section, look.font);
    // A background equal to the palette's Base colour is stored as system colour Window.
    ini.writeInteger(section, QStringLiteral("color"), colorToIniValue(look.color, SystemColor::Window));
}

PanelState ReadPanelState(const IniFile &ini, const QString &section, const QSize &current)
{
    const auto size = [&](const char *key, int def) {
        const int v = ini.readInteger(section, QLatin1String(key), def);
        // Zero, negative or unparsable sizes give the panel's current size.
        return v > 0 ? v : def;
    };
    PanelState state;
    state.width = size("Width", current.width());
    state.height = size("Height", current.height());
    state.visible = ini.readBool(section, QStringLiteral("visible"), true);
    return state;
}

void WritePanelState(IniFile &ini, const QString &section, const PanelState &state)
{
    ini.writeInteger(section, QStringLiteral("Width"), state.width);
    ini.writeInteger(section, QStringLiteral("Height"), state.height);
    ini.writeBool(section, QStringLiteral("visible"), state.visible);
}

bool ReadSplitterAlign(const IniFile &ini, const QString &section)
{
    return ini.readBool(section, QStringLiteral("AlignTop"), true);
}

void WriteSplitterAlign(IniFile &ini, const QString &section, bool alignTop)
{
    ini.writeBool(section, QStringLiteral("AlignTop"), alignTop);
}
