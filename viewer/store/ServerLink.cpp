/*
 * Keeps, under one mutex, the followed connection's cancel handle, socket and socket inode:
 * follow() refreshes them, while askServerToCancel() and cut() only read them.
 */
#include "ServerLink.h"

#include <libpq-fe.h>

#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>

void ServerLink::follow(pg_conn *connection)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cancel.reset();
    if (PGcancel *cancel = connection ? PQgetCancel(connection) : nullptr)
        m_cancel.reset(cancel, PQfreeCancel);
    m_socket = connection ? PQsocket(connection) : -1;
    struct stat info{};
    m_inode = m_socket >= 0 && ::fstat(m_socket, &info) == 0 ? info.st_ino : 0;
}

void ServerLink::askServerToCancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_cancel)
        return;
    // The thread holds its own share of the handle, so a later follow() cannot free it
    // mid-request.
    std::thread([cancel = m_cancel] {
        char reason[256];
        PQcancel(cancel.get(), reason, sizeof reason);
    }).detach();
}

void ServerLink::cut()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    struct stat info{};
    // Only shuts the socket down; closing the descriptor stays the owner's.
    if (m_socket >= 0 && ::fstat(m_socket, &info) == 0 && info.st_ino == m_inode)
        ::shutdown(m_socket, SHUT_RDWR);
}
