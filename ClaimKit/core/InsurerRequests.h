#pragma once

#include "ClaimKit/core/RequestExecution.h"
#include "ClaimKit/core/SVKAPIRouter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace ck {

// What the insurer requests need of a stored risk.
struct RiscIdentity {
    QString insuranceNumber;
    QString riscNumber;
    bool isVehicle = false;
};

using TokenResult = Result<QString, RequestError>;

// The insurer API's requests of the claim dialogue, and the CSRF-token fetch that the mutating
// requests run first (reached as NetworkManager::...).
struct InsurerRequests {
    using PickerCompletion = std::function<void(const QJsonArray &list, bool success, const std::optional<RequestError> &error)>;
    using GuideCompletion = std::function<void(const QJsonObject &object, bool success, const std::optional<RequestError> &error)>;

    // Demo mode answers at once from the demo data.
    static void fetchIncidentPicker(const RiscIdentity &risc, const QDateTime &incidentDate, PickerCompletion completion);
    static void fetchProcessguide(const RiscIdentity &risc, const QString &productCode, const QString &processguideId,
                       GuideCompletion completion);
    static void createIncident(const QString &insuranceNumber, const QString &riscNumber, const QString &productCode,
                    const QString &processguideId, const QJsonObject &parameters, RequestExecution::JSONCompletion completion);
    static void createIncidentWithoutProcessguide(const QString &insuranceNumber, const QString &riscNumber,
                                       const QString &productCode, const QJsonObject &parameters,
                                       RequestExecution::JSONCompletion completion);
    // Fire and forget: the outcome goes to the log only.
    static void archiveIncident(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload);

    // Reads <csrfToken><value>…</value></csrfToken> and hands the token to the host.
    static void fetchCSRFToken(std::function<void(const TokenResult &)> completion);
    // A fresh CSRF token first; a failed fetch fails the request without sending it. The request is
    // built again after the fetch so that it carries the fresh token.
    static void executeJSONWithCSRFToken(std::function<NetworkRequest()> makeRequest, RequestExecution::JSONCompletion completion);
    static void executeWithCSRFToken(std::function<NetworkRequest()> makeRequest, RequestExecution::DataCompletion completion);
    // The same, for requests whose answer body is not read: success or the error.
    using SuccessCompletion = std::function<void(bool success, const std::optional<RequestError> &error)>;
    static void executeForSuccessWithCSRFToken(std::function<NetworkRequest()> makeRequest, SuccessCompletion completion);

    // The token in a CSRF answer, or none when the document has no csrfToken/value element.
    static std::optional<QString> parseCSRFToken(const QByteArray &xml);

};

// The line the request functions log instead of sending in demo mode.
QString demoRequestLine(const NetworkRequest &request);

} // namespace ck
