/*
 * Splits the bytes of one connection into HTTP requests. feed() appends bytes, and state() finds
 * the end of the head, parses it once through readHead() and then waits until the announced body
 * is buffered. takeRequest() then hands the request out and resets for the next one, keeping any
 * bytes that follow it. A refusal is sticky: refuse() records the status and empties the buffer,
 * and feed() ignores all later bytes. takeRequest() needs state() to have returned Ready first,
 * since only state() parses the head and sets m_bodyLength.
 */
#include "HttpRequestReader.h"

#include <string_view>

// A linear scan in header order, so with a repeated name the first field wins. `lowerName` must
// already be lower case to match. An absent header and an empty value both give an empty result.
QByteArray HttpRequest::header(const QByteArray &lowerName) const
{
    for (const auto &field : headers) {
        if (field.first == lowerName)
            return field.second;
    }
    return {};
}

namespace {

// Letters, digits and the punctuation allowed in a method or a header name.
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Empty text is no token, so an empty method or header name is refused.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible ASCII and (in values) blanks and bytes from 0x80 up; never a
// control character, so no CR or LF can hide inside a field.
bool isFieldText(QByteArrayView text)
{
    for (const char c : text) {
        const auto byte = quint8(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

// Only ASCII digits, with no sign or blank, so toLongLong() below always sees a plain non-negative
// number.
bool isDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

void HttpRequestReader::feed(const QByteArray &bytes)
{
    // After a refusal nothing is buffered any more.
    if (m_refusal == 0)
        m_buffer.append(bytes);
}

HttpRequestReader::State HttpRequestReader::refuse(int status)
{
    m_refusal = status;
    m_buffer.clear();
    return State::Refused;
}

HttpRequestReader::State HttpRequestReader::state()
{
    if (m_refusal != 0)
        return State::Refused;
    if (!m_headRead) {
        // A bare LF ends no line here: lines end with CR LF only, so a
        // value cannot smuggle in a header the reader did not check.
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        // Without the blank line the head may still be arriving. Once more than MaxHeadBytes are
        // buffered it can no longer fit, e.g. 9000 bytes with no CR LF CR LF give 431 at once.
        if (headEnd < 0)
            return m_buffer.size() > MaxHeadBytes ? refuse(431) : State::NeedMore;
        // A large feed can bring the whole head in one go, e.g. an end found at 8190 means 8194 >
        // 8192, which gives 431.
        if (headEnd + 4 > MaxHeadBytes)
            return refuse(431);
        if (const int status = readHead(headEnd))
            return refuse(status);
        // Drops the head and its blank line, so that the buffer starts at the body.
        m_buffer.remove(0, headEnd + 4);
        m_headRead = true;
    }
    // m_headRead keeps later calls from parsing the same head again while they wait for the body.
    if (m_buffer.size() < m_bodyLength)
        return State::NeedMore;
    return State::Ready;
}

int HttpRequestReader::readHead(qsizetype headEnd)
{
    // The "\r\n\r\n" is cut off, so the last line has no CR: "GET / HTTP/1.1\r\nHost: x" splits
    // into "GET / HTTP/1.1\r" and "Host: x".
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    HttpRequest request;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // Every line but the last had its CR LF split at the LF.
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return 400;
            line.chop(1);
        }
        if (!isFieldText(line))
            return 400;
        if (i == 0) {
            // Single spaces only: "GET  / HTTP/1.1" splits into four parts and is refused.
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
                return 400;
            if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
                return 505;
            request.method = parts[0];
            request.target = parts[1];
            // HTTP/1.1 keeps the connection by default and 1.0 closes it; a Connection header can
            // change this below.
            request.keepAlive = parts[2] == "HTTP/1.1";
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A colon at 0 or none at all is refused, and so is a blank before the colon, because it
        // fails the token test.
        if (colon <= 0 || !isToken(line.left(colon)))
            return 400;
        request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    if (!request.header("transfer-encoding").isEmpty())
        return 501;
    qsizetype length = 0;
    int lengths = 0;
    for (const auto &field : std::as_const(request.headers)) {
        if (field.first != "content-length")
            continue;
        // A second Content-Length is refused even when it is equal. The 12-digit cap keeps
        // toLongLong() far from overflow.
        if (++lengths > 1 || !isDigits(field.second) || field.second.size() > 12)
            return 400;
        length = field.second.toLongLong();
    }
    if (length > MaxBodyBytes)
        return 413;
    // Only the exact values "close" and "keep-alive" change the default; a list such as
    // "keep-alive, upgrade" leaves it as it is.
    const QByteArray connection = request.header("connection").toLower();
    if (connection == "close")
        request.keepAlive = false;
    else if (connection == "keep-alive")
        request.keepAlive = true;

    // Set only on success, so a refused head leaves the previous state untouched.
    m_request = request;
    m_bodyLength = length;
    return 0;
}

HttpRequest HttpRequestReader::takeRequest()
{
    HttpRequest request = std::move(m_request);
    // Bytes past the body, such as a pipelined next request, stay buffered for the next state().
    request.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    m_request = {};
    m_headRead = false;
    m_bodyLength = 0;
    return request;
}
