/*
 * Sends a case to the roadside partner and gives the completion either a parsed response or an
 * error. A reply that parses is delivered as a response even when the partner refused the case, so
 * callers have to look at its success field as well as at the error.
 */
#include "ClaimKit/car/RoadsidePartnerRequest.h"

#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/RequestExecution.h"

namespace ck {

namespace {
constexpr char kLogFile[] = "NetworkManager+Falck";

std::optional<QString> optionalText(const QJsonObject &object, const char *key)
{
    // A missing key, a JSON null and a number all give none; an empty string stays a value.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
} // namespace

std::optional<FalckCreateCaseRequestResponse> FalckCreateCaseRequestResponse::fromJSON(const QJsonObject &json)
{
    const QJsonValue entry = json.value("createCaseResponse");
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject reply = entry.toObject();
    // Both fields must be JSON strings: a boolean true under "Success" makes the whole reply
    // unreadable.
    if (!reply.value("Success").isString() || !reply.value("Code").isString())
        return std::nullopt;
    FalckCreateCaseRequestResponse response;
    // The comparison is exact and case-sensitive: "true" gives true, while "True" or "1" gives
    // false without failing the parse.
    response.success = reply.value("Success").toString() == QLatin1String("true");
    response.code = reply.value("Code").toString();
    response.caseNumber = optionalText(reply, "CaseNumber");
    response.caseId = optionalText(reply, "CaseID");
    response.errorMessage = optionalText(reply, "Text");
    return response;
}

QString FalckCreateCaseRequestResponse::description() const
{
    // Quotes keep an empty text, printed as "", apart from a missing one, printed as nil.
    auto text = [](const std::optional<QString> &value) { return value ? u'"' + *value + u'"' : QStringLiteral("nil"); };
    // One arg() call with all five strings fills the places in a single pass, so a "%1" inside the
    // partner's text is not expanded.
    return QStringLiteral("FalckCreateCaseRequestResponse(success: %1, caseNumber: %2, caseId: %3, code: \"%4\", errorMessage: %5)")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), text(caseNumber), text(caseId), code, text(errorMessage));
}

void RoadsidePartnerRequest::orderFalckRoadsideAssistance(const QJsonObject &caseBody, PartnerCompletion completion)
{
    RequestExecution::executeJSON(FalckAPIRouter::CreateCase(caseBody).request(), [completion](const JSONResult &outcome) {
        if (!outcome.isSuccess()) {
            completion(std::nullopt, outcome.error());
            return;
        }
        // A reply that is a JSON list, not an object, is as unreadable as an object of another shape.
        const auto response = outcome.value()->isObject() ? FalckCreateCaseRequestResponse::fromJSON(outcome.value()->toObject())
                                                          : std::nullopt;
        if (!response) {
            completion(std::nullopt,
                       RequestError::modelJSONParsingError(QStringLiteral("Failed to parse json to FalckCreateCaseRequestResponse")));
            return;
        }
        const QString function = QStringLiteral("orderFalckRoadsideAssistance(with:completion:)");
        Logger::debug(QStringLiteral("Recieved FalckCreateCaseRequestResponse:\n") + response->description(), kLogFile, function,
                      __LINE__);
        // The partner's "Text" is logged as an error, yet the response still goes to the
        // completion with no RequestError.
        if (response->errorMessage)
            Logger::error(*response->errorMessage, kLogFile, function, __LINE__);
        completion(response, std::nullopt);
    });
}

} // namespace ck
