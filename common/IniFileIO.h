#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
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

    // Writes the file back; false with the system's reason on failure.
    bool save(QString *error = nullptr) const;

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; QList<Entry> entries; };

    const Section *findSection(const QString &name) const;
    Section &sectionForWrite(const QString &name);

    QString m_path;
    QList<Section> m_sections;
};

// Colours are stored as 32-bit numbers 0x00BBGGRR, written as signed
// decimal. Negative values name system colours and are kept as they are.
QColor colorFromIniValue(int value, const QColor &fallback);
int colorToIniValue(const QColor &color);

// The font saved for a control: its name, point size and colour.
struct IniFont
{
    QFont font;
    QColor color;
};

// The system's icon-title font, size + 2, and its colour.
IniFont defaultIniFont();

QRect ReadFormBounds(const IniFile &ini, const QString &section);
void WriteFormBounds(IniFile &ini, const QString &section, const QRect &bounds);
IniFont ReadIniFont(const IniFile &ini, const QString &section);
void WriteIniFont(IniFile &ini, const QString &section, const IniFont &font);
