#pragma once

// A library on a PostgreSQL server: how the store reaches it and the
// tables a new one starts with. Internal to the recipe store.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace ServerLibrary {

// The limits every connection to a server library gets: a stalled
// network must never hold the window. Seconds, milliseconds.
constexpr int ConnectTimeoutSeconds = 5;
constexpr int StatementTimeoutMs = 30000;

// Whether the user's setting carries a password: the program never keeps
// one (libpq's password file holds it).
bool holdsPassword(const QString &server);

// The driver's connection options for the user's setting, which is a
// libpq connection string ("host=… dbname=…") or the name of a service of
// the libpq service file. The user's own values win over the limits set
// here.
QString connectOptions(const QString &server);

// The server as the user wrote it, for messages: the setting without
// anything that looks like a secret, cut to DisplayLength characters (a
// setting may list a thousand hosts).
constexpr int DisplayLength = 80;
QString displayName(const QString &server);

// The engine's reason for a failed connection, for messages: libpq gives
// a line for every host it tried, so at most ReasonLines lines of at most
// ReasonLength characters.
constexpr int ReasonLines = 3;
constexpr int ReasonLength = 160;
QString engineReason(const QString &text);

// The sentence for a server database without the library's tables when
// the role may not create them.
QString noTablesText(const QString &server);

// What tells the library of a setting apart from every other, the same
// for every way of writing it ("host=a dbname=b" and "dbname=b  host=a",
// a missing port and the default one): the server, port, database and
// user it reaches, or the service named. Never a password. Empty for an
// empty setting.
QString identity(const QString &server);

// What the store needs to know of a server library as it opens it.
struct Facts
{
    QStringList tables; // of the library's schema, as the server spells them
    // The role may add recipes (or, before the library has its tables,
    // create them), and the session may write.
    bool writable = false;
};

// Sets the statement limit above on an open connection and reads `facts`,
// in one statement: every round trip counts on a slow network.
bool look(QSqlDatabase &database, Facts *facts, QString *error);

// Opens `database` (of Qt's PostgreSQL driver) on the server library with
// the limits above, and look()s at it. When it cannot, `error` gets a
// Chinese sentence that names the server.
bool connect(QSqlDatabase &database, const QString &server, QString *error, Facts *facts = nullptr);

// Gives an empty server database the library's tables at the first
// version, under the schema lock; a library that has them is left alone.
bool createTables(QSqlDatabase &database, QString *error);

// The channel on which every client announces its changes.
inline QString changeChannel()
{
    return QStringLiteral("kitchenshelf_changes");
}

} // namespace ServerLibrary
