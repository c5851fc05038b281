#pragma once

#include "platform/net/HttpHeaders.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

// How a load may use the URL cache.
enum class UrlRequestCachePolicy {
    UseProtocolCachePolicy = 0,      // a stored answer is used while it is fresh by its HTTP headers
    ReloadIgnoringLocalCacheData = 1, // never answered from the cache
    ReturnCacheDataElseLoad = 2,     // any stored answer, else the network
    ReturnCacheDataDontLoad = 3,     // any stored answer, else fails without touching the network
};

// One request of the URL-loading system: what to load and how. A plain value; copies are
// independent.
class UrlRequest {
public:
    UrlRequest() = default;
    explicit UrlRequest(QUrl url, double timeoutInterval = 0,
                        UrlRequestCachePolicy cachePolicy = UrlRequestCachePolicy::UseProtocolCachePolicy);

    QUrl url;
    QString httpMethod = QStringLiteral("GET");
    HttpHeaders allHttpHeaderFields;
    QByteArray httpBody;
    // Seconds of inactivity before the load fails with a time-out; 0 takes the session's value.
    double timeoutInterval = 0;
    UrlRequestCachePolicy cachePolicy = UrlRequestCachePolicy::UseProtocolCachePolicy;
    // Cookies from the cookie store are sent, and Set-Cookie answers stored.
    bool httpShouldHandleCookies = true;
    // Redirects are followed (the caller sees the final answer); when false, a 3xx answer is
    // delivered as it stands.
    bool followRedirects = true;

    QString valueForHttpHeaderField(const QString &name) const { return allHttpHeaderFields.value(name); }
    void setValue(const QString &value, const QString &httpHeaderField) { allHttpHeaderFields.set(httpHeaderField, value); }
    void addValue(const QString &value, const QString &httpHeaderField) { allHttpHeaderFields.add(httpHeaderField, value); }

    // Properties that travel with the request through the loading system (protocols use them to
    // mark their own forwarded copies). Set and read them through UrlProtocol's class operations.
    QVariantMap properties;

    bool operator==(const UrlRequest &other) const = default;
};

} // namespace platform
