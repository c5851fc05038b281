/*
 * Sends the calculator step's fetch, save and archive requests and reports each outcome through a
 * completion. Each call wraps the building of its request in a lambda: demo mode runs it only to
 * log the request and then completes before the call returns, while otherwise the lambda is handed
 * to InsurerRequests. Demo data and real answers both pass through readCalculators(), so the same
 * rules decide what counts as readable. The demo id source is the one piece of shared state and is
 * guarded by a mutex.
 */
#include "ClaimKit/calculator/CalculatorRequests.h"

#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/JSONReading.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/SVKAPIRouter.h"

#include <QJsonArray>

#include <mutex>

namespace ck {

namespace {
constexpr char kLogFile[] = "NetworkManager+TIChat";

// A local static is built on first use, so the mutex is ready even for a caller that runs during
// static initialisation.
std::mutex &sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Hands out a reference to the shared function, so sourceMutex() must be held while it is read or
// replaced. It is empty until a source is set.
std::function<std::optional<QString>()> &processguideIdSource()
{
    static std::function<std::optional<QString>()> source;
    return source;
}
} // namespace

void CalculatorRequests::setDemoProcessguideIdSource(std::function<std::optional<QString>()> source)
{
    std::lock_guard lock(sourceMutex());
    processguideIdSource() = std::move(source);
}

// The error is written only on failure and not cleared on success, so callers pass in an empty
// optional. A null pointer is allowed and simply drops the reason.
std::vector<ClaimCalculator> CalculatorRequests::readCalculators(const QJsonValue &answer, std::optional<RequestError> *error)
{
    std::vector<ClaimCalculator> calculators;
    if (!isArrayOfObjects(answer)) {
        if (error)
            *error = RequestError::modelJSONParsingError(QStringLiteral("The claim calculators were not a list of objects"));
        return calculators;
    }
    const QJsonArray elements = answer.toArray();
    for (const QJsonValue &element : elements) {
        if (auto calculator = ClaimCalculator::fromJson(element.toObject()))
            calculators.push_back(std::move(*calculator));
    }
    // With five elements of which three are readable, this logs 2 of 5. The calculators that were
    // read are still returned without an error.
    if (calculators.size() < std::size_t(elements.size()))
        CK_LOG_DEBUG(QStringLiteral("Left out %1 of %2 claim calculators that could not be read")
                         .arg(std::size_t(elements.size()) - calculators.size())
                         .arg(elements.size()));
    // An empty list is a valid answer meaning no calculators; only a list that had elements and
    // lost all of them is an error.
    if (calculators.empty() && !elements.isEmpty() && error)
        *error = RequestError::modelJSONParsingError(QStringLiteral("None of the %1 claim calculators could be read").arg(elements.size()));
    return calculators;
}

void CalculatorRequests::fetchClaimCalculators(const QString &insuranceNumber, const QString &riscNumber,
                                               const QString &runningNumber, FetchCompletion completion)
{
    // Captures by value, since the reference parameters may be gone by the time the request is
    // built.
    auto makeRequest = [=] { return TIChatNetworkRouter::ClaimCalculator(insuranceNumber, riscNumber, runningNumber).request(); };
    if (isDemoMode()) {
        // The demo calculators of the process guide that the demo source names; none without one.
        Logger::debug(demoRequestLine(makeRequest()), kLogFile,
                      QStringLiteral("fetchClaimCalculator(with:riscNumber:runningNumber:completion:)"), __LINE__);
        std::function<std::optional<QString>()> source;
        {
            // The source is copied under the lock and called after it is released, so a source
            // that itself sets a new one cannot deadlock on the non-recursive mutex.
            std::lock_guard lock(sourceMutex());
            source = processguideIdSource();
        }
        // An unset source and a source that names no process guide are treated alike: both lead to
        // an empty array below.
        const auto processguideId = source ? source() : std::nullopt;
        std::optional<RequestError> error;
        auto calculators = readCalculators(processguideId ? DemoMockData::mockClaimCalculator(*processguideId) : QJsonArray(), &error);
        completion(std::move(calculators), error);
        return;
    }
    InsurerRequests::executeJSONWithCSRFToken(makeRequest, [completion](const JSONResult &outcome) {
        // A failed request completes with an empty list and its error; the value is dereferenced
        // only past this test.
        if (!outcome.isSuccess()) {
            completion({}, outcome.error());
            return;
        }
        std::optional<RequestError> error;
        auto calculators = readCalculators(*outcome.value(), &error);
        completion(std::move(calculators), error);
    });
}

void CalculatorRequests::saveClaimCalculator(const QString &insuranceNumber, const QString &riscNumber,
                                             const QString &runningNumber, const QJsonObject &payload,
                                             SuccessCompletion completion)
{
    auto makeRequest = [=] { return TIChatNetworkRouter::SaveCalculator(insuranceNumber, riscNumber, runningNumber, payload).request(); };
    if (isDemoMode()) {
        // Nothing is stored in demo mode: the payload goes into the request that is built for the
        // log line, and success is reported.
        Logger::debug(demoRequestLine(makeRequest()), kLogFile,
                      QStringLiteral("saveClaimCalculator(with:riscNumber:runningNumber:payload:completion:)"), __LINE__);
        completion(true, std::nullopt);
        return;
    }
    InsurerRequests::executeForSuccessWithCSRFToken(makeRequest, completion);
}

void CalculatorRequests::archiveIncident(const QString &insuranceNumber, const QString &runningNumber,
                                         const QJsonObject &payload, SuccessCompletion completion)
{
    // Unlike the fetch and the save, this goes through SVKAPIRouter and takes no risc number.
    auto makeRequest = [=] { return SVKAPIRouter::ArchiveIncident(insuranceNumber, runningNumber, payload).request(); };
    if (isDemoMode()) {
        CK_LOG_DEBUG(demoRequestLine(makeRequest()));
        completion(true, std::nullopt);
        return;
    }
    // The completion is wrapped only to log the outcome, which is passed on unchanged. A failure
    // may arrive without an error, hence the "nil" text.
    InsurerRequests::executeForSuccessWithCSRFToken(makeRequest, [completion](bool success, const std::optional<RequestError> &error) {
        if (success)
            CK_LOG_DEBUG(QStringLiteral("Incident successfully archived with its claim calculators"));
        else
            CK_LOG_ERROR(QStringLiteral("Failed to archive incident with error ") + (error ? error->description() : QStringLiteral("nil")));
        completion(success, error);
    });
}

} // namespace ck
