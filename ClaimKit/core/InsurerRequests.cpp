/*
 * Sends the insurer's requests and turns the outcomes into the completions' arguments. The two
 * fetches answer from DemoMockData in demo mode and otherwise run directly. Requests that change
 * data go through the token helpers: fetchCSRFToken() gets a token, hands it to the delegate, and
 * only then is the real request built and run. No token is kept here, so each such request costs a
 * fetch of its own.
 */
#include "ClaimKit/core/InsurerRequests.h"

#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/JSONReading.h"
#include "ClaimKit/core/Logger.h"

#include <QXmlStreamReader>

namespace ck {

namespace {
constexpr char kLogFile[] = "NetworkManager+Solvarkin";
} // namespace

QString demoRequestLine(const NetworkRequest &request)
{
    return QStringLiteral("Demo is running. When not in demo mode the following request would be performed: \n")
        + request.description();
}

void InsurerRequests::fetchIncidentPicker(const RiscIdentity &risc, const QDateTime &incidentDate, PickerCompletion completion)
{
    // Built before the demo check because the demo log prints the request that would have been
    // sent.
    const NetworkRequest request = SVKAPIRouter::FetchIncidentPicker(risc.insuranceNumber, risc.riscNumber, incidentDate).request();
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(request), kLogFile, QStringLiteral("fetchIncidentPicker(for:with:completion:)"), __LINE__);
        DemoMockData::mockFetchedIncidentPicker(risc.isVehicle, completion);
        return;
    }
    // False comes in two forms: with an error when the request failed, and without one when it
    // succeeded but the JSON was not a list of objects. Callers must not expect an error with
    // every false.
    RequestExecution::executeJSON(request, [completion](const JSONResult &outcome) {
        if (!outcome.isSuccess())
            completion({}, false, outcome.error());
        else if (isArrayOfObjects(*outcome.value()))
            completion(outcome.value()->toArray(), true, std::nullopt);
        else
            completion({}, false, std::nullopt);
    });
}

void InsurerRequests::fetchProcessguide(const RiscIdentity &risc, const QString &productCode, const QString &processguideId,
                       GuideCompletion completion)
{
    const NetworkRequest request =
        SVKAPIRouter::FetchProcessguide(risc.insuranceNumber, risc.riscNumber, productCode, processguideId).request();
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(request), kLogFile, QStringLiteral("fetchProcessguide(for:with:and:completion:)"),
                      __LINE__);
        // Demo mode uses the guide id alone as the resource name; the insurance, risk and product
        // numbers appear only in the logged request.
        DemoMockData::mockFetchedProcessguide(processguideId, completion);
        return;
    }
    RequestExecution::executeJSON(request, [completion](const JSONResult &outcome) {
        if (!outcome.isSuccess())
            completion({}, false, outcome.error());
        else if (outcome.value()->isObject())
            completion(outcome.value()->toObject(), true, std::nullopt);
        else
            completion({}, false, std::nullopt);
    });
}

// The lambda captures copies, since it runs after the token fetch, when the caller's references
// may no longer be valid. Capturing by reference would leave them dangling.
void InsurerRequests::createIncident(const QString &insuranceNumber, const QString &riscNumber, const QString &productCode,
                    const QString &processguideId, const QJsonObject &parameters, RequestExecution::JSONCompletion completion)
{
    executeJSONWithCSRFToken(
        [=] { return SVKAPIRouter::CreateIncident(insuranceNumber, riscNumber, productCode, processguideId, parameters).request(); },
        std::move(completion));
}

void InsurerRequests::createIncidentWithoutProcessguide(const QString &insuranceNumber, const QString &riscNumber,
                                       const QString &productCode, const QJsonObject &parameters,
                                       RequestExecution::JSONCompletion completion)
{
    executeJSONWithCSRFToken(
        [=] { return SVKAPIRouter::CreateIncidentWithoutProcessguide(insuranceNumber, riscNumber, productCode, parameters).request(); },
        std::move(completion));
}

