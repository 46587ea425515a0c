#pragma once

// Reads HTTP/1.1 requests from the bytes of one connection, as they come.
// Only what a phone's browser sends to a read-mostly page server is
// understood: a request line, header lines and a body announced by
// Content-Length. Everything else ends the connection with a status code,
// and no request can make the reader hold more than the limits below.

#include <QByteArray>
#include <QList>
#include <QPair>

struct HttpRequest
{
    QByteArray method;
    QByteArray target; // as sent: path and query, still percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    bool keepAlive = true;

    QByteArray header(const QByteArray &lowerName) const;
};

class HttpRequestReader
{
public:
    // The request line and the headers together, and the body.
    static constexpr qsizetype MaxHeadBytes = 8 * 1024;
    static constexpr qsizetype MaxBodyBytes = 4 * 1024;

    enum class State { NeedMore, Ready, Refused };

    // Appends received bytes; what is past the current request stays for
    // the next one.
    void feed(const QByteArray &bytes);

    // Ready: takeRequest() gives the request. Refused: refusal() is the
    // status to answer with before closing (400, 413, 431, 501, 505).
    State state();
    HttpRequest takeRequest();
    int refusal() const { return m_refusal; }

    // Bytes received and not yet part of a request handed out.
    qsizetype buffered() const { return m_buffer.size(); }

private:
    // 0, or the status the head is refused with.
    int readHead(qsizetype headEnd);
    State refuse(int status);

    QByteArray m_buffer;
    HttpRequest m_request;
    bool m_headRead = false;
    qsizetype m_bodyLength = 0;
    int m_refusal = 0;
};
