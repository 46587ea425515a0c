#pragma once

#include "DataAccess.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A program folder in a temporary directory with an empty library.
struct TempLibrary
{
    QTemporaryDir dir;
    std::unique_ptr<TMainDataModule> store;

    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    explicit TempLibrary(bool create = true)
    {
        if (create) {
            QString error;
            EXPECT_TRUE(TMainDataModule::CreateLibrary(appDir() + "data/cookbook.mdb", &error)) << error.toStdString();
        }
        store = std::make_unique<TMainDataModule>(appDir());
    }

    void open()
    {
        QString error;
        ASSERT_TRUE(store->OpenMDBExecute(&error)) << error.toStdString();
    }

    RowLocator add(const QString &name, const QString &style = {}, const QString &taste = {},
                   const QString &source = {}, const QString &cooking = {}, const QString &ctype = {})
    {
        CookbookRow row;
        row.name = name;
        row.style = style;
        row.taste = taste;
        row.ctype = ctype;
        row.source = StringCryp::ScrambleText(Gbk::encode(source));
        row.cooking = StringCryp::ScrambleText(Gbk::encode(cooking));
        QString error;
        const auto locator = store->appendRecipe(row, &error);
        EXPECT_TRUE(locator.has_value()) << error.toStdString();
        return locator.value_or(NoLocator);
    }
};
