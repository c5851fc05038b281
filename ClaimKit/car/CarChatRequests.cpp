/*
 * Sends the car chat's requests and turns the replies into plain values or an error for the
 * caller's completion. Each request first checks demo mode, where it logs the request and answers
 * from mock data, a fixed success or the installed demo answer. Otherwise the case, confirmation
 * and roadside requests go through the CSRF token step, while the glass workshop searches are
 * executed directly. The zip code and position searches only build their request and share one
 * overload for the rest. The demo confirmation is the only state kept between calls, and a mutex
 * guards it.
 */
#include "ClaimKit/car/CarChatRequests.h"

#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/JSONSerializer.h"
#include "ClaimKit/core/Logger.h"

#include <mutex>

namespace ck {

namespace {
constexpr char kLogFile[] = "Chat/Car Insurance Chat/NetworkManager+CIChat";
const QString kCreate = QStringLiteral("createPSVCase(_:runningNumber:payload:completion:)");

// A function-local static is built on first use, so the mutex is ready even when another file's
// static initialisation installs the demo answer.
std::mutex &demoMutex()
{
    static std::mutex mutex;
    return mutex;
}
CarChatRequests::DemoWorkshopConfirmation &demoConfirmation()
{
    static CarChatRequests::DemoWorkshopConfirmation answer;
    return answer;
}

// Reads each field on its own and sets it only when the key holds the expected JSON type, so one
// bad value does not spoil the rest. For example, {"id": 7, "chooseWorkshop": true} gives no
// caseId but chooseWorkshop true.
CarChatRequests::PSVCaseAnswer readPSVCase(const QJsonObject &object)
{
    CarChatRequests::PSVCaseAnswer answer;
    if (object.value("id").isString())
        answer.caseId = object.value("id").toString();
    if (isArrayOfObjects(object.value("workshops")))
        answer.workshops = object.value("workshops").toArray();
    if (object.value("rentalInfo").isObject())
        answer.rentalInfo = object.value("rentalInfo").toObject();
    if (object.value("chooseWorkshop").isBool())
        answer.chooseWorkshop = object.value("chooseWorkshop").toBool();
    return answer;
}

// Failure is tested first because the later branches dereference the value. Each branch calls the
// completion once, and the list is empty whenever an error is given.
void handleGlassWorkshops(const JSONResult &outcome, const CarChatRequests::WorkshopsCompletion &completion)
{
    if (!outcome.isSuccess())
        completion({}, outcome.error());
    else if (!isArrayOfObjects(*outcome.value()))
        completion({}, RequestError::modelJSONParsingError(QStringLiteral("Unexpected json format")));
    else
        completion(outcome.value()->toArray(), std::nullopt);
}


} // namespace

// Replaces any earlier answer; an empty function brings back the plain success.
void CarChatRequests::setDemoWorkshopConfirmation(DemoWorkshopConfirmation answer)
{
    std::lock_guard lock(demoMutex());
    demoConfirmation() = std::move(answer);
}

void CarChatRequests::createPSVCase(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload,
                   PSVCaseCompletion completion)
{
    // The lambda holds copies of the arguments, not references, so it can still build the request
    // after this method has returned.
    auto makeRequest = [=] { return CIChatNetworkRouter::CreatePSVCase(insuranceNumber, runningNumber, payload).request(); };
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(makeRequest()), kLogFile, kCreate, __LINE__);
        completion(readPSVCase(DemoMockData::mockCreatedPSVCase()), std::nullopt);
        return;
    }
    InsurerRequests::executeJSONWithCSRFToken(makeRequest, [completion](const JSONResult &outcome) {
        // A successful reply that is no object ends here too, so callers must look at caseId as
        // well: the absence of an error does not prove that a case was created.
        if (!outcome.isSuccess() || !outcome.value()->isObject()) {
            completion({}, outcome.error());
            return;
        }
        // The level is checked first to spare formatting the whole reply when debug lines are not
        // wanted.
        if (Logger::wants(LogLevel::Debug))
            Logger::debug(QStringLiteral("Recieved response from creating PSV Case: ") + prettyPrintedJSONString(*outcome.value()),
                          kLogFile, kCreate, __LINE__);
        completion(readPSVCase(outcome.value()->toObject()), std::nullopt);
    });
}

void CarChatRequests::confirmPSVWorkshopOrder(const QString &insuranceNumber, const QString &runningNumber, const QString &caseId,
                             const QJsonObject &payload, SuccessCompletion completion)
{
    auto makeRequest = [=] {
        return CIChatNetworkRouter::ConfirmPSVWorkshop(insuranceNumber, runningNumber, caseId, payload).request();
    };
    if (isDemoMode()) {
        // Only the payload's keys are logged: it holds the driver's name and phone number.
        Logger::debug(demoRequestLine(makeRequest()) + QStringLiteral("\n Parameters: ") + payload.keys().join(u", "),
                      kLogFile, QStringLiteral("confirmPSVWorkshopOrder(_:runningNumber:caseId:payload:completion:)"), __LINE__);
        // The answer is copied under the lock and called after its release. Called under the lock,
        // an answer that installs another one would deadlock, as std::mutex is not recursive.
        DemoWorkshopConfirmation answer;
        {
            std::lock_guard lock(demoMutex());
            answer = demoConfirmation();
        }
        // An installed answer takes over the completion, so nothing else here may call it.
        if (answer)
            answer(completion);
        else
            completion(true, std::nullopt);
        return;
    }
    InsurerRequests::executeForSuccessWithCSRFToken(makeRequest, completion);
}

// Works like the workshop confirmation, except that the demo answer is always a success and cannot
// be replaced.
void CarChatRequests::orderRoadsideAssistance(const QString &insuranceNumber, const QString &runningNumber, const QJsonObject &payload,
                             SuccessCompletion completion)
{
    auto makeRequest = [=] { return CIChatNetworkRouter::OrderRoadsideAssistance(insuranceNumber, runningNumber, payload).request(); };
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(makeRequest()), kLogFile,
                      QStringLiteral("orderRoadsideAssistance(_:runningNumber:payload:completion:)"), __LINE__);
        completion(true, std::nullopt);
        return;
    }
    InsurerRequests::executeForSuccessWithCSRFToken(makeRequest, completion);
}

// Takes a finished request, which demo mode only logs: the mock list is the same for every zip
// code or position.
void CarChatRequests::fetchGlassWorkshops(const NetworkRequest &request, WorkshopsCompletion completion)
{
    if (isDemoMode()) {
        Logger::debug(demoRequestLine(request), kLogFile, QStringLiteral("fetchGlassWorkshops(request:completion:)"), __LINE__);
        completion(DemoMockData::mockFetchedGlassWorkshops(), std::nullopt);
        return;
    }
    RequestExecution::executeJSON(request, [completion](const JSONResult &outcome) { handleGlassWorkshops(outcome, completion); });
}

void CarChatRequests::fetchGlassWorkshops(const QString &zipCode, WorkshopsCompletion completion)
{
    fetchGlassWorkshops(CIChatNetworkRouter::FetchGlassWorkshopsUsingZipCode(zipCode).request(), completion);
}

void CarChatRequests::fetchGlassWorkshops(const QString &latitude, const QString &longitude, WorkshopsCompletion completion)
{
    fetchGlassWorkshops(CIChatNetworkRouter::FetchGlassWorkshopsUsingGeolocation(latitude, longitude).request(), completion);
}

} // namespace ck
