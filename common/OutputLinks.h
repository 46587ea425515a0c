#pragma once

#include <QString>
#include <QUrl>

// The addresses behind "访问Vuvu网站", "写信给Vuvu" and "下载菜谱包". They are
// settings of cookbook.ini, section [Links]:
//   WebSite=  the home page (http or https)
//   Mail=     the support mail address (with or without "mailto:")
//   Packages= the package download page (http or https)
// An empty WebSite or Mail leaves its command without effect; an empty
// Packages leads to the help manual's package chapter instead.
struct OutputLinks
{
    QString webSite;
    QString mail;
    QString packages;
};

// The [Links] settings of the settings file at `iniPath`
// (ProgramDir::cookbookIni).
OutputLinks ReadOutputLinks(const QString &iniPath);

// The address to hand to the system for a web setting; invalid for an empty
// setting and for anything but http and https, so that a settings file
// cannot make the command open a local file or run a program.
QUrl WebLinkUrl(const QString &setting);

// A "mailto:" address for a mail setting; invalid when the setting is empty
// or is no plain mail address.
QUrl MailLinkUrl(const QString &setting);
