#pragma once

#include "DataAccess.h"
#include "StringCryp.h"
#include "gbktext.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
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

// Runs statements on a library file through a connection of its own, as
// another program (or an older version) would; answers the first column
// of the last statement's first row.
inline QVariant onLibraryFile(const QString &appDir, const QStringList &statements)
{
    QVariant last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(appDir + "data/cookbook.mdb");
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements) {
            EXPECT_TRUE(q.exec(s)) << s.toStdString();
            last = q.next() ? q.value(0) : QVariant();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    return last;
}

// The names of search hits, in their order.
inline QStringList hitNames(const QList<TMainDataModule::SearchHit> &hits)
{
    QStringList out;
    for (const auto &h : hits)
        out << h.name;
    return out;
}
