#pragma once

// What another thread may do to a server connection that a statement
// holds: ask the server to cancel the statement, or cut the connection
// when the server does not answer at all. Shared by long work on its own
// connection (LongWork.h) and the deadline of the window's reads
// (ServerDeadline.h). Internal to the recipe store.

#include <memory>
#include <mutex>

#include <sys/types.h>

struct pg_conn;
struct pg_cancel;

class ServerLink
{
public:
    ServerLink() = default;
    ~ServerLink() { forget(); }
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    // The connection from now on; nothing for none. Called on the thread
    // that owns the connection, before it closes it.
    void follow(pg_conn *connection);
    void forget() { follow(nullptr); }

    // Asks the server to cancel the statement in flight (harmless when
    // none is). The request opens a connection of its own, which a
    // stalled network may hold for minutes: it goes from a thread nobody
    // waits for.
    void askServerToCancel();

    // Cuts the connection under its owner, whose statement then fails at
    // once; without a commit the server takes the transaction back.
    void cut();

private:
    std::mutex m_mutex;
    // Shared with the requests under way, which may outlive the link.
    std::shared_ptr<pg_cancel> m_cancel;
    int m_socket = -1;
    // The socket's own inode: a descriptor closed meanwhile and handed
    // out again for something else is never cut.
    ino_t m_inode = 0;
};
