#include "StoreEngine.h"

#include "StoreQuery.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>

#include <libpq-fe.h>

#include <poll.h>

namespace StoreEngine {

namespace {

// The key of the server's advisory lock that orders schema changes; any
// fixed number no other program of the database is likely to take.
constexpr qint64 SchemaLockKey = 0x4b53686c66;

bool exec(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = StoreQuery::errorText(q);
    return false;
}

} // namespace

Kind kind(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Kind::Postgres : Kind::Sqlite;
}

sqlite3 *handle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

PGconn *serverConnection(const QSqlDriver *driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
        return nullptr;
    const QVariant handle = driver->handle();
    // The driver hands out its PGconn pointer, whatever name the type
    // system gives it.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(PGconn *))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

bool connectionBroken(const QSqlDriver *driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL)
        return false;
    // The driver closes itself when it meets a dead connection.
    if (!driver->isOpen())
        return true;
    PGconn *connection = serverConnection(driver);
    if (!connection || PQstatus(connection) == CONNECTION_BAD)
        return true;
    // A connection the server ended while it sat idle (a restart, an
    // administrator) says so only once its input is read. Anything else
    // waiting there is an announcement, which the driver then picks up.
    // The server's farewell comes before the end of the stream: both are
    // read.
    if (PQtransactionStatus(connection) != PQTRANS_IDLE)
        return false;
    pollfd socket{PQsocket(connection), POLLIN, 0};
    bool read = false;
    for (int round = 0; round < 3 && ::poll(&socket, 1, 0) > 0; ++round) {
        if (!PQconsumeInput(connection) || PQstatus(connection) == CONNECTION_BAD)
            return true;
        read = true;
    }
    if (read)
        QMetaObject::invokeMethod(const_cast<QSqlDriver *>(driver), "_q_handleNotification", Qt::QueuedConnection);
    return false;
}

namespace {

// The server's ids of the types bound in binary form.
constexpr Oid BigintType = 20;
constexpr Oid BigintArrayType = 1016;
constexpr Oid TextType = 25;
constexpr Oid TextArrayType = 1009;
constexpr Oid ByteaType = 17;
constexpr Oid ByteaArrayType = 1001;

QSqlError serverError(PGconn *connection, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection));
    // A connection that broke under the statement leaves no code: it
    // reads as lost (isConnectionLost()), as the driver's own do.
    const bool lost = PQstatus(connection) == CONNECTION_BAD;
    return QSqlError(QString(), message.trimmed(), lost ? QSqlError::ConnectionError : QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

PGresult *execute(PGconn *connection, const char *sql, const ServerValues &params)
{
    QVarLengthArray<Oid, 8> types;
    QVarLengthArray<const char *, 8> values;
    QVarLengthArray<int, 8> lengths;
    QVarLengthArray<int, 8> formats;
    for (const ServerValue &p : params) {
        types.append(p.type);
        values.append(p.binary.constData());
        lengths.append(int(p.binary.size()));
        formats.append(1);
    }
    return PQexecParams(connection, sql, int(params.size()), types.data(), values.data(), lengths.data(),
                        formats.data(), 1);
}

// The statements a server connection has prepared (by name), keyed by
// the connection and its server process: a connection made anew at the
// same address is another session, which has prepared nothing.
struct PreparedStatements
{
    QMutex mutex;
    QHash<QPair<const PGconn *, int>, QSet<QByteArray>> names;
};

PreparedStatements &prepared()
{
    static PreparedStatements statements;
    return statements;
}

// Runs a read the way the server runs it fastest again and again: planned
// once a session, under a name that stands for its text.
PGresult *executePrepared(PGconn *connection, const char *sql, const ServerValues &params)
{
    const QByteArray name =
        "kitchenshelf_" + QCryptographicHash::hash(QByteArrayView(sql), QCryptographicHash::Sha1).toHex();
    const QPair<const PGconn *, int> session(connection, PQbackendPID(connection));
    PreparedStatements &statements = prepared();
    bool known;
    {
        QMutexLocker lock(&statements.mutex);
        known = statements.names.value(session).contains(name);
    }
    if (!known) {
        QVarLengthArray<Oid, 8> types;
        for (const ServerValue &p : params)
            types.append(p.type);
        PGresult *made = PQprepare(connection, name.constData(), sql, int(params.size()), types.data());
        if (PQresultStatus(made) != PGRES_COMMAND_OK)
            return made;
        PQclear(made);
        QMutexLocker lock(&statements.mutex);
        statements.names[session].insert(name);
    }
    QVarLengthArray<const char *, 8> values;
    QVarLengthArray<int, 8> lengths;
    QVarLengthArray<int, 8> formats;
    for (const ServerValue &p : params) {
        values.append(p.binary.constData());
        lengths.append(int(p.binary.size()));
        formats.append(1);
    }
    PGresult *result =
        PQexecPrepared(connection, name.constData(), int(params.size()), values.data(), lengths.data(), formats.data(), 1);
    // Gone from the session after all (a pooler between us and the server
    // may do that): prepared again next time.
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state && qstrcmp(state, "26000") == 0) {
        QMutexLocker lock(&statements.mutex);
        statements.names[session].remove(name);
    }
    return result;
}

// Announcements that arrived with a statement of ours wait in libpq; the
// driver looks for them after its own statements only.
void lookForAnnouncements(QSqlDriver *driver)
{
    QMetaObject::invokeMethod(driver, "_q_handleNotification", Qt::QueuedConnection);
}

void runPlain(PGconn *connection, const char *sql)
{
    PQclear(PQexec(connection, sql));
}

} // namespace

