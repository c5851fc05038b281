#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ck {

// The back end's answer to a created incident.
struct CreatedIncidentResponse {
    QString insuranceNumber;
    QString claimRunningNumber;
    std::optional<QString> deductibleCost;
    QString claimNumber;

    // Nothing when "forsikringsnr", "skadelopenr" or "skadenr" is missing, not a text or empty.
    static std::optional<CreatedIncidentResponse> fromJson(const QJsonObject &json);
    QString description() const;
};

} // namespace ck
