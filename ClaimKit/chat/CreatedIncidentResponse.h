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

    // Nothing when "forsikringsnr", "skadelopenr" or "skadenr" is missing, not a text, or empty or
    // only blanks (white space of any kind); the numbers are kept as sent, blanks and all.
    static std::optional<CreatedIncidentResponse> fromJson(const QJsonObject &json);
    QString description() const;
};

} // namespace ck
