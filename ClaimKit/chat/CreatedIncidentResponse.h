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

    // Nothing when "forsikringsnr", "skadelopenr" or "skadenr" is missing, not a text, "." or "..",
    // or shows nothing: empty, or only blanks and characters that show nothing (white space,
    // control and format characters such as U+200B, fillers such as U+3164). The numbers are kept
    // as sent, blanks and all.
    static std::optional<CreatedIncidentResponse> fromJson(const QJsonObject &json);
    QString description() const;
};

} // namespace ck
