/*
 * Turns the provider search's JSON into plain service values. A record is checked key by key and
 * given up at the first required one that is missing or of the wrong kind, while optional keys
 * just stay empty. The list version keeps the records that parsed, in the order of the answer.
 */
#include "ClaimKit/travel/TIEmergencyService.h"

#include "ClaimKit/model/ModelJSON.h"

#include <QJsonArray>

#include <cmath>

namespace ck {

namespace {

// A JSON array whose every element is a string.
std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another kind rejects the whole array, but an empty array is valid and
        // gives an empty list.
        if (!element.isString())
            return std::nullopt;
        texts << element.toString();
    }
    return texts;
}

std::optional<double> number(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> optionalString(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // An empty string counts as present; a missing key, a null or another kind gives nothing.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<TIEmergencyService> TIEmergencyService::fromJSON(const QJsonObject &json)
{
    TIEmergencyService service;
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (!id.isDouble())
        return std::nullopt;
    const double idNumber = id.toDouble();
    // Whole ids are printed as integers because QString::number on a double keeps six significant
    // digits: 1234567 would become "1.23457e+06". The bound keeps the cast within qint64's range.
    service.id = idNumber == std::floor(idNumber) && std::abs(idNumber) < 9.0e15 ? QString::number(qint64(idNumber))
                                                                                  : QString::number(idNumber);
    const auto country = optionalString(json, "country");
    const auto city = optionalString(json, "city");
    const auto name = optionalString(json, "name");
    if (!country || !city || !name)
        return std::nullopt;
    service.country = *country;
    service.city = *city;
    service.name = *name;
    const auto services = strings(json.value(QStringLiteral("services")));
    const auto primaryType = optionalString(json, "primaryType");
    const auto status = strings(json.value(QStringLiteral("status")));
    if (!services || !primaryType || !status)
        return std::nullopt;
    service.services = *services;
    service.primaryType = ProviderType(std::nullopt, *primaryType);
    for (const QString &text : *status) {
        // An unknown status text is dropped without failing the record, so the list can end up
        // shorter than the JSON array, or empty.
        if (const auto known = fromRawValue<ProviderStatus>(text))
            service.status.push_back(*known);
    }
    const auto latitude = number(json, "latitude");
    const auto longitude = number(json, "longitude");
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return std::nullopt;
    service.latitude = *latitude;
    service.longitude = *longitude;
    service.adress = optionalString(json, "address");
    service.postalCode = optionalString(json, "postalCode");
    // Unlike the services, a missing or malformed phone list does not reject the record; it
    // becomes an empty list.
    service.phoneNumbers = strings(json.value(QStringLiteral("phoneNumbers"))).value_or(QStringList());
    return service;
}

std::vector<TIEmergencyService> TIEmergencyService::listFromJSON(const QJsonArray &elements)
{
    std::vector<TIEmergencyService> services;
    for (const QJsonValue &element : elements) {
        // An element that is not an object turns into an empty one, fails at the id check and is
        // skipped.
        if (const auto service = fromJSON(element.toObject()))
            services.push_back(*service);
    }
    return services;
}

} // namespace ck