// The caller gets no result: success and failure both end in the log, and nothing here retries.
void InsurerRequests::archiveIncident(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload)
{
    executeWithCSRFToken([=] { return SVKAPIRouter::ArchiveIncident(insuranceNumber, runningNumber, payload).request(); },
                         [](const DataResult &outcome) {
                             if (!outcome.isSuccess())
                                 Logger::error(QStringLiteral("Failed to archive incident with error ") + outcome.error()->description(),
                                               kLogFile, QStringLiteral("archiveIncident(with:and:payload:)"), __LINE__);
                             else
                                 Logger::debug(QStringLiteral("Incident successfully archived"), kLogFile,
                                               QStringLiteral("archiveIncident(with:and:payload:)"), __LINE__);
                         });
}

// Accepts a root named csrfToken and returns the text of its first direct child named value:
// <csrfToken><a>x</a><value>abc</value></csrfToken> gives "abc". An empty value element gives an
// empty string, not none. Another root, or no such child, gives none.
std::optional<QString> InsurerRequests::parseCSRFToken(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("csrfToken"))
        return std::nullopt;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("value"))
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
        // Steps over the whole child. Without this the next read would descend into it, and a
        // value element nested there could be taken for the token.
        reader.skipCurrentElement();
    }
    return std::nullopt;
}

void InsurerRequests::fetchCSRFToken(std::function<void(const TokenResult &)> completion)
{
    RequestExecution::execute(SVKAPIRouter::GetCSRFToken().request(), [completion](const DataResult &outcome) {
        if (!outcome.isSuccess()) {
            completion(TokenResult::failure(*outcome.error()));
            return;
        }
        const auto token = parseCSRFToken(*outcome.value());
        if (!token) {
            completion(TokenResult::failure(RequestError::tokenParseError()));
            return;
        }
        // The delegate must hear of the token before the completion runs, because the completion
        // in afterFreshToken() builds the real request at once. With no delegate the fetch still
        // counts as a success.
        if (const auto delegate = frameworkDelegate())
            delegate->didUpdateCSRFToken(*token);
        completion(TokenResult::success(*token));
    });
}

namespace {
// Fetches a fresh token first; a failed fetch fails the request without sending it. The request is
// built after the fetch, so it carries the fresh token.
template <typename Outcome, typename Run>
void afterFreshToken(std::function<NetworkRequest()> makeRequest, std::function<void(const Outcome &)> completion, Run run)
{
    // The completion passes through on one of two paths: the token's error ends the request here,
    // or run() takes it over. The token is not handed to makeRequest(), which takes no arguments.
    InsurerRequests::fetchCSRFToken([makeRequest, completion, run](const TokenResult &token) {
        if (!token.isSuccess()) {
            completion(Outcome::failure(*token.error()));
            return;
        }
        run(makeRequest(), completion);
    });
}
} // namespace

void InsurerRequests::executeJSONWithCSRFToken(std::function<NetworkRequest()> makeRequest, RequestExecution::JSONCompletion completion)
{
    // The result type is named explicitly so that a token failure is wrapped in the same type the
    // JSON completion expects.
    afterFreshToken<JSONResult>(std::move(makeRequest), std::move(completion), &RequestExecution::executeJSON);
}

void InsurerRequests::executeWithCSRFToken(std::function<NetworkRequest()> makeRequest, RequestExecution::DataCompletion completion)
{
    afterFreshToken<DataResult>(std::move(makeRequest), std::move(completion), &RequestExecution::execute);
}

// For callers that need only the verdict: the answer's data is dropped. A failed token fetch
// arrives here as an ordinary failure with its error.
void InsurerRequests::executeForSuccessWithCSRFToken(std::function<NetworkRequest()> makeRequest, SuccessCompletion completion)
{
    executeWithCSRFToken(std::move(makeRequest), [completion](const DataResult &outcome) {
        completion(outcome.isSuccess(), outcome.error());
    });
}

} // namespace ck
