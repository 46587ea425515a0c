#include "IniFileIO.h"

#include "gbktext.h"
#include "savefile.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QStringTokenizer>

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Bytes that are no GBK character are kept as they were when saved.
    const QString text = Gbk::decodeKeepingBytes(f.readAll());
    Section *current = nullptr;
    // Lines are looked at where they lie in the text; only names and
    // values are copied out.
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // A header whose bracket was never closed still names its
            // section; dropping it would hand its keys to the one before.
            const qsizetype close = line.indexOf(u']');
            const QStringView name = line.mid(1, (close < 0 ? line.size() : close) - 1).trimmed();
            current = name.isEmpty() ? nullptr : &sectionForWrite(name.toString());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue;
        current->entries.append({line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString()});
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto at = m_sectionAt.constFind(name.toCaseFolded());
    return at == m_sectionAt.cend() ? nullptr : &m_sections[*at];
}

IniFile::Section &IniFile::sectionForWrite(const QString &name)
{
    const QString folded = name.toCaseFolded();
    const auto at = m_sectionAt.constFind(folded);
    if (at != m_sectionAt.cend())
        return m_sections[*at];
    m_sectionAt.insert(folded, m_sections.size());
    m_sections.append({name, {}});
    return m_sections.last();
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return false;
    for (const Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    for (const Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionForWrite(section);
    for (Entry &e : s.entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    s.entries.append({key, value});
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
    for (const Section &s : m_sections) {
        if (s.entries.isEmpty())
            continue;
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        text += QLatin1String("\r\n");
    }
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
        if (!systemColorRole(value & 0xFF, &role))
            return fallback;
        return QGuiApplication::palette().color(role);
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colorToIniValue(const QColor &color, int systemColor)
{
    QPalette::ColorRole role;
    if (systemColor >= 0 && systemColorRole(systemColor, &role)
        && QGuiApplication::palette().color(role).rgb() == color.rgb())
        return static_cast<int>(0xFF000000u | unsigned(systemColor));
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

IniFont defaultIniFont()
{
    IniFont f;
    f.font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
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
    if (!family.isEmpty())
        f.font.setFamily(family);
    // A size no screen font has is damage, not a choice.
    const int size = ini.readInteger(section, QStringLiteral("FontSize"), 0);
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
    ini.writeInteger(section, QStringLiteral("color"), colorToIniValue(look.color, SystemColor::Window));
}

PanelState ReadPanelState(const IniFile &ini, const QString &section, const QSize &current)
{
    const auto size = [&](const char *key, int def) {
        const int v = ini.readInteger(section, QLatin1String(key), def);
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
