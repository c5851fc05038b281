/*
 * Sends the travel chat's requests and turns their answers into plain values for the callers. Each
 * request is described by a small function that builds it; live, that function goes to
 * InsurerRequests, while demo mode builds the request only to log it and completes from mock data
 * or with plain success. Demo completions run before the call returns, so a caller must be ready
 * for its answer by then. The two list requests share fetchList, and the live and demo claim
 * details share readClaimDetails.
 */
#include "ClaimKit/travel/TravelChatRequests.h"

#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/DemoMockData.h"
#include "ClaimKit/core/InsurerRequests.h"
#include "ClaimKit/core/JSONSerializer.h"
#include "ClaimKit/core/Logger.h"

#include <limits>

namespace ck {

namespace {
constexpr char kLogFile[] = "NetworkManager+TIChat";

// The calling function's name is passed in, since the line number logged is the one in this
// helper.
void logDemo(const NetworkRequest &request, const QString &function)
{
    Logger::debug(demoRequestLine(request), kLogFile, function, __LINE__);
}

// A list request: CSRF first, then the list, elements logged.
void fetchList(std::function<NetworkRequest()> makeRequest, const QString &logLead, const QString &function,
               TravelChatRequests::RecordsCompletion completion)
{
    // The request is handed over as a function, which leaves it to InsurerRequests when to build
    // it.
    InsurerRequests::executeJSONWithCSRFToken(std::move(makeRequest), [=](const JSONResult &outcome) {
        if (!outcome.isSuccess()) {
            completion({}, outcome.error());
            return;
        }
        // An answer of another shape counts as an empty list and not as an error, so callers must
        // handle "no elements" as well as a failure.
        if (!isArrayOfObjects(*outcome.value())) {
            completion({}, std::nullopt);
            return;
        }
        const QJsonArray elements = outcome.value()->toArray();
        // Formatting every element is costly for a long list, so it is done only when debug output
        // is wanted.
        if (Logger::wants(LogLevel::Debug)) {
            QStringList texts;
            for (const auto &element : elements)
                texts << prettyPrintedJSONString(element);
            Logger::debug(logLead + u'[' + texts.join(QStringLiteral(", ")) + u']', kLogFile, function, __LINE__);
        }
        completion(elements, std::nullopt);
    });
}

// Reads one payout, its date in milliseconds since the epoch and its amount as a whole number; an
// entry that does not fit gives nothing.
std::optional<std::pair<QDateTime, qint64>> readPayout(const QJsonObject &payout)
{
    const QJsonValue date = payout.value("utbetalingsdato");
    const QJsonValue amount = payout.value("belop");
    // toInteger() gives 0 for a number that is not whole or is too large, so the comparison
    // rejects it: 120.5 becomes 0 and differs, while 120.0 becomes 120 and passes.
    if (!date.isDouble() || !amount.isDouble() || amount.toDouble() != double(amount.toInteger()))
        return std::nullopt;
    return std::pair{QDateTime::fromMSecsSinceEpoch(date.toInteger()), amount.toInteger()};
}
} // namespace

void TravelChatRequests::fetchEmergencyProviderTypes(TravelChatRequests::RecordsCompletion completion)
{
    const QString function = QStringLiteral("fetchEmergencyProviderTypes(_:)");
    auto makeRequest = [] { return TIChatNetworkRouter::FetchProviderTypes().request(); };
    if (isDemoMode()) {
        logDemo(makeRequest(), function);
        completion(DemoMockData::mockFetchedEmergencyProviderTypes(), std::nullopt);
        return;
    }
    fetchList(makeRequest, QStringLiteral("Recieved response from emergency provider types: "), function, completion);
}

void TravelChatRequests::searchEmergencyProviders(qint64 typeId, double latitude, double longitude, TravelChatRequests::RecordsCompletion completion)
{
    const QString function = QStringLiteral("searchEmergencyProviders(with:latitude:longitude:completion:)");
    auto makeRequest = [=] { return TIChatNetworkRouter::SearchProviders(typeId, latitude, longitude).request(); };
    if (isDemoMode()) {
        logDemo(makeRequest(), function);
        completion(DemoMockData::mockFetchedEmergencyProviders(typeId), std::nullopt);
        return;
    }
    fetchList(makeRequest, QStringLiteral("Recieved response from emergency provider search: "), function, completion);
}

QJsonObject TravelChatRequests::smsConfirmationBody(const TravelChatRequests::EmergencyServiceContact &service)
{
    // Keeps the key in the body with an explicit null when the value is absent. A text that is
    // present but empty is sent as an empty string.
    auto orNull = [](const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); };
    return QJsonObject{
        {"name", service.name},
        {"address", orNull(service.address)},
        {"country", service.country},
        {"city", service.city},
        {"postalCode", orNull(service.postalCode)},
        {"phoneNumber", service.phoneNumbers.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(service.phoneNumbers.first())},
    };
}

