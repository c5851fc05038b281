/*
 * Parses Set-Cookie values into cookies, decides which requests a cookie goes with, and writes the
 * Cookie header value. Parsing starts from a host-only cookie built from the answering URL and
 * lets the attributes change it; matching later applies the same domain rule to the request's
 * host, then the path and expiry rules. Nothing here keeps state: replacing and storing cookies is
 * left to the caller, helped by isSameCookie.
 */
#include "platform/net/HttpCookie.h"

#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>

namespace platform {

namespace {

bool isIpAddress(const QString &host)
{
    QHostAddress address;
    return address.setAddress(host);
}

bool domainMatches(const QString &host, const QString &domain, bool hostOnly)
{
    if (host == domain)
        return true;
    if (hostOnly || isIpAddress(host))
        return false;
    return host.endsWith(QLatin1Char('.') + domain);
}

bool pathMatches(const QString &requestPath, const QString &cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    // The request path is longer than the cookie path here, since equal paths returned above, so
    // at() stays in range. "/docs" covers "/docs/a" but not "/docsearch".
    return cookiePath.endsWith(QLatin1Char('/')) || requestPath.at(cookiePath.size()) == QLatin1Char('/');
}

// The default path of a cookie set without a Path attribute: the request path up to, not
// including, its last "/" ("/" when that leaves nothing).
QString defaultPath(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0 and gives "/".
    return lastSlash <= 0 ? QStringLiteral("/") : path.left(lastSlash);
}

// Expires dates come in several spellings; the common ones are accepted.
std::optional<QDateTime> parseCookieDate(QString text)
{
    text = text.trimmed();
    // Day and month names in these headers are English, so the user's locale must not take part in
    // parsing.
    const QLocale c = QLocale::c();
    static const char *const kFormats[] = {
        "ddd, dd MMM yyyy HH:mm:ss 'GMT'", "ddd, dd-MMM-yyyy HH:mm:ss 'GMT'", "ddd, dd-MMM-yy HH:mm:ss 'GMT'",
        "dddd, dd-MMM-yy HH:mm:ss 'GMT'",  "ddd MMM d HH:mm:ss yyyy",         "ddd, d MMM yyyy HH:mm:ss 'GMT'",
    };
    for (const char *format : kFormats) {
        QDateTime date = c.toDateTime(text, QString::fromLatin1(format));
        if (date.isValid()) {
            // The parsed value counts as local time. Changing the spec keeps the clock reading and
            // declares it UTC, without converting it.
            date.setTimeSpec(Qt::UTC);
            if (date.date().year() < 100)
                date = date.addYears(date.date().year() < 70 ? 2000 : 1900);
            return date;
        }
    }
    return std::nullopt;
}

} // namespace

bool HttpCookie::isExpired(const QDateTime &now) const
{
    // A session cookie never expires here; an expiry equal to `now` already counts as past.
    return expiresDate && *expiresDate <= now;
}

bool HttpCookie::matches(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (secure && scheme != QLatin1String("https"))
        return false;
    if (!domainMatches(url.host().toLower(), domain.toLower(), hostOnly))
        return false;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return pathMatches(path, this->path) && !isExpired();
}

bool HttpCookie::isSameCookie(const HttpCookie &other) const
{
    return name == other.name && path == other.path && domain.compare(other.domain, Qt::CaseInsensitive) == 0;
}

std::optional<HttpCookie> HttpCookie::fromSetCookieHeader(const QString &header, const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    const QStringList parts = header.split(QLatin1Char(';'));
    const QString pair = parts.value(0);
    // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    HttpCookie cookie;
    cookie.name = pair.left(equals).trimmed();
    cookie.value = pair.mid(equals + 1).trimmed();
    if (cookie.name.isEmpty())
        return std::nullopt;
    cookie.domain = host;
    cookie.hostOnly = true;
    cookie.path = defaultPath(url);

    std::optional<QDateTime> expires;
    std::optional<qint64> maxAge;
    // Attributes may come in any order, and unknown ones are ignored. When one is repeated, the
    // last usable value wins, but a single unacceptable Domain rejects the whole cookie.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString attribute = parts.at(i).trimmed();
        const qsizetype eq = attribute.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? attribute : attribute.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : attribute.mid(eq + 1).trimmed();
        if (key == QLatin1String("domain")) {
            QString domain = value.toLower();
            if (domain.startsWith(QLatin1Char('.')))
                domain.remove(0, 1);
            if (domain.isEmpty())
                continue;
            // A cookie may name its own host or a parent domain of it, never another site, and not
            // a bare top-level name.
            if (!domainMatches(host, domain, false))
                return std::nullopt;
            if (domain != host && !domain.contains(QLatin1Char('.')))
                return std::nullopt;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (key == QLatin1String("path")) {
            // A relative or empty value leaves the path as it was, at first the default one.
            if (value.startsWith(QLatin1Char('/')))
                cookie.path = value;
        } else if (key == QLatin1String("expires")) {
            if (auto date = parseCookieDate(value))
                expires = date;
        } else if (key == QLatin1String("max-age")) {
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            if (ok)
                maxAge = seconds;
        } else if (key == QLatin1String("secure")) {
            cookie.secure = true;
        } else if (key == QLatin1String("httponly")) {
            cookie.httpOnly = true;
        } else if (key == QLatin1String("samesite")) {
            cookie.sameSite = value;
        }
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Max-Age beats Expires wherever each stood in the header, which is why both are collected
    // first. Zero or less becomes the epoch, so the cookie is already expired and a store can
    // treat it as a removal.
    if (maxAge)
        cookie.expiresDate = *maxAge <= 0 ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC) : now.addSecs(*maxAge);
    else if (expires)
        cookie.expiresDate = expires;
    return cookie;
}

QString HttpCookie::requestHeaderValue(const QList<HttpCookie> &cookies)
{
    // Pairs keep the order of the list, so the caller must sort first; an empty list gives an
    // empty string.
    QStringList pairs;
    for (const auto &cookie : cookies)
        pairs.append(cookie.name + QLatin1Char('=') + cookie.value);
    return pairs.join(QStringLiteral("; "));
}

} // namespace platform
