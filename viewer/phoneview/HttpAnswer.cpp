/*
 * Builds HTTP/1.1 responses. The factories set only the status. toBytes writes into one buffer the
 * status line with a reason phrase from a fixed table, then the headers, then the body unless only
 * the head is asked for.
 */
#include "HttpAnswer.h"

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // Any code not in the table gets the generic phrase Error.
    default: return "Error";
    }
}

} // namespace

HttpAnswer HttpAnswer::notFound()
{
    return withStatus(404);
}

HttpAnswer HttpAnswer::withStatus(int code)
{
    HttpAnswer answer;
    answer.status = code;
    return answer;
}

QByteArray HttpAnswer::toBytes(bool keepAlive, bool headOnly) const
{
    QByteArray out;
    out.reserve(body.size() + 512);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    // Content-Length is the full body size even for HEAD, where the body itself is left out.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // An answer without its own policy allows no resources and no framing.
    out += "Content-Security-Policy: "
        + (securityPolicy.isEmpty() ? QByteArray("default-src 'none'; frame-ancestors 'none'") : securityPolicy)
        + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Cache-Control: no-store\r\n"
           "X-Frame-Options: DENY\r\n";
    if (!location.isEmpty())
        out += "Location: " + location + "\r\n";
    // Keep-alive is the HTTP/1.1 default, so only closing needs a header.
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!headOnly)
        out += body;
    return out;
}