bool scanServer(const QSqlDatabase &db, const char *sql, const std::function<void(const ServerRow &)> &row)
{
    return scanServer(db, sql, {}, row);
}

bool scanServer(const QSqlDatabase &db, const char *sql, const ServerValues &params,
                const std::function<void(const ServerRow &)> &row, QSqlError *error)
{
    QSqlDriver *driver = db.driver();
    PGconn *connection = serverConnection(driver);
    if (!connection || !driver->isOpen()) {
        if (error)
            *error = QSqlError(QString(), QString(), QSqlError::ConnectionError);
        return false;
    }
    const bool inTransaction = PQtransactionStatus(connection) == PQTRANS_INTRANS;
    if (inTransaction)
        runPlain(connection, "SAVEPOINT kitchenshelf_scan");
    PGresult *result = executePrepared(connection, sql, params);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (ok) {
        const int columns = PQnfields(result);
        ServerRow values;
        for (int r = 0, rows = PQntuples(result); r < rows; ++r) {
            values.clear();
            for (int c = 0; c < columns; ++c)
                values.append(QByteArrayView(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            row(values);
        }
    } else if (error) {
        *error = serverError(connection, result);
    }
    PQclear(result);
    if (inTransaction) {
        runPlain(connection, ok ? "RELEASE SAVEPOINT kitchenshelf_scan"
                                : "ROLLBACK TO SAVEPOINT kitchenshelf_scan; RELEASE SAVEPOINT kitchenshelf_scan");
    }
    lookForAnnouncements(driver);
    return ok;
}

bool execServer(const QSqlDatabase &db, const char *sql, const ServerValues &params, QSqlError *error)
{
    QSqlDriver *driver = db.driver();
    PGconn *connection = serverConnection(driver);
    if (!connection || !driver->isOpen()) {
        if (error)
            *error = QSqlError(QString(), QString(), QSqlError::ConnectionError);
        return false;
    }
    PGresult *result = execute(connection, sql, params);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = serverError(connection, result);
    PQclear(result);
    lookForAnnouncements(driver);
    return ok;
}

ServerValue serverBigint(qint64 value)
{
    ServerValue v{BigintType, QByteArray(8, Qt::Uninitialized)};
    qToBigEndian(value, v.binary.data());
    return v;
}

ServerValue serverText(QByteArrayView utf8)
{
    return {TextType, utf8.toByteArray()};
}

ServerArray::ServerArray(Of of, qsizetype reserveBytes)
    : m_of(of)
{
    m_elements.reserve(reserveBytes);
}

void ServerArray::append(qint64 value)
{
    // Each element: its length, then its bytes.
    const qsizetype at = m_elements.size();
    m_elements.resize(at + 12);
    char *out = m_elements.data() + at;
    qToBigEndian(qint32(8), out);
    qToBigEndian(value, out + 4);
    ++m_count;
}

void ServerArray::append(QByteArrayView bytes)
{
    char length[4];
    qToBigEndian(qint32(bytes.size()), length);
    m_elements.append(length, 4);
    m_elements.append(bytes);
    ++m_count;
}

ServerValue ServerArray::value() const
{
    const Oid element = m_of == Of::Bigint ? BigintType : m_of == Of::Text ? TextType : ByteaType;
    const Oid array = m_of == Of::Bigint ? BigintArrayType : m_of == Of::Text ? TextArrayType : ByteaArrayType;
    // One dimension (none when empty), no nulls, from 1.
    QByteArray header(m_count ? 20 : 12, Qt::Uninitialized);
    char *out = header.data();
    qToBigEndian(qint32(m_count ? 1 : 0), out);
    qToBigEndian(qint32(0), out + 4);
    qToBigEndian(quint32(element), out + 8);
    if (m_count) {
        qToBigEndian(qint32(m_count), out + 12);
        qToBigEndian(qint32(1), out + 16);
    }
    return {array, header + m_elements};
}

qint64 serverInteger(QByteArrayView binary)
{
    return binary.size() == 8 ? qFromBigEndian<qint64>(binary.data()) : 0;
}

QStringList tableNames(const QSqlDatabase &db, QString *error)
{
    QStringList names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = isServer(db)
        ? QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                         "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    if (!exec(q, sql, error))
        return names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool hasTable(const QSqlDatabase &db, const QString &name)
{
    if (!isServer(db))
        return tableNames(db).contains(name, Qt::CaseInsensitive);
    // One probe of the catalog; table names are unquoted, so lower case.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    q.addBindValue(name.toLower());
    return q.exec() && q.next() && q.value(0).toBool();
}

int version(const QSqlDatabase &db)
{
    if (!isServer(db))
        return version(db, {});
    return version(db, hasTable(db, QStringLiteral("libraryversion")) ? QStringList{QStringLiteral("libraryversion")}
                                                                       : QStringList());
}

int version(const QSqlDatabase &db, const QStringList &tables)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!isServer(db))
        return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
    // A server library keeps its version in a table of one row.
    if (!tables.contains(QLatin1String("libraryversion")))
        return 0;
    return q.exec(QStringLiteral("SELECT max(version) FROM libraryversion")) && q.next() ? q.value(0).toInt() : 0;
}

bool setVersion(QSqlDatabase &db, int version, QString *error)
{
    QSqlQuery q(db);
    if (!isServer(db)) {
        // PRAGMA takes no bound parameters; the value is our own integer.
        return exec(q, QStringLiteral("PRAGMA user_version = %1").arg(version), error);
    }
    // The table comes with the library's first tables (ServerLibrary.cpp).
    if (!exec(q, QStringLiteral("DELETE FROM libraryversion"), error))
        return false;
    q.prepare(QStringLiteral("INSERT INTO libraryversion (version) VALUES (?)"));
    q.addBindValue(version);
    return StoreQuery::run(q, error);
}

bool beginSchemaChange(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!isServer(db)) {
        // The write lock first: a second viewer opening the same old file
        // waits for the first instead of failing on a lock upgrade.
        return exec(q, QStringLiteral("BEGIN IMMEDIATE"), error);
    }
    // A step may take a while on a large library; the other clients wait
    // on the lock meanwhile instead of giving up after the usual limit.
    if (!exec(q, QStringLiteral("BEGIN"), error))
        return false;
    if (exec(q, QStringLiteral("SET LOCAL statement_timeout = 0"), error)) {
        q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        q.addBindValue(SchemaLockKey);
        if (StoreQuery::run(q, error))
            return true;
    }
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return false;
}

