#pragma once

// What differs between the two engines a library lives in: the local
// SQLite file and a shared PostgreSQL server. Every statement of the store
// that is not plain SQL both engines read the same way takes its pieces
// from here, so the rest of the store stays one set of queries. Not for
// use outside the store.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>

#include <sqlite3.h>

struct pg_conn; // libpq's PGconn

namespace StoreEngine {

enum class Kind { Sqlite, Postgres };

Kind kind(const QSqlDatabase &db);
inline bool isServer(const QSqlDatabase &db)
{
    return kind(db) == Kind::Postgres;
}

// The SQLite connection behind the database, for the scans that read
// every row and look at values where the engine holds them; nothing for a
// server library.
sqlite3 *handle(const QSqlDatabase &db);

// libpq's connection behind Qt's PostgreSQL driver; nothing for another
// driver or a closed one.
pg_conn *serverConnection(const QSqlDriver *driver);

// Whether the server connection broke under the driver (a statement on it
// failed for it); the store then connects anew. False for the local file.
bool connectionBroken(const QSqlDriver *driver);
inline bool connectionBroken(const QSqlDatabase &db)
{
    return connectionBroken(db.driver());
}

// One row of a server scan: each column's bytes as the server sends them
// in binary form (text as UTF-8, bytea as is, bigint as 8 bytes in network
// order, see serverInteger()). Valid during the call only.
using ServerRow = QVarLengthArray<QByteArrayView, 4>;

// Runs a statement without parameters on a server library and hands every
// row to `row`, reading the values where libpq holds them: the scans that
// look at every recipe cost no conversion per value. False when it fails
// or the library is the local file.
bool scanServer(const QSqlDatabase &db, const char *sql, const std::function<void(const ServerRow &)> &row);
qint64 serverInteger(QByteArrayView binary);

// A value bound to a server statement in the server's binary form.
struct ServerValue
{
    unsigned type = 0; // the server's type id
    QByteArray binary;
};
ServerValue serverBigint(qint64 value);
ServerValue serverText(QByteArrayView utf8);

// An array parameter built value by value: a million rows go to the
// server as one parameter of a few bytes more than their values, with
// nothing to escape or parse on either side.
class ServerArray
{
public:
    enum class Of { Bigint, Text, Bytes };
    explicit ServerArray(Of of, qsizetype reserveBytes = 0);
    void append(qint64 value);         // to a bigint array
    void append(QByteArrayView bytes); // to a text (UTF-8) or bytea array
    qsizetype size() const { return m_count; }
    ServerValue value() const;

private:
    Of m_of;
    QByteArray m_elements;
    qsizetype m_count = 0;
};

// A bigint[] parameter.
class ServerBigintArray : public ServerArray
{
public:
    explicit ServerBigintArray(qsizetype reserve = 0)
        : ServerArray(Of::Bigint, reserve * 12)
    {
    }
};

using ServerValues = QVarLengthArray<ServerValue, 8>;

// The same with parameters ($1, $2, … in `sql`). Each text is planned
// once a session (prepared under a name made from it), since searches
// run the same few statements again and again. Inside a transaction a
// failed scan is taken back to a savepoint, so that the transaction goes
// on: a read that fails (a damaged side table) is then done another way.
// `error` gets the engine's error.
bool scanServer(const QSqlDatabase &db, const char *sql, const ServerValues &params,
                const std::function<void(const ServerRow &)> &row, QSqlError *error = nullptr);
// Runs a statement with parameters on a server library; a failure ends
// the transaction it ran in, as any statement's does.
bool execServer(const QSqlDatabase &db, const char *sql, const ServerValues &params, QSqlError *error);

// The names of the library's tables (as the engine spells them).
QStringList tableNames(const QSqlDatabase &db, QString *error = nullptr);
// Whether a table of that name exists, compared without case.
bool hasTable(const QSqlDatabase &db, const QString &name);

// The schema version the library records; 0 when it records none.
int version(const QSqlDatabase &db);
// The same for a library whose tables are known (one statement less).
int version(const QSqlDatabase &db, const QStringList &tables);
bool setVersion(QSqlDatabase &db, int version, QString *error);

// Opens a transaction that holds the library's schema lock: a second
// program opening the same library waits here until the first is done.
bool beginSchemaChange(QSqlDatabase &db, QString *error);

// "column matches the bound value, a null matching a null".
QString sameAs(const QSqlDatabase &db, const QString &column);
// An ORDER BY term sorting text by its characters' code points, whatever
// the server's locale, as the local file sorts.
QString byCodePoint(const QSqlDatabase &db, const QString &column);
// A subquery giving the texts of one bound JSON array of strings.
QString jsonTexts(const QSqlDatabase &db);

// Reading a refusal by its engine code, never by its wording.
bool isUniqueViolation(const QSqlError &error);
bool isCheckViolation(const QSqlError &error);
bool isReadOnlyRefusal(const QSqlError &error);
bool isConnectionLost(const QSqlError &error);
// The constraint (named after its column) that refused a value; empty
// when the engine's text does not name one.
QString refusedConstraint(const QSqlError &error);

} // namespace StoreEngine
