/*
 * Turns coordinates and search words into placemarks by asking a Nominatim-style HTTP service.
 * Both questions build an address with endpoint() and hand it to one process-wide client, which
 * answers from its cache or queues the request. pump() sends the queue in order, one request at a
 * time and spaced by the interval, and runs again after each answer or wait. The task's callback
 * caches a good body, then hops to the main thread to free the client and complete. Queue and
 * flags belong to the main thread; the mutex covers the base address and the cache.
 */
#include "platform/location/Geocoder.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/net/UrlSession.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QUrlQuery>

#include <deque>

namespace platform {

namespace {

using BodyCompletion = std::function<void(const std::optional<QByteArray> &body, const std::optional<GeocodingError> &error)>;

// The one way out: one request at a time, at least the minimum interval between two starts,
// successful answers cached by address.
class NominatimClient {
public:
    static NominatimClient &shared()
    {
        static NominatimClient client;
        return client;
    }

    QUrl baseUrl()
    {
        QMutexLocker lock(&m_mutex);
        return m_baseUrl;
    }
    void setBaseUrl(const QUrl &url)
    {
        QMutexLocker lock(&m_mutex);
        m_baseUrl = url;
    }
    // m_interval is outside the mutex and pump() reads it on the main thread, so it is to be set
    // there. A wait already scheduled keeps its length.
    void setMinimumInterval(double seconds) { m_interval = seconds; }
    void clearCache()
    {
        QMutexLocker lock(&m_mutex);
        m_cache.clear();
    }

    // Main thread.
    void get(const QUrl &url, BodyCompletion completion)
    {
        {
            QMutexLocker lock(&m_mutex);
            const auto cached = m_cache.constFind(url.toString(QUrl::FullyEncoded));
            if (cached != m_cache.constEnd()) {
                // A cached answer also goes through the main queue, so a completion never runs
                // inside the caller's own call. The body is copied into the closure and outlives a
                // clearCache() made in between.
                MainQueue::async([completion, body = *cached] { completion(body, std::nullopt); });
                return;
            }
        }
        m_pending.push_back({url, std::move(completion)});
        pump();
    }

private:
    struct Pending {
        QUrl url;
        BodyCompletion completion;
    };

    NominatimClient() = default;

    // Built at the first request and then kept, so the application name must be set before that
    // for the User-Agent to carry it. The URL cache is off because m_cache already holds the
    // answers.
    std::shared_ptr<UrlSession> session()
    {
        if (!m_session) {
            auto configuration = UrlSessionConfiguration::defaultSessionConfiguration();
            configuration.timeoutIntervalForRequest = 30;
            configuration.useUrlCache = false;
            configuration.httpShouldSetCookies = false;
            const QString agent = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Solvarkin")
                                                                               : QCoreApplication::applicationName();
            configuration.httpAdditionalHeaders.set(QStringLiteral("User-Agent"), agent + QStringLiteral(" geocoder"));
            configuration.httpAdditionalHeaders.set(QStringLiteral("Accept-Language"), QStringLiteral("nb,en"));
            m_session = UrlSession::create(configuration);
        }
        return m_session;
    }

    // Starts the oldest pending request if none is under way and the interval has passed. It may
    // be called at any time on the main thread: when nothing can start it returns, or leaves one
    // timer to call it again.
    void pump()
    {
        if (m_busy || m_pending.empty())
            return;
        // The interval runs from start to start, not from the last answer. With 1.0 s and a start
        // 400 ms ago the wait is 0.6 s; after a request that took 2.5 s it is -1.5 and the next
        // goes out at once. Before the first request the timer is invalid and there is no wait.
        const double wait = m_lastStart.isValid() ? m_interval - m_lastStart.elapsed() / 1000.0 : 0;
        if (wait > 0) {
            // Further calls during a wait find m_scheduled set and add no timer of their own; the
            // queued requests share the one that is running.
            if (!m_scheduled) {
                m_scheduled = true;
                MainQueue::after(wait, [this] {
                    m_scheduled = false;
                    pump();
                });
            }
            return;
        }
        m_busy = true;
        m_lastStart.start();
        Pending next = std::move(m_pending.front());
        m_pending.pop_front();
        // Must be the same form that get() looks up, or a stored answer would never be found.
        const QString key = next.url.toString(QUrl::FullyEncoded);
        UrlRequest request(next.url);
        request.setValue(QStringLiteral("application/json"), QStringLiteral("Accept"));
        auto task = session()->dataTask(request, [this, key, completion = next.completion](std::optional<QByteArray> data,
                                                                                          std::optional<HttpResponse> response,
                                                                                          std::optional<NetError> error) {
            // Exactly one of body and failure gets a value. A missing response counts as status 0,
            // and a 2xx answer without data becomes an empty body, so completions can tell failure
            // by the absent body alone.
            std::optional<QByteArray> body;
            std::optional<GeocodingError> failure;
            if (error)
                failure = GeocodingError{error->debugDescription()};
            else if (!response || response->statusCode < 200 || response->statusCode > 299)
                failure = GeocodingError{QStringLiteral("Geocoder answered with status %1").arg(response ? response->statusCode : 0)};
            else
                body = data.value_or(QByteArray());
            // Failures are not stored, so asking the same question again goes back to the network.
            // The lock is needed because this callback is not taken to be on the main thread; the
            // rest of the state waits for the hop below.
            if (body) {
                QMutexLocker lock(&m_mutex);
                m_cache.insert(key, *body);
            }
            MainQueue::async([this, completion, body, failure] {
                // Cleared before the completion runs, so a completion that asks a new question can
                // have it started or scheduled from within. The pump() afterwards serves what was
                // queued meanwhile, and returns at once if a request is already under way.
                m_busy = false;
                completion(body, failure);
                pump();
            });
        });
        task->resume();
    }