QString sameAs(const QSqlDatabase &db, const QString &column)
{
    return column + (isServer(db) ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
}

QString byCodePoint(const QSqlDatabase &db, const QString &column)
{
    // "C" compares the UTF-8 bytes, which order as code points do, as the
    // local file's BINARY comparison does.
    return isServer(db) ? column + QStringLiteral(" COLLATE \"C\"") : column;
}

QString jsonTexts(const QSqlDatabase &db)
{
    return isServer(db) ? QStringLiteral("SELECT json_array_elements_text(CAST(? AS json))")
                        : QStringLiteral("SELECT value FROM json_each(?)");
}

namespace {

// SQLite's extended result codes (the store turns them on at open) and
// the server's SQLSTATEs.
bool codeIs(const QSqlError &error, std::initializer_list<const char *> codes)
{
    const QString code = error.nativeErrorCode();
    for (const char *c : codes) {
        if (code == QLatin1String(c))
            return true;
    }
    return false;
}

} // namespace

bool isUniqueViolation(const QSqlError &error)
{
    return codeIs(error, {"2067", "1555", "23505"});
}

bool isCheckViolation(const QSqlError &error)
{
    return codeIs(error, {"275", "23514"});
}

bool isReadOnlyRefusal(const QSqlError &error)
{
    // insufficient_privilege, read_only_sql_transaction
    return codeIs(error, {"42501", "25006"});
}

bool isConnectionLost(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // Class 08 is a connection fault, 57P0x a server shutting down; a
    // connection that broke under the driver leaves no code at all.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return true;
    return code.isEmpty() && error.type() == QSqlError::ConnectionError;
}

QString refusedConstraint(const QSqlError &error)
{
    if (!isCheckViolation(error))
        return {};
    static const QRegularExpression sqlite(QStringLiteral("CHECK constraint failed: (\\w+)"));
    static const QRegularExpression server(QStringLiteral("check constraint \"(\\w+)\""));
    const QString text = error.databaseText();
    for (const QRegularExpression *re : {&sqlite, &server}) {
        const QRegularExpressionMatch m = re->match(text);
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

} // namespace StoreEngine
