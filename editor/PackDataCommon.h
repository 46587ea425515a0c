#pragma once

// What the package document's sources share: the widths of the header
// fields a package stores, and the forms of folder paths and line breaks.

#include <QDir>
#include <QString>

namespace PackData {

// Widths of the header fields a package stores (bytes of GBK).
constexpr int TitleWidth = 40;
constexpr int AuthorWidth = 40;
constexpr int IntroWidth = 600;
constexpr int DefaultWidth = 40;
// A default category value ends up in a recipe's 8-byte field.
constexpr int CategoryWidth = 8;

inline QString withSlash(const QString &path)
{
    QString p = QDir::fromNativeSeparators(path);
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// Every line break as CR LF, the form the header stores and counts.
inline QString toCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace PackData
