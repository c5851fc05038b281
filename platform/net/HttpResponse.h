#pragma once

#include "platform/net/HttpHeaders.h"

#include <QString>
#include <QUrl>

namespace platform {

// The head of an HTTP answer. The body that comes with it is already decoded (gzip and the
// like); the headers are as the server sent them.
class HttpResponse {
public:
    HttpResponse() = default;
    // MIME type, text encoding and expected length are taken from the headers.
    HttpResponse(QUrl url, int statusCode, HttpHeaders headers);

    // The address that answered: the final one after redirects.
    QUrl url;
    int statusCode = 0;
    HttpHeaders allHeaderFields;
    // From Content-Type, lower case, without parameters ("text/html"); empty when absent.
    QString mimeType;
    // The charset parameter of Content-Type ("utf-8"), or empty.
    QString textEncodingName;
    // From Content-Length; -1 when unknown.
    qint64 expectedContentLength = -1;

    QString valueForHttpHeaderField(const QString &name) const { return allHeaderFields.value(name); }

    bool operator==(const HttpResponse &other) const = default;
};

} // namespace platform
