#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// One cookie. `domain` is the host or domain it belongs to, without a leading dot; a host-only
// cookie (no Domain attribute when it was set) matches that host alone, a domain cookie the
// domain and its subdomains.
class HttpCookie {
public:
    QString name;
    QString value;
    QString domain;
    QString path = QStringLiteral("/");
    bool hostOnly = false;
    bool secure = false;
    bool httpOnly = false;
    QString sameSite;                   // "Lax", "Strict", "None" or empty
    std::optional<QDateTime> expiresDate; // none: a session cookie, gone when the process ends

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    bool isExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // Whether the cookie is sent with a request to `url` (domain, path and Secure rules).
    bool matches(const QUrl &url) const;
    // Same name, domain and path: the one replaces the other in a store.
    bool isSameCookie(const HttpCookie &other) const;

    // Parses one Set-Cookie value received from `url`; none when it is malformed or the domain it
    // names does not cover the URL's host.
    static std::optional<HttpCookie> fromSetCookieHeader(const QString &header, const QUrl &url);
    // "name=value; name2=value2" for a Cookie header.
    static QString requestHeaderValue(const QList<HttpCookie> &cookies);

    bool operator==(const HttpCookie &other) const = default;
};

} // namespace platform
