/*
 * Decides from headers alone whether a stored answer may still be used. A no-cache on either side
 * settles it first, then the answer's max-age, then its Expires date; an answer with none of these
 * is stale.
 */
#include "platform/net/CacheFreshness.h"

#include <QLocale>
#include <QStringList>

namespace platform::cachefreshness {

bool cacheControlHas(const HttpHeaders &headers, QLatin1String directive)
{
    for (const QString &value : headers.values(QStringLiteral("Cache-Control"))) {
        for (const QString &part : value.split(QLatin1Char(','))) {
            // Only the part before "=" is compared, so "max-age=60" matches max-age.
            if (part.trimmed().section(QLatin1Char('='), 0, 0).trimmed().compare(directive, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

std::optional<qint64> maxAge(const HttpHeaders &headers)
{
    for (const QString &value : headers.values(QStringLiteral("Cache-Control"))) {
        for (const QString &part : value.split(QLatin1Char(','))) {
            const QString directive = part.trimmed();
            if (directive.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("max-age"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const qint64 seconds = directive.section(QLatin1Char('='), 1).trimmed().toLongLong(&ok);
                // A value that is no whole number is passed over and the search goes on.
                if (ok)
                    return seconds;
            }
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> expires(const HttpHeaders &headers)
{
    const QString field = headers.value(QStringLiteral("Expires"));
    if (field.isEmpty())
        return std::nullopt;
    QDateTime date = QLocale::c().toDateTime(field.trimmed(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!date.isValid())
        return std::nullopt;
    // GMT is literal text in the format, so the date was read as local time; this relabels it as
    // UTC without shifting the clock time.
    date.setTimeSpec(Qt::UTC);
    return date;
}

bool isFresh(const HttpHeaders &responseHeaders, const HttpHeaders &requestHeaders, const QDateTime &storedAt,
             const QDateTime &now)
{
    if (cacheControlHas(responseHeaders, QLatin1String("no-cache")) || cacheControlHas(requestHeaders, QLatin1String("no-cache")))
        return false;
    // With max-age 60 an answer is fresh at 59 seconds and stale at 60. Expires is not looked at,
    // even if already past.
    if (const auto seconds = maxAge(responseHeaders))
        return storedAt.secsTo(now) < *seconds;
    if (const auto date = expires(responseHeaders))
        return now < *date;
    return false;
}

} // namespace platform::cachefreshness
