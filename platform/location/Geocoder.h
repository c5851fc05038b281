#pragma once

#include <QGeoCoordinate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

// A place found by the geocoder: its position, a name and its address, keyed as the phone's
// address dictionary is ("Street", "City", "ZIP", "Country", and the ISO code "CountryCode").
struct Placemark {
    QGeoCoordinate coordinate;
    QString name;
    QMap<QString, QString> addressDictionary;
};

// A geocoding failure for the logs.
struct GeocodingError {
    QString description;
};

// Reverse geocoding and natural-language place search over a Nominatim-compatible HTTP API whose
// base address the app sets at start. At most one request a second leaves the process; answers are
// kept for the life of the process and answer the same question again without the network.
// Completions run on the main thread, after the call has returned.
class Geocoder {
public:
    using ReverseCompletion = std::function<void(const QList<Placemark> &placemarks, const std::optional<GeocodingError> &error)>;
    using SearchCompletion = std::function<void(const QList<Placemark> &placemarks, const std::optional<GeocodingError> &error)>;

    static void reverseGeocode(const QGeoCoordinate &coordinate, ReverseCompletion completion);
    static void search(const QString &naturalLanguageQuery, SearchCompletion completion);

    // The API's base address: none until the app sets its own (then every question fails).
    static QUrl baseUrl();
    static void setBaseUrl(const QUrl &url);
    // Minimum time between two requests (1 s by default; tests may shorten it).
    static void setMinimumInterval(double seconds);
    static void clearCache();

    // The placemark a Nominatim result object describes; none when it has no position.
    static std::optional<Placemark> placemark(const QJsonObject &result);
};

} // namespace platform
