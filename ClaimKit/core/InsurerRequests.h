#pragma once

#include "core/NetworkManager.h"
#include "core/SVKAPIRouter.h"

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
// requests run first.
namespace InsurerRequests {

using ListCompletion = std::function<void(const QJsonArray &list, bool success, const std::optional<RequestError> &error)>;
using ObjectCompletion = std::function<void(const QJsonObject &object, bool success, const std::optional<RequestError> &error)>;

// Demo mode answers at once from the demo data.
void fetchIncidentPicker(const RiscIdentity &risc, const QDateTime &incidentDate, ListCompletion completion);
void fetchProcessguide(const RiscIdentity &risc, const QString &productCode, const QString &processguideId,
                       ObjectCompletion completion);
void createIncident(const QString &insuranceNumber, const QString &riscNumber, const QString &productCode,
                    const QString &processguideId, const QJsonObject &parameters, NetworkManager::JSONCompletion completion);
void createIncidentWithoutProcessguide(const QString &insuranceNumber, const QString &riscNumber,
                                       const QString &productCode, const QJsonObject &parameters,
                                       NetworkManager::JSONCompletion completion);
// Fire and forget: the outcome goes to the log only.
void archiveIncident(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload);

// Reads <csrfToken><value>…</value></csrfToken> and hands the token to the host.
void fetchCSRFToken(std::function<void(const TokenResult &)> completion);
// A fresh CSRF token first; a failed fetch fails the request without sending it. The request is
// built again after the fetch so that it carries the fresh token.
void executeJSONWithCSRFToken(std::function<NetworkRequest()> makeRequest, NetworkManager::JSONCompletion completion);
void executeWithCSRFToken(std::function<NetworkRequest()> makeRequest, NetworkManager::DataCompletion completion);

// The token in a CSRF answer, or none when the document has no csrfToken/value element.
std::optional<QString> parseCSRFToken(const QByteArray &xml);

} // namespace InsurerRequests

// The line the request functions log instead of sending in demo mode.
QString demoRequestLine(const NetworkRequest &request);

} // namespace ck
