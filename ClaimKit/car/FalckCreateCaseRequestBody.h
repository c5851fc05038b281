#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

struct FalckCoordinate {
    double latitude = 0;
    double longitude = 0;
};

struct FalckCaseInfo {
    QString contactNumber;
};

struct FalckCaseAccount {
    QString firstName;
    QString lastName;
};

struct FalckCaseLocation {
    QString street;
    QString city;
    QString postalCode;
    std::optional<FalckCoordinate> coordinate;
    QJsonObject toJSON() const;
};

struct FalkCaseDestination {
    QString destinationDescription;
    QString street;
    QString postalCode;
    std::optional<FalckCoordinate> coordinate;
    QJsonObject toJSON() const;
};

struct FalckCaseObject {
    QString vehicleRegistrationNumber;
};

// A case for the roadside partner's case API. The partner reference and key are the deployment's
// settings, copied in when the body is made; neither is ever logged.
struct FalckCreateCaseRequestBody {
    FalckCreateCaseRequestBody(FalckCaseInfo caseInfo, FalckCaseAccount caseAccount, FalckCaseLocation caseLocation,
                               std::optional<FalkCaseDestination> caseDestination, FalckCaseObject caseObject);

    QString partnerReference;
    QString partnerKey;
    FalckCaseInfo caseInfo;
    FalckCaseAccount caseAccount;
    FalckCaseLocation caseLocation;
    std::optional<FalkCaseDestination> caseDestination;
    FalckCaseObject caseObject;

    // "RSA", "EPS" or "HPA", the first of them the partner reference contains; none without one.
    std::optional<QString> caseType() const;
    // {"createCaseRequest": {...}}.
    QJsonObject toJSON() const;
};

} // namespace ck