void TravelChatRequests::sendSMSConfirmation(const QString &insuranceNumber, const QString &riscNumber, const QString &phoneNumber,
                         const TravelChatRequests::EmergencyServiceContact &emergencyService, TravelChatRequests::SaveCompletion completion)
{
    // Built before the request function, which then captures copies and does not refer to the
    // caller's service when it runs later.
    const QJsonObject body = smsConfirmationBody(emergencyService);
    auto makeRequest = [=] { return TIChatNetworkRouter::SendSMS(insuranceNumber, riscNumber, phoneNumber, body).request(); };
    if (isDemoMode()) {
        logDemo(makeRequest(), QStringLiteral("sendSMSConfirmation(withInsuranceNumber:riscNumber:phoneNumber:emergencyService:completion:)"));
        // Demo mode reports success although no SMS is sent, so the chat goes on as after a real
        // confirmation.
        completion(true, std::nullopt);
        return;
    }
    InsurerRequests::executeForSuccessWithCSRFToken(makeRequest, completion);
}

// Tells three outcomes apart: an error when status or payouts are missing, nothing at all for a
// refused claim or no readable payout, and otherwise a sum with the processing time. With start 0,
// payouts of 500 and 250 today and 100 yesterday give 750; with the demo's 960 they give 1710. If
// no payout is from today, the result is the start value, not an empty answer.
void TravelChatRequests::readClaimDetails(const QJsonObject &answer, const QDateTime &today, qint64 start, const TravelChatRequests::DetailsCompletion &completion)
{
    const QJsonValue refused = answer.value("avslag");
    const QJsonValue payouts = answer.value("utbetalinger");
    // A missing key reads as an undefined value, which is neither a bool nor an array, so it ends
    // here too.
    if (!refused.isBool() || !isArrayOfObjects(payouts)) {
        completion(std::nullopt, std::nullopt, RequestError::modelJSONParsingError(QStringLiteral("No status or available payouts")));
        return;
    }
    QList<std::pair<QDateTime, qint64>> read;
    for (const auto &payout : payouts.toArray()) {
        // An unreadable payout is skipped and the others still count.
        if (const auto entry = readPayout(payout.toObject()))
            read << *entry;
    }
    if (refused.toBool() || read.isEmpty()) {
        completion(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    // Added up in 128 bits, which no list of 64-bit amounts held in memory can overflow: only the
    // total has to fit, whatever order the payouts come in.
    __int128 sum = start;
    // Both dates are converted to local time before they are compared. In a UTC+1 zone, a payout
    // at 23:30 UTC on 4 March belongs to 5 March.
    const QDate day = today.toLocalTime().date();
    // A start other than 0 marks the demo answer. It only turns on the logging below; the sum is
    // built the same way.
    const bool demo = start != 0;
    for (const auto &[date, amount] : read) {
        if (demo)
            Logger::debug(QStringLiteral("Dates - today: ") + today.toString(Qt::ISODate) + QStringLiteral(" || payout date: ")
                              + date.toString(Qt::ISODate),
                          kLogFile, QStringLiteral("mockClaimPayout(_:)"), __LINE__);
        // The whole calendar date counts, not only the day of the month.
        if (date.toLocalTime().date() == day)
            sum += amount;
    }
    // A total past a 64-bit amount is no amount that was paid: the answer is read as one whose
    // payouts could not be read.
    if (sum > std::numeric_limits<qint64>::max() || sum < std::numeric_limits<qint64>::min()) {
        completion(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    // The range check above makes this narrowing exact.
    completion(qint64(sum), QStringLiteral("1,6"), std::nullopt);
}

void TravelChatRequests::fetchClaimDetails(const QString &insuranceNumber, const QString &runningNumber, TravelChatRequests::DetailsCompletion completion)
{
    const QString function = QStringLiteral("fetchClaimDetails(with:runningNumber:completion:)");
    auto makeRequest = [=] { return TIChatNetworkRouter::FetchClaimDetails(insuranceNumber, runningNumber).request(); };
    if (isDemoMode()) {
        logDemo(makeRequest(), function);
        // The mock answer takes the same path as a live one, so changes to readClaimDetails show
        // up in both.
        readClaimDetails(DemoMockData::mockClaimPayoutResource(), QDateTime::currentDateTime(), 960, completion);
        return;
    }
    InsurerRequests::executeJSONWithCSRFToken(makeRequest, [completion, function](const JSONResult &outcome) {
        if (!outcome.isSuccess()) {
            completion(std::nullopt, std::nullopt, *outcome.error());
            return;
        }
        // An answer that is no object completes with neither amount nor error, whereas an object
        // without status or payouts is reported as a parsing error.
        if (!outcome.value()->isObject()) {
            completion(std::nullopt, std::nullopt, std::nullopt);
            return;
        }
        if (Logger::wants(LogLevel::Debug))
            Logger::debug(QStringLiteral("Recieved response from fetching claim details: ") + prettyPrintedJSONString(*outcome.value()),
                          kLogFile, function, __LINE__);
        // Today is taken when the answer arrives, so a request sent just before midnight is summed
        // for the new day.
        readClaimDetails(outcome.value()->toObject(), QDateTime::currentDateTime(), 0, completion);
    });
}

} // namespace ck
