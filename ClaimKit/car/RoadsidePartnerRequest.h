#pragma once

#include "ClaimKit/core/RequestError.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace ck {

// The roadside partner's reply to a created case.
struct FalckCreateCaseRequestResponse {
    bool success = false;
    std::optional<QString> caseNumber;
    std::optional<QString> caseId;
    QString code;
    std::optional<QString> errorMessage;

    // Needs {"createCaseResponse": {"Success": text, "Code": text, ...}}.
    static std::optional<FalckCreateCaseRequestResponse> fromJSON(const QJsonObject &json);
    // The type and its fields, for the log.
    QString description() const;
};

struct RoadsidePartnerRequest {

    using PartnerCompletion = std::function<void(const std::optional<FalckCreateCaseRequestResponse> &response,
                                             const std::optional<RequestError> &error)>;

    // Creates a case at the roadside partner (its own host; none of the host's headers). `caseBody` is
    // the case body's JSON ({"createCaseRequest": {...}}). There is no demo answer.
    static void orderFalckRoadsideAssistance(const QJsonObject &caseBody, PartnerCompletion completion);

};
} // namespace ck
