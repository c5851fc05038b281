#pragma once

#include "ClaimKit/chat/CreatedIncidentResponse.h"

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

} // namespace ck
