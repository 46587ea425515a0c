#pragma once

// One answer of the phone server, and its bytes on the wire. Every answer
// carries the same protective headers: the pages run only the script and
// style they name by hash, load nothing from elsewhere, are never sniffed
// as another type, never cached and never tell where a link came from.

#include <QByteArray>

struct HttpAnswer
{
    int status = 200;
    QByteArray contentType; // empty with an empty body
    QByteArray body;
    // The Content-Security-Policy of a page; answers without one get the
    // policy that allows nothing at all.
    QByteArray securityPolicy;
    // Where a 303 sends the browser (a path of our own).
    QByteArray location;

    // 404 with no body: what anything but a known page with the right
    // token gets, so that a guess learns nothing.
    static HttpAnswer notFound();
    static HttpAnswer withStatus(int code);

    // Status line, headers and body. `keepAlive` false adds
    // "Connection: close". A HEAD answer leaves the body out.
    QByteArray toBytes(bool keepAlive, bool headOnly = false) const;
};
