#pragma once

// Package files for the import tests: a header and recipes given as
// (name, source, cooking, time), written with the package library.

#include "packdatafile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <initializer_list>

struct PackageRecipe
{
    QString name;
    QString source;
    QString cooking;
    QString time;
    QString style = QStringLiteral("川菜");
};

inline TPackageInfo packageHeader(const QString &title)
{
    TPackageInfo info;
    info.Version = QStringLiteral("1.1");
    info.Language = QStringLiteral("中文");
    info.Title = title;
    info.Author = QStringLiteral("老王");
    info.Intro = QStringLiteral("家里常做的菜。\r\n第二行。");
    return info;
}

inline RecipeTable packageRecipes(std::initializer_list<PackageRecipe> recipes)
{
    RecipeTable t(RecipeTable::recipeFields());
    t.open();
    for (const PackageRecipe &r : recipes) {
        // name, source, cooking, tip, time, ctype, stype, taste, season, style, from
        t.appendRow({r.name, r.source, r.cooking, QStringLiteral("小窍门"), r.time, QStringLiteral("炒"),
                     QStringLiteral("猪肉"), QStringLiteral("麻辣"), QStringLiteral("四季"), r.style,
                     QStringLiteral("家传")});
    }
    t.first();
    return t;
}

inline void writePackage(const QString &path, const TPackageInfo &info, const RecipeTable &recipes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    PackageError error;
    ASSERT_TRUE(WritePackageFile(info, path, recipes, info.Version, &error)) << error.detail.toStdString();
}
