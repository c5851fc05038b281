/*
 * Decides whether a chat request is well formed, from the groups matched in its path, its query
 * and its JSON body. The checks that read a body work from the outside in: path numbers first,
 * then the JSON parse, then the kinds of the fields, and last the rules that tie fields to one
 * another. The first fault found ends the check and is returned as its text; std::nullopt means
 * none was found. Nothing is kept between calls.
 */
#include "ChatRequestChecks.h"

#include "RequestChecks.h"

#include <httplib.h>

#include <QRegularExpression>

namespace sandbox::checks {

namespace {

QString parameter(const httplib::Request &request, int index)
{
    // A group that the route's pattern lacks reads as an empty string. A negative index ends up
    // here too, since it becomes a huge size_t.
    return size_t(index) < request.matches.size() ? QString::fromStdString(request.matches[index]) : QString();
}

std::optional<QString> numbersFault(const httplib::Request &request, int first, const char *second)
{
    // The second number is the group right after the first; only its name differs by route,
    // løpenummer or risikonummer.
    return numberFault(request, {{first, "forsikringsnummer"}, {first + 1, second}});
}

} // namespace

std::optional<QString> psvCaseFault(const httplib::Request &request, int first)
{
    if (request.get_param_value("handleWorkshops") != "true")
        return QStringLiteral("handleWorkshops mangler");
    if (auto fault = numbersFault(request, first, "løpenummer"))
        return fault;
    const auto body = jsonObject(request);
    if (!body)
        return QStringLiteral("Forventet et JSON-objekt");
    if (auto fault = fieldFault(*body, {{"forsikringsnummer", Kind::String},
                                        {"lopenummer", Kind::String},
                                        {"risikonr", Kind::String},
                                        {"hendelsekode", Kind::String},
                                        {"damage", Kind::String},
                                        {"carDrivable", Kind::String},
                                        {"alreadyAtWorkshop", Kind::String}}))
        return fault;
    // Compared as text, so "007" in the body does not match "7" in the path.
    if (body->value(QLatin1String("forsikringsnummer")).toString() != parameter(request, first)
        || body->value(QLatin1String("lopenummer")).toString() != parameter(request, first + 1))
        return QStringLiteral("forsikringsnummer eller lopenummer stemmer ikke med adressen");
    if (body->value(QLatin1String("hendelsekode")).toString().isEmpty())
        return QStringLiteral("hendelsekode er tom");
    const QString drivable = body->value(QLatin1String("carDrivable")).toString();
    if (body->value(QLatin1String("damage")).toString() != QLatin1String("true")
        || (drivable != QLatin1String("true") && drivable != QLatin1String("false"))
        || body->value(QLatin1String("alreadyAtWorkshop")).toString() != QLatin1String("false"))
        return QStringLiteral("damage, carDrivable eller alreadyAtWorkshop er ikke \"true\"/\"false\"");
    // Half a position counts as a position, so a body with only latitude gets past the either-or
    // test and goes on to the field check that asks for both.
    const bool byPosition = body->contains(QLatin1String("latitude")) || body->contains(QLatin1String("longitude"));
    const bool byZipCode = body->contains(QLatin1String("zipCode"));
    // Equal flags cover both bad cases at once: latitude with zipCode gives true == true, and a
    // body with none of them gives false == false.
    if (byPosition == byZipCode)
        return QStringLiteral("enten latitude og longitude eller zipCode");
    if (byPosition)
        return fieldFault(*body, {{"latitude", Kind::Coordinate}, {"longitude", Kind::Coordinate}});
    // The kind must be tested apart from the text: toString() gives an empty string for a number,
    // so {"zipCode": 1234} would otherwise pass as a customer without a zip code.
    const QJsonValue zipCode = body->value(QLatin1String("zipCode"));
    // The customer's zip code, empty when the customer has none.
    if (!zipCode.isString() || !(zipCode.toString().isEmpty() || isZipCode(zipCode.toString().toStdString())))
        return QStringLiteral("zipCode er ikke et postnummer");
    return std::nullopt;
}

std::optional<QString> workshopOrderFault(const httplib::Request &request, int first)
{
    if (auto fault = numbersFault(request, first, "løpenummer"))
        return fault;
    const auto body = jsonObject(request);
    if (!body)
        return QStringLiteral("Forventet et JSON-objekt");
    if (auto fault = fieldFault(*body, {{"driverFirstName", Kind::String},
                                        {"driverLastName", Kind::String},
                                        {"driverPhone", Kind::String},
                                        {"extraRequirements", Kind::Array}}))
        return fault;
    const bool workshop = body->contains(QLatin1String("workshopId")) || body->contains(QLatin1String("workshopName"));
    const bool other = body->contains(QLatin1String("useOtherWorkshop"));
    // Refuses both choices together as well as neither. Either workshop field alone selects the
    // workshop branch, where both are then asked for.
    if (workshop == other)
        return QStringLiteral("enten workshopId og workshopName eller useOtherWorkshop");
    if (workshop) {
        if (auto fault = fieldFault(*body, {{"workshopId", Kind::String}, {"workshopName", Kind::String}}))
            return fault;
    } else if (body->value(QLatin1String("useOtherWorkshop")) != QJsonValue(true)) {
        // Reached for false, null and the text "true" alike: only the JSON boolean passes, unlike
        // the text flags in psvCaseFault.
        return QStringLiteral("useOtherWorkshop er ikke true");
    }
    // An optional field: absent is fine, but once the key is there its value is checked, null
    // included.
    if (body->contains(QLatin1String("rentalClass")))
        return fieldFault(*body, {{"rentalClass", Kind::String}});
    return std::nullopt;
}

std::optional<QString> roadsideOrderFault(const httplib::Request &request, int first)
{
    if (auto fault = numbersFault(request, first, "løpenummer"))
        return fault;
    const auto body = jsonObject(request);
    if (!body)
        return QStringLiteral("Forventet et JSON-objekt");
    if (auto fault = fieldFault(*body, {{"lokasjonFra", Kind::String}}))
        return fault;
    const QString location = body->value(QLatin1String("lokasjonFra")).toString();
    if (location.trimmed().isEmpty())
        return QStringLiteral("lokasjonFra er tom");
    // The position closes the text: "<address>. Koordinater: <latitude>, <longitude>".
    const qsizetype at = location.lastIndexOf(QLatin1String("Koordinater: "));
    // A text without the marker is accepted as a plain address.
    if (at >= 0) {
        // 13 is the length of "Koordinater: ". From "Storgata 1. Koordinater: 59.91, 10.75" the
        // split gives "59.91" and "10.75"; anything more after a further ", " makes a third part
        // and is refused.
        const QStringList parts = location.mid(at + 13).split(QLatin1String(", "));
        if (parts.size() != 2 || !latitude(parts[0]) || !longitude(parts[1]))
            return QStringLiteral("koordinatene i lokasjonFra er ikke to desimaltall");
    }
    return std::nullopt;
}

std::optional<QString> smsConfirmationFault(const httplib::Request &request, int first)
{
    if (auto fault = numbersFault(request, first, "risikonummer"))
        return fault;
    // A missing phone group is checked as an empty string.
    if (!isPhoneNumber(request.matches.size() > size_t(first + 2) ? std::string(request.matches[first + 2]) : std::string()))
        return QStringLiteral("telefonnummeret er ikke et telefonnummer");
    const auto body = jsonObject(request);
    if (!body)
        return QStringLiteral("Forventet et JSON-objekt");
    return fieldFault(*body, {{"name", Kind::String},
                              {"address", Kind::StringOrNull},
                              {"country", Kind::String},
                              {"city", Kind::String},
                              {"postalCode", Kind::StringOrNull},
                              {"phoneNumber", Kind::StringOrNull}});
}

std::optional<QString> providerSearchFault(const httplib::Request &request, int first, std::pair<double, double> *position)
{
    // first + 2 is the highest group used below, so this one bound covers the type, the latitude
    // and the longitude.
    if (size_t(first + 2) >= request.matches.size() || !isInteger(request.matches[first]))
        return QStringLiteral("tjenestetypen er ikke et tall");
    const auto lat = latitude(parameter(request, first + 1));
    const auto lon = longitude(parameter(request, first + 2));
    if (!lat || !lon)
        return QStringLiteral("posisjonen er ikke to desimaltall");
    // Written only once everything has passed, so a refused request leaves the caller's pair
    // untouched. Null is for callers that want the verdict alone.
    if (position)
        *position = {*lat, *lon};
    return std::nullopt;
}

} // namespace sandbox::checks
