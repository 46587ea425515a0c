#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// A section name as a key that hashes and compares without regard to
// case, looked at where it lies rather than copied.
struct SectionName
{
    QStringView name;
    friend bool operator==(SectionName a, SectionName b)
    {
        return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
    }
};
size_t qHash(SectionName key, size_t seed = 0) noexcept;

// Settings files of both programs (cookbook.ini, editor.ini, picture.ini):
// GBK text, "[Section]" lines followed by "key=value" lines, CR LF line
// ends. Section and key names compare without regard to case. A missing
// file, section or key reads as the caller's default.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Writes the whole file through a temporary file, so a failed write
    // keeps the old one; false with the system's reason on failure.
    bool save(QString *error = nullptr) const;

private:
    // Names and values are views: those read from the file into m_text,
    // those written later into m_written. Neither is changed once filled,
    // so the views stay valid, in copies of the object too (they share
    // the buffers). A file of many sections then costs a few allocations
    // in all instead of several per line.
    struct Entry
    {
        QStringView key;
        QStringView value;
        qsizetype next = -1; // the section's next entry in m_entries
    };
    struct Section
    {
        QStringView name;
        qsizetype first = -1;
        qsizetype last = -1;
    };

    const Section *findSection(const QString &name) const;
    const Entry *findEntry(const QString &section, const QString &key) const;
    // A Kept name is a view into m_text or m_written already; a Passing
    // one is copied into m_written when it names a new section.
    enum class NameLife { Kept, Passing };
    Section &sectionForWrite(QStringView name, NameLife life);
    void append(Section &section, QStringView key, QStringView value);
    QStringView keep(const QString &text);

    QString m_path;
    QString m_text;
    QList<QString> m_written;
    QList<Section> m_sections;
    QList<Entry> m_entries;
    // Position in m_sections by name without regard to case, so that a file of many
    // sections reads in time proportional to its length.
    QHash<SectionName, qsizetype> m_sectionAt;
};

// Colours are stored as 32-bit numbers 0x00BBGGRR, written as signed
// decimal. A value with the top bit set names a system colour by its index
// in the low byte (so system colours are negative numbers); the indexes
// below are the ones that have a role in the desktop's palette.
namespace SystemColor {
constexpr int Menu = 4;
constexpr int Window = 5;
constexpr int WindowText = 8;
constexpr int ButtonFace = 15;
constexpr int ButtonText = 18;
} // namespace SystemColor

// A system colour comes from the desktop's palette; one it does not know
// gives `fallback`.
QColor colorFromIniValue(int value, const QColor &fallback);
// With a `systemColor` index, a colour that is exactly that system colour
// is written as the system colour, so it follows the desktop's theme.
int colorToIniValue(const QColor &color, int systemColor = -1);

// The font saved for a control: its name, point size and colour.
struct IniFont
{
    QFont font;
    QColor color;
};

// Larger point sizes in a settings file read as the default.
constexpr int MaxFontSize = 144;

// The system's icon-title font, size + 2, and its colour.
IniFont defaultIniFont();

// The look of a tree (or list) as the settings file keeps it: its font and
// its background colour.
struct TreeLook
{
    IniFont font;
    QColor color; // background
};

// A panel's size and whether it is shown.
struct PanelState
{
    int width = 0;
    int height = 0;
    bool visible = true;
};

// A size below one pixel or a value beyond 100000 reads as the default.
QRect ReadFormBounds(const IniFile &ini, const QString &section);
void WriteFormBounds(IniFile &ini, const QString &section, const QRect &bounds);
IniFont ReadIniFont(const IniFile &ini, const QString &section);
void WriteIniFont(IniFile &ini, const QString &section, const IniFont &font);
// The three font keys, then `color`; a missing colour is `currentColor`.
TreeLook ReadTreeLook(const IniFile &ini, const QString &section, const QColor &currentColor);
void WriteTreeLook(IniFile &ini, const QString &section, const TreeLook &look);
// `Width`, `Height`, `visible`; a missing or non-positive size is the
// panel's `current` one.
PanelState ReadPanelState(const IniFile &ini, const QString &section, const QSize &current);
void WritePanelState(IniFile &ini, const QString &section, const PanelState &state);
// `AlignTop`: true puts the panel above its neighbour, false to its left.
bool ReadSplitterAlign(const IniFile &ini, const QString &section);
void WriteSplitterAlign(IniFile &ini, const QString &section, bool alignTop);
