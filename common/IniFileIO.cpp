#include "IniFileIO.h"

#include "gbktext.h"
#include "savefile.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = Gbk::decode(f.readAll());
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sectionForWrite(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue;
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

IniFile::Section &IniFile::sectionForWrite(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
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
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        text += QLatin1String("\r\n");
    }
    return SaveWholeFile(m_path, Gbk::encode(text), error);
}

QColor colorFromIniValue(int value, const QColor &fallback)
{
    if (value < 0)
        return fallback; // a system colour: keep the control's own
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colorToIniValue(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

IniFont defaultIniFont()
{
    IniFont f;
    f.font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    const qreal size = f.font.pointSizeF() > 0 ? f.font.pointSizeF() : 9;
    f.font.setPointSizeF(size + 2);
    f.color = QGuiApplication::palette().color(QPalette::WindowText);
    return f;
}

QRect ReadFormBounds(const IniFile &ini, const QString &section)
{
    return QRect(ini.readInteger(section, QStringLiteral("Left"), 30),
                 ini.readInteger(section, QStringLiteral("Top"), 30),
                 ini.readInteger(section, QStringLiteral("Width"), 800),
                 ini.readInteger(section, QStringLiteral("Height"), 600));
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
    f.font.setFamily(ini.readString(section, QStringLiteral("FontName"), f.font.family()));
    const int size = ini.readInteger(section, QStringLiteral("FontSize"), qRound(f.font.pointSizeF()));
    if (size > 0)
        f.font.setPointSize(size);
    f.color = colorFromIniValue(
        ini.readInteger(section, QStringLiteral("FontColor"), colorToIniValue(f.color)), f.color);
    return f;
}

void WriteIniFont(IniFile &ini, const QString &section, const IniFont &font)
{
    ini.writeString(section, QStringLiteral("FontName"), font.font.family());
    ini.writeInteger(section, QStringLiteral("FontSize"), qRound(font.font.pointSizeF()));
    ini.writeInteger(section, QStringLiteral("FontColor"), colorToIniValue(font.color));
}
