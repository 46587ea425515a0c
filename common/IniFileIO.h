#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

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
    struct Entry { QString key; QString value; };
    struct Section { QString name; QList<Entry> entries; };

    const Section *findSection(const QString &name) const;
    Section &sectionForWrite(const QString &name);

    QString m_path;
    QList<Section> m_sections;
    // Position in m_sections by case-folded name, so that a file of many
    // sections reads in time proportional to its length.
    QHash<QString, qsizetype> m_sectionAt;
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
