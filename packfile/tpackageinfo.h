#pragma once

#include <QString>

// Header of a package file: title, version, language, author, introduction
// and the seven values the editor gives a new recipe. The file stores each
// text as GBK in a fixed-width field; see docs/package-format.md.
struct TPackageInfo
{
    QString Title;
    QString Version;
    QString Language;
    QString Author;
    QString Intro;
    QString DefStyle;
    QString DefTime;
    QString DefStype;
    QString DefCtype;
    QString DefSeason;
    QString DefTaste;
    QString DefFrom;

    friend bool operator==(const TPackageInfo &a, const TPackageInfo &b)
    {
        return a.Title == b.Title && a.Version == b.Version && a.Language == b.Language
            && a.Author == b.Author && a.Intro == b.Intro && a.DefStyle == b.DefStyle
            && a.DefTime == b.DefTime && a.DefStype == b.DefStype && a.DefCtype == b.DefCtype
            && a.DefSeason == b.DefSeason && a.DefTaste == b.DefTaste && a.DefFrom == b.DefFrom;
    }
    friend bool operator!=(const TPackageInfo &a, const TPackageInfo &b) { return !(a == b); }
};
