/*
 * Serves read requests on a thread of its own. The constructor starts the thread and parks an
 * inbox object in it; read queues each request to that inbox, so requests run one at a time in the
 * order asked, and each answer is queued back to the caller's receiver. The server connection is
 * named after the inbox, made on the first request that needs it and reopened once broken. When
 * the event loop stops, which the destructor brings about by quitting and waiting, run removes
 * that connection.
 */
#include "LiveReader.h"

#include "ServerDeadline.h"
#include "ServerLibrary.h"
#include "StoreEngine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

LiveReader::LiveReader(const QString &server, QObject *parent)
    : QThread(parent)
    , m_server(server)
    , m_inbox(new QObject)
{
    // The unique name is also the connection's name, so two readers never share a connection.
    m_inbox->setObjectName(QStringLiteral("live-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Moved before start, so every request queued to it runs in the reader's thread.
    m_inbox->moveToThread(this);
    start();
}

LiveReader::~LiveReader()
{
    quit();
    wait();
}

void LiveReader::read(const QString &package, const RecipeRanges &ids, QObject *receiver, Answer answer)
{
    // Queued, as the inbox lives in the other thread; the request is captured by value.
    QMetaObject::invokeMethod(m_inbox, [this, package, ids, receiver, answer = std::move(answer)] {
        if (package.isEmpty() && ids.isEmpty()) {
            // Posted even with nothing to read, so this answer reaches the receiver behind those
            // of earlier requests.
            QMetaObject::invokeMethod(receiver, [answer] { answer(true, {}); }, Qt::QueuedConnection);
            return;
        }
        const QString name = m_inbox->objectName();
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (!database.isValid())
            database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // Connected when first needed, and anew after a lost connection.
        if (StoreEngine::connectionBroken(database)) {
            database.close();
            ServerLibrary::connect(database, m_server, nullptr);
        }
        bool ok = false;
        QList<CookbookRow> rows;
        if (database.isOpen()) {
            // The deadline watches this connection only while the statement runs and is let go
            // once the rows are read.
            m_deadline.follow(StoreEngine::serverConnection(database.driver()));
            const ServerDeadline::Scope held(&m_deadline);
            QSqlQuery q(database);
            q.setForwardOnly(true);
            const QString select = QStringLiteral("SELECT id, name, style, ctype, time, taste, stype, season, package "
                                                  "FROM cookbook");
            if (!package.isEmpty()) {
                q.prepare(select + QStringLiteral(" WHERE package = ? ORDER BY id"));
                q.addBindValue(package);
            } else {
                // Each run through the key's own index.
                q.prepare(select
                          + QStringLiteral(" c JOIN (SELECT split_part(r, '-', 1)::bigint AS lo, "
                                           "coalesce(nullif(split_part(r, '-', 2), ''), split_part(r, '-', 1))::bigint AS hi "
                                           "FROM unnest(string_to_array(?, ',')) AS r) AS runs "
                                           "ON c.id BETWEEN runs.lo AND runs.hi ORDER BY c.id"));
                // The text holds runs split at commas, each "lo-hi" or a lone id: "5-9,12" becomes
                // the runs 5 to 9 and 12 to 12.
                q.addBindValue(ids.text());
            }
            ok = q.exec();
            // A failed exec leaves rows empty and ok false.
            while (ok && q.next()) {
                CookbookRow row;
                row.locator = q.value(0).toLongLong();
                row.name = q.value(1).toString();
                row.style = q.value(2).toString();
                row.ctype = q.value(3).toString();
                row.time = q.value(4).toString();
                row.taste = q.value(5).toString();
                row.stype = q.value(6).toString();
                row.season = q.value(7).toString();
                row.package = q.value(8).toString();
                rows.append(row);
            }
            m_deadline.follow(nullptr);
        }
        // The receiver ends this thread before it goes itself.
        QMetaObject::invokeMethod(receiver, [ok, rows, answer] { answer(ok, rows); }, Qt::QueuedConnection);
    });
}

void LiveReader::run()
{
    exec();
    // The connection belongs to this thread and ends with it.
    const QString name = m_inbox->objectName();
    // Deleted here, in its own thread, once the loop has stopped.
    delete m_inbox;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}
