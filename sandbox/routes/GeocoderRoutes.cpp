// A Nominatim-compatible geocoder over a small table of places: /geocoder/search?q=... finds the
// places whose name holds every word of the query; /geocoder/reverse?lat=&lon= answers the nearest
// place within 2 km, or Nominatim's {"error": "Unable to geocode"}.
#include "Routes.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace geocoderroutes {

namespace {

// Reads the table anew at each call, so an edited file counts from the next request on. A file
// that cannot be opened, malformed JSON and a document that is no array all give an empty list.
QJsonArray places(const sandbox::Context &context)
{
    QFile file(context.fixturesDir + QStringLiteral("/geocoder/places.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Great-circle distance by the haversine formula, with degrees in and kilometres out. One degree
// of latitude along a meridian comes to 6371 * pi / 180, about 111.2 km.
double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double radius = 6371.0;
    const double dLat = (lat2 - lat1) * M_PI / 180.0;
    const double dLon = (lon2 - lon1) * M_PI / 180.0;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * M_PI / 180.0) * std::cos(lat2 * M_PI / 180.0) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return radius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

} // namespace

SANDBOX_ROUTES(geocoderRoutes)
{
    // The handlers hold the context by reference, so it has to outlive them.
    server.Get("/geocoder/search", [&context](const httplib::Request &request, httplib::Response &response) {
        // Skipping empty parts keeps doubled spaces from yielding an empty word, which every name
        // would contain.
        const QStringList words = QString::fromStdString(request.get_param_value("q")).toLower().split(u' ', Qt::SkipEmptyParts);
        // A limit of 0 or less is raised to 1.
        const int limit = request.has_param("limit") ? std::max(1, std::stoi(request.get_param_value("limit"))) : 10;
        QJsonArray found;
        for (const auto &place : places(context)) {
            // Words match as lower-case substrings in any order: "oslo stor" finds "Storgata,
            // Oslo".
            const QString text = place.toObject().value("display_name").toString().toLower().remove(u',');
            // Starting from true would let a query without words match every place.
            bool all = !words.isEmpty();
            for (const auto &word : words)
                all = all && text.contains(word);
            if (all && found.size() < limit)
                found.append(place);
        }
        sandbox::sendJson(response, QJsonDocument(found).toJson(QJsonDocument::Compact));
    });
    server.Get("/geocoder/reverse", [&context](const httplib::Request &request, httplib::Response &response) {
        bool latOk = false;
        bool lonOk = false;
        // A missing parameter reads as empty text, which fails the conversion and so gets the 400
        // below.
        const double lat = QString::fromStdString(request.get_param_value("lat")).toDouble(&latOk);
        const double lon = QString::fromStdString(request.get_param_value("lon")).toDouble(&lonOk);
        if (!latOk || !lonOk) {
            sandbox::sendJson(response, R"({"error":"Parameter 'lat'/'lon' missing or invalid"})", 400);
            return;
        }
        QJsonObject nearest;
        // The starting value doubles as the cut-off. Places at 2.5, 1.5, 0.4 and 0.9 km leave the
        // third: 2.5 is too far, 1.5 and then 0.4 lower the bound, and 0.9 no longer passes.
        double best = 2.0;
        for (const auto &place : places(context)) {
            const QJsonObject object = place.toObject();
            // The table holds coordinates as JSON strings; a bare number would turn into empty
            // text here and count as 0.
            const double d = distanceKm(lat, lon, object.value("lat").toString().toDouble(), object.value("lon").toString().toDouble());
            // On equal distances the later place wins.
            if (d <= best) {
                best = d;
                nearest = object;
            }
        }
        if (nearest.isEmpty())
            sandbox::sendJson(response, R"({"error":"Unable to geocode"})");
        else
            sandbox::sendJson(response, QJsonDocument(nearest).toJson(QJsonDocument::Compact));
    });
}

} // namespace geocoderroutes
