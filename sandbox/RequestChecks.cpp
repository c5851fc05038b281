/*
 * Judges request texts and bodies by shape, and filters fixture lists by distance. Path parameters
 * are tested against whole-string patterns, bodies against a list of keys and kinds. numberFault
 * and fieldFault stop at the first fault and return its reason as text, which a caller can pass to
 * refuse; no result means the input passed. Coordinates in bodies go through the same parser,
 * degrees, as those checked directly. Nothing is kept between calls.
 */
#include "RequestChecks.h"

#include "Routes.h"

#include <httplib.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace sandbox::checks {

namespace {

bool matchesWhole(const char *pattern, const QString &text)
{
    // Anchoring makes the pattern cover the text from end to end: without it isZipCode would take
    // "01234", since four digits in a row occur inside it.
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(text).hasMatch();
}

bool matchesWhole(const char *pattern, const std::string &text)
{
    return matchesWhole(pattern, QString::fromStdString(text));
}

bool hasKind(const QJsonValue &value, Kind kind, const char *key)
{
    switch (kind) {
    case Kind::String: return value.isString();
    case Kind::Boolean: return value.isBool();
    case Kind::Array: return value.isArray();
    case Kind::StringOrNull: return value.isString() || value.isNull();
    case Kind::Coordinate:
        if (!value.isString())
            return false;
        // The key's name picks the range: one containing "lat" (case matters) is held to 90
        // degrees, any other to 180. So "120.5" passes under "longitude" but not under "latitude".
        return QLatin1String(key).contains(QLatin1String("lat")) ? latitude(value.toString()).has_value()
                                                                 : longitude(value.toString()).has_value();
    }
    return false;
}

} // namespace

void refuse(httplib::Response &response, const QString &reason)
{
    sendJson(response, QJsonDocument(QJsonObject{{QStringLiteral("feilmelding"), reason}}).toJson(QJsonDocument::Compact), 400);
}

bool isNumber(const std::string &text) { return matchesWhole("[0-9]+", text); }
bool isInteger(const std::string &text) { return matchesWhole("-?[0-9]+", text); }
bool isZipCode(const std::string &text) { return matchesWhole("[0-9]{4}", text); }
bool isPhoneNumber(const std::string &text) { return matchesWhole("\\+?[0-9]{8,15}", text); }

// The pattern fixes the number of digits, the date parser checks the calendar: "2023-02-29" has
// the right shape but names no day.
bool isDay(const std::string &text)
{
    return matchesWhole("[0-9]{4}-[0-9]{2}-[0-9]{2}", text)
        && QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd")).isValid();
}

std::optional<double> degrees(const QString &text, double limit)
{
    // A decimal point or an exponent, as %g writes a double: "59,9138" and a bare "10" are not
    // what the client sends.
    if (!matchesWhole("-?[0-9]+(\\.[0-9]+([eE][-+]?[0-9]+)?|[eE][-+]?[0-9]+)", text))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The limit itself is inside: for a latitude "90.0" passes and "90.5" gives none. "1e999"
    // matches the pattern but is too large for a double, so it ends here.
    if (!ok || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

std::optional<double> latitude(const QString &text) { return degrees(text, 90); }
std::optional<double> longitude(const QString &text) { return degrees(text, 180); }

std::optional<QString> numberFault(const httplib::Request &request, std::initializer_list<std::pair<int, const char *>> parameters)
{
    for (const auto &[index, name] : parameters) {
        // Index 0 is the whole matched path, so the first captured parameter is 1. An index beyond
        // the captures is reported like a bad value instead of being read.
        if (size_t(index) >= request.matches.size() || !isNumber(request.matches[index]))
            return QStringLiteral("%1 er ikke et nummer").arg(QLatin1String(name));
    }
    return std::nullopt;
}

std::optional<QJsonObject> jsonObject(const httplib::Request &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    // An empty body is a parse error and gives none; "[1]" parses, but is not an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> fieldFault(const QJsonObject &body, std::initializer_list<Field> fields)
{
    for (const Field &field : fields) {
        const QString key = QLatin1String(field.key);
        // A key present with null is not missing: it goes on to the kind check, where only
        // StringOrNull takes it. Keys outside the list are ignored.
        if (!body.contains(key))
            return key + QStringLiteral(" mangler");
        if (!hasKind(body.value(key), field.kind, field.key))
            return key + QStringLiteral(" har feil type");
    }
    return std::nullopt;
}

// Haversine formula on a sphere. One degree along a meridian gives dLat 0.01745 and a 0.0000762,
// which comes to about 111.2 km.
double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double radius = 6371.0;
    constexpr double radians = M_PI / 180.0;
    const double dLat = (latitude2 - latitude1) * radians;
    const double dLon = (longitude2 - longitude1) * radians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(latitude1 * radians) * std::cos(latitude2 * radians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return radius * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

QByteArray nearbyEntries(const Context &context, const QString &relativePath, double latitude, double longitude,
                         double radiusKm)
{
    QFile file(context.fixturesDir + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return "[]";
    QJsonArray found;
    for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue lat = object.value(QLatin1String("latitude"));
        const QJsonValue lon = object.value(QLatin1String("longitude"));
        // Entries without numeric coordinates, or that are no objects, are skipped; an entry
        // exactly at the radius is kept.
        if (lat.isDouble() && lon.isDouble() && distanceKm(latitude, longitude, lat.toDouble(), lon.toDouble()) <= radiusKm)
            found.append(object);
    }
    return QJsonDocument(found).toJson(QJsonDocument::Compact);
}

} // namespace sandbox::checks