    QMutex m_mutex;
    QUrl m_baseUrl;
    QHash<QString, QByteArray> m_cache;
    double m_interval = 1.0;
    std::deque<Pending> m_pending;
    bool m_busy = false;
    bool m_scheduled = false;
    QElapsedTimer m_lastStart;
    std::shared_ptr<UrlSession> m_session;
};

// Appends the name to the base path, with exactly one slash added when the path does not end in
// one: "/api" and "/api/" both give "/api/search", and an empty path gives "/search". A query in
// the base address is replaced.
QUrl endpoint(const QString &name, const QUrlQuery &query)
{
    QUrl url = NominatimClient::shared().baseUrl();
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + name);
    url.setQuery(query);
    return url;
}

// The order of the keys is their priority. A key that is absent or holds something other than a
// string reads as empty and is passed over.
QString firstOf(const QJsonObject &address, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = address.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

std::optional<Placemark> Geocoder::placemark(const QJsonObject &result)
{
    bool latitudeOk = false;
    bool longitudeOk = false;
    // Going through a variant's string accepts a position given as "59.91" or as the number 59.91.
    // An absent field becomes an empty string, which fails the conversion instead of passing for
    // 0.
    const double latitude = result.value("lat").toVariant().toString().toDouble(&latitudeOk);
    const double longitude = result.value("lon").toVariant().toString().toDouble(&longitudeOk);
    // A position off the globe (1e300, a latitude of 200) is no position: nothing could show it.
    const QGeoCoordinate coordinate(latitude, longitude);
    if (!latitudeOk || !longitudeOk || !coordinate.isValid())
        return std::nullopt;
    Placemark place;
    place.coordinate = coordinate;
    const QJsonObject address = result.value("address").toObject();
    place.name = result.value("name").toString();
    if (place.name.isEmpty())
        place.name = result.value("display_name").toString();
    const QString road = firstOf(address, {"road", "pedestrian", "footway", "path"});
    const QString number = address.value("house_number").toString();
    // "Storgata" and "12" give "Storgata 12". A number without a road gives an empty street, and
    // the entry is then left out.
    const QString street = number.isEmpty() || road.isEmpty() ? road : road + u' ' + number;
    const QString city = firstOf(address, {"city", "town", "village", "municipality", "hamlet"});
    const QString zip = address.value("postcode").toString();
    const QString country = address.value("country").toString();
    if (!street.isEmpty())
        place.addressDictionary.insert(QStringLiteral("Street"), street);
    if (!city.isEmpty())
        place.addressDictionary.insert(QStringLiteral("City"), city);
    if (!zip.isEmpty())
        place.addressDictionary.insert(QStringLiteral("ZIP"), zip);
    if (!country.isEmpty())
        place.addressDictionary.insert(QStringLiteral("Country"), country);
    // The service gives the code in lower case, so "no" is stored as "NO".
    const QString countryCode = address.value("country_code").toString().toUpper();
    if (!countryCode.isEmpty())
        place.addressDictionary.insert(QStringLiteral("CountryCode"), countryCode);
    return place;
}

void Geocoder::reverseGeocode(const QGeoCoordinate &coordinate, ReverseCompletion completion)
{
    QUrlQuery query;
    // Fixed notation keeps exponents out of the address, and seven decimals are about a centimetre
    // of latitude. Since the address is the cache key, coordinates that round to the same digits
    // share one answer.
    query.addQueryItem(QStringLiteral("lat"), QString::number(coordinate.latitude(), 'f', 7));
    query.addQueryItem(QStringLiteral("lon"), QString::number(coordinate.longitude(), 'f', 7));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    NominatimClient::shared().get(endpoint(QStringLiteral("reverse"), query),
                                  [completion](const std::optional<QByteArray> &body, const std::optional<GeocodingError> &error) {
                                      if (!body) {
                                          completion({}, error);
                                          return;
                                      }
                                      const QJsonDocument document = QJsonDocument::fromJson(*body);
                                      if (!document.isObject()) {
                                          completion({}, GeocodingError{QStringLiteral("The geocoder's answer is not a JSON object")});
                                          return;
                                      }
                                      // Nominatim answers {"error": "Unable to geocode"} where nothing is.
                                      const auto place = placemark(document.object());
                                      // Such an answer has no position, so it ends as an empty
                                      // list without an error: nothing found is not a failure.
                                      completion(place ? QList<Placemark>{*place} : QList<Placemark>{}, std::nullopt);
                                  });
}

void Geocoder::search(const QString &naturalLanguageQuery, SearchCompletion completion)
{
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and servers commonly read
    // that as a space: "A+B" has to travel as "A%2BB".
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(naturalLanguageQuery)));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5"));
    NominatimClient::shared().get(endpoint(QStringLiteral("search"), query),
                                  [completion](const std::optional<QByteArray> &body, const std::optional<GeocodingError> &error) {
                                      if (!body) {
                                          completion({}, error);
                                          return;
                                      }
                                      QList<Placemark> places;
                                      for (const auto &result : QJsonDocument::fromJson(*body).array()) {
                                          // Results without a valid position are dropped; the
                                          // others keep the service's order.
                                          if (const auto place = placemark(result.toObject()))
                                              places << *place;
                                      }
                                      completion(places, std::nullopt);
                                  });
}

QUrl Geocoder::baseUrl() { return NominatimClient::shared().baseUrl(); }
void Geocoder::setBaseUrl(const QUrl &url) { NominatimClient::shared().setBaseUrl(url); }
void Geocoder::setMinimumInterval(double seconds) { NominatimClient::shared().setMinimumInterval(seconds); }
void Geocoder::clearCache() { NominatimClient::shared().clearCache(); }

} // namespace platform
