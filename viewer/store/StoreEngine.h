#pragma once

// The SQLite connection behind the store's database, for the scans that
// read every row and look at values where the engine holds them; not for
// use outside the store.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace StoreEngine {

// Nothing when the database is not an SQLite one; a scan then finds nothing.
inline sqlite3 *handle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace StoreEngine
