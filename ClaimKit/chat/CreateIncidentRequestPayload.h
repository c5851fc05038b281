#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// What the create-incident request sends.
struct CreateIncidentRequestPayload {
    QString productCode;
    QDateTime incidentDate;
    QString insuranceNumber;
    QString riscNumber;
    QString topLevelIncidentPickerCode;
    QString subLevelIncidentPickerCode;
    QString subLevelIncidentPickerProccessguideId;
    QString subLevelIncidentPickerAccidentGroup;
    QString partRef;
    std::vector<QJsonObject> processguideChoices;
    QJsonObject additionalPayloadParameters;

    // The request body: "produktkode", "forsikringstakerPartref" and the answers under "besvarelse".
    QJsonObject toJSON() const;
};

// The back end's answer to a created incident.
struct CreatedIncidentResponse {
    QString insuranceNumber;
    QString claimRunningNumber;
    std::optional<QString> deductibleCost;
    QString claimNumber;

    // Nothing when "forsikringsnr", "skadelopenr" or "skadenr" is missing or not a text.
    static std::optional<CreatedIncidentResponse> fromJson(const QJsonObject &json);
    QString description() const;
};

} // namespace ck
