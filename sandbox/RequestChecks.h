#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// What the insurer's back end checks in a request before it acts on it: path parameters parsed as
// their kind, and JSON bodies with the fields and types it reads. A route that finds a fault
// answers 400 with {"feilmelding": reason} (refuse).
namespace sandbox {
struct Context;
}

namespace sandbox::checks {

// Refuses the request: 400 with {"feilmelding": reason}.
void refuse(httplib::Response &response, const QString &reason);

// Path parameters.
// One or more ASCII digits (insurance, risk and running numbers).
bool isNumber(const std::string &text);
// An integer, "-" allowed in front (a provider type).
bool isInteger(const std::string &text);
// Four digits.
bool isZipCode(const std::string &text);
// A phone number: "+" allowed in front, then 8 to 15 digits.
bool isPhoneNumber(const std::string &text);
// A day as "yyyy-MM-dd".
bool isDay(const std::string &text);
// A degree as the client writes it: decimal digits with a decimal point ("59.9138", "10.0"),
// an exponent allowed ("1e-07"), within -limit..limit. None for anything else ("59,9138", "10").
std::optional<double> degrees(const QString &text, double limit);
std::optional<double> latitude(const QString &text);
std::optional<double> longitude(const QString &text);

// The path parameters of a request (its regex matches) that must be numbers; the first that is
// not gives the reason "<name> er ikke et nummer". Pairs of match index and name.
std::optional<QString> numberFault(const httplib::Request &request,
                                   std::initializer_list<std::pair<int, const char *>> parameters);

// Bodies.
// The body as a JSON object, or none (not JSON, or JSON of another kind).
std::optional<QJsonObject> jsonObject(const httplib::Request &request);
enum class Kind { String, Boolean, Array, StringOrNull, Coordinate };
struct Field {
    const char *key;
    Kind kind;
};
// The first field that is missing or of another kind, as a reason ("driverPhone mangler",
// "carDrivable har feil type"); none when all are there as they should be. A Coordinate is a
// string that latitude() or longitude() reads (by the key's name).
std::optional<QString> fieldFault(const QJsonObject &body, std::initializer_list<Field> fields);

// Great-circle distance in kilometres.
double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2);
// A search's answer from the position asked for: the entries of a fixture list (relative path)
// whose "latitude" and "longitude" lie within `radiusKm` of it, as a JSON list.
QByteArray nearbyEntries(const Context &context, const QString &relativePath, double latitude, double longitude,
                         double radiusKm);

} // namespace sandbox::checks
