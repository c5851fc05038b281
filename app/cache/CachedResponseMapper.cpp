/*
 * Rebuilds an HTTP answer from a cached item, given either as a managed object or as values
 * already read from one. Both public overloads lead to one template, so the two forms give the
 * same status, headers and body for the same stored values.
 */
#include "app/cache/CachedResponseMapper.h"

#include "app/cache/CacheModel.h"
#include "app/shell/Constants.h"
#include "app/shell/IsoDate.h"

#include <platform/store/ManagedObject.h>
#include <platform/store/ManagedObjectContext.h>

#include <QDateTime>
#include <QTimeZone>

#include <ctime>

namespace svk {

namespace {

// The caching time in the device's current time zone, as Date::toISOString writes it. On the path
// of every answer: the C library looks at the zone's file once (tzset), where
// QTimeZone::systemTimeZone() looks for three files and QDateTime's local time calls tzset at
// each conversion.
QString cachingTime(const QDateTime &timestamp)
{
    const qint64 msecs = timestamp.toMSecsSinceEpoch();
    // Rounds down to whole seconds, also before 1970, where integer division alone would round
    // towards zero: -1500 ms gives -1 - 1 = -2, and 1500 ms gives 1.
    const time_t seconds = time_t(msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0));
    tzset();
    tm local{};
    if (!localtime_r(&seconds, &local))
        return Date::toISOString(timestamp);
    // tm_gmtoff is the offset in seconds east of UTC at that moment, daylight saving included, for
    // example 7200 for UTC+2.
    return Date::toISOString(timestamp, QTimeZone(int(local.tm_gmtoff)));
}

// Works for any type with a value(name) lookup. The answer carries the URL passed in, not the
// stored one, so an item found under another version still answers for the address that was asked
// for.
template <typename Item>
std::optional<std::pair<platform::HttpResponse, QByteArray>> mapItem(const Item &item, const QUrl &url)
{
    using A = CachedURLResponseEntity::Attributes;
    const QVariant data = item.value(QString::fromLatin1(A::data));
    const QVariant statusCode = item.value(QString::fromLatin1(A::statusCode));
    if (!data.isValid() || !statusCode.isValid() || url.isEmpty())
        return std::nullopt;

    platform::HttpHeaders headers;
    const QVariant encoding = item.value(QString::fromLatin1(A::encoding));
    if (encoding.isValid())
        headers.add(QStringLiteral("Content-Encoding"), encoding.toString());
    const QVariant mimeType = item.value(QString::fromLatin1(A::mimeType));
    if (mimeType.isValid())
        headers.add(QStringLiteral("Content-Type"), mimeType.toString());
    const QVariant timestamp = item.value(QString::fromLatin1(A::timestamp));
    if (timestamp.isValid())
        headers.add(QStringLiteral("X-Date-Cached"), cachingTime(timestamp.toDateTime()));

    static const QString exchangeRateHost = QUrl(Constants::URLs::EXCHANGE_RATES()).host().toLower();
    if (url.host().toLower() == exchangeRateHost) {
        headers.add(QStringLiteral("Access-Control-Allow-Origin"), QStringLiteral("*"));
        // Without this header, a script from another origin could not read the caching time.
        headers.add(QStringLiteral("Access-Control-Expose-Headers"), QStringLiteral("X-Date-Cached"));
    }
    return std::make_pair(platform::HttpResponse(url, int(statusCode.toLongLong()), headers), data.toByteArray());
}

} // namespace

std::optional<std::pair<platform::HttpResponse, QByteArray>> CachedResponseMapper::map(const platform::ManagedObject &item,
                                                                                       const QUrl &url)
{
    return mapItem(item, url);
}

std::optional<std::pair<platform::HttpResponse, QByteArray>> CachedResponseMapper::map(const platform::FetchedValues &item,
                                                                                       const QUrl &url)
{
    return mapItem(item, url);
}

} // namespace svk
