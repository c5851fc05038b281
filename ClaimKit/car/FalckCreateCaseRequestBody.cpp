/*
 * Builds the JSON body that asks the partner to create a case. The constructor adds the partner
 * reference and key from the framework configuration to the caller's data, and toJSON() joins them
 * with the parts that the location and destination write themselves. The case type is not passed
 * in but derived from the partner reference.
 */
#include "ClaimKit/car/FalckCreateCaseRequestBody.h"

#include "ClaimKit/core/FrameworkConfig.h"

namespace ck {

QJsonObject FalckCaseLocation::toJSON() const
{
    QJsonObject json{{"LocationStreet", street}, {"LocationCity", city}, {"LocationPostalCode", postalCode}};
    // Latitude and longitude are written together or not at all, so an unknown position never goes
    // out as 0, 0.
    if (coordinate) {
        json.insert("LocationLatitude", coordinate->latitude);
        json.insert("LocationLongitude", coordinate->longitude);
    }
    return json;
}

// The keys differ from the location's: they carry their own prefix, and there is a description but
// no city.
QJsonObject FalkCaseDestination::toJSON() const
{
    QJsonObject json{{"DestinationDescription", destinationDescription},
                     {"DestinationStreet", street},
                     {"DestinationPostalCode", postalCode}};
    if (coordinate) {
        json.insert("DestinationLatitude", coordinate->latitude);
        json.insert("DestinationLongitude", coordinate->longitude);
    }
    return json;
}

FalckCreateCaseRequestBody::FalckCreateCaseRequestBody(FalckCaseInfo info, FalckCaseAccount account, FalckCaseLocation location,
                                                       std::optional<FalkCaseDestination> destination, FalckCaseObject object)
    : partnerReference(FrameworkConfig::FalckIntegration::partnerReference()),
      partnerKey(FrameworkConfig::FalckIntegration::partnerKey()),
      caseInfo(std::move(info)),
      caseAccount(std::move(account)),
      caseLocation(std::move(location)),
      caseDestination(std::move(destination)),
      caseObject(std::move(object))
{
}

std::optional<QString> FalckCreateCaseRequestBody::caseType() const
{
    // The order of this list decides, not the position in the text: a reference holding both "EPS"
    // and "RSA" gives "RSA". The match is case-sensitive.
    for (const char *marker : {"RSA", "EPS", "HPA"}) {
        if (partnerReference.contains(QLatin1String(marker)))
            return QString::fromLatin1(marker);
    }
    return std::nullopt;
}

QJsonObject FalckCreateCaseRequestBody::toJSON() const
{
    QJsonObject info{{"CaseOnsiteContactNumber", caseInfo.contactNumber}};
    // A reference without a marker has no case type; the key is left out rather than sent empty,
    // and the partner rejects the case.
    if (const auto type = caseType())
        info.insert("CaseType", *type);
    QJsonObject request{{"PartnerReference", partnerReference},
                        {"PartnerKey", partnerKey},
                        {"CaseInfo", info},
                        {"CaseAccount", QJsonObject{{"FirstName", caseAccount.firstName}, {"LastName", caseAccount.lastName}}},
                        {"CaseLocation", caseLocation.toJSON()},
                        {"CaseObject", QJsonObject{{"RegistrationNumber", caseObject.vehicleRegistrationNumber}}}};
    // The destination is optional; without one the key is absent, not null or an empty object.
    if (caseDestination)
        request.insert("CaseDestination", caseDestination->toJSON());
    // The partner's fields all sit one level down, under this single outer key.
    return QJsonObject{{"createCaseRequest", request}};
}

} // namespace ck
