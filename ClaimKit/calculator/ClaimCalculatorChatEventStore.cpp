#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"

#include "ClaimKit/calculator/CalculatorRequests.h"
#include "ClaimKit/calculator/CalculatorResults.h"
#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/TravelChatRequests.h"
#include "ClaimKit/model/TIRisc.h"

#include <mutex>

namespace ck {

namespace {

OptionalError underlying(const std::optional<RequestError> &error)
{
    OptionalError wrapped;
    if (error)
        wrapped = *error;
    return wrapped;
}

} // namespace

// The demo calculators are those of the process guide the customer's incident was filed under.
// Read on the main thread: the demo fetch asks for it at once, from the step's initialisation.
void ClaimCalculatorChatEventStore::installDemoProcessguideIdSource()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TravelChatRequests::setDemoProcessguideIdSource([]() -> std::optional<QString> {
            const IncidentReportPtr report = IncidentReporter::currentReporter().currentReport();
            const auto subLevel = report ? report->subLevelIncidentPickerData() : std::nullopt;
            if (!subLevel || subLevel->processGuideId.isEmpty())
                return std::nullopt;
            return subLevel->processGuideId;
        });
    });
}

ClaimCalculatorChatEventStore::ClaimCalculatorChatEventStore()
{
    installDemoProcessguideIdSource();
}

void ClaimCalculatorChatEventStore::initialize(StoreCompletion completion)
{
    const IncidentReporter &reporter = IncidentReporter::currentReporter();
    const std::shared_ptr<Risc> risc = reporter.preparedRisc();
    if (!risc) {
        completion(false, ChatEventStoreError::initializationFailed(*this, noRiscReason()));
        return;
    }
    const IncidentReportPtr report = reporter.currentReport();
    if (!report || !report->createdIncidentResponse) {
        completion(false, ChatEventStoreError::initializationFailed(*this, noCreatedIncidentReason()));
        return;
    }
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    CalculatorRequests::fetchClaimCalculators(
        riscreading::insuranceNumber(*risc), riscreading::riscNumber(*risc), report->createdIncidentResponse->claimRunningNumber,
        [self, completion](std::vector<ClaimCalculator> calculators, const std::optional<RequestError> &error) {
            if (error) {
                const ChatEventStoreError failure =
                    ChatEventStoreError::initializationFailed(*self, noCalculatorsReason(), underlying(error));
                CK_LOG_DEBUG(QStringLiteral("Could not fetch claim calculators. Received error: ") + failure.description());
                completion(false, failure);
                return;
            }
            auto [events, actions] = ClaimCalculatorToChatEventStoreParser::eventsAndActions(calculators);
            self->events = std::move(events);
            self->actions = std::move(actions);
            completion(true, std::nullopt);
        });
}

void ClaimCalculatorChatEventStore::onStoreCompleted(StoreCompletion completion)
{
    const IncidentReporter &reporter = IncidentReporter::currentReporter();
    const std::shared_ptr<Risc> risc = reporter.preparedRisc();
    if (!std::dynamic_pointer_cast<TIRisc>(risc)) {
        completion(false, ChatEventStoreError::storeCompletionFailed(*this, noRiscReason()));
        return;
    }
    const IncidentReportPtr report = reporter.currentReport();
    if (!report || !report->createdIncidentResponse) {
        completion(false, ChatEventStoreError::storeCompletionFailed(*this, noCreatedIncidentReason()));
        return;
    }
    if (!std::dynamic_pointer_cast<TIGenericReport>(report)) {
        completion(false, ChatEventStoreError::storeCompletionFailed(*this, noTravelReportReason()));
        return;
    }
    const QString insuranceNumber = riscreading::insuranceNumber(*risc);
    const QString runningNumber = report->createdIncidentResponse->claimRunningNumber;
    const QJsonObject saveBody = CalculatorResults::createClaimCalculatorPayload(*report).toJSON();
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    CalculatorRequests::saveClaimCalculator(
        insuranceNumber, riscreading::riscNumber(*risc), runningNumber, saveBody,
        [self, insuranceNumber, runningNumber, completion](bool success, const std::optional<RequestError> &error) {
            if (!success) {
                completion(false, ChatEventStoreError::storeCompletionFailed(*self, saveFailedReason(), underlying(error)));
                return;
            }
            self->archive(insuranceNumber, runningNumber, completion);
        });
}

void ClaimCalculatorChatEventStore::archive(const QString &insuranceNumber, const QString &runningNumber,
                                            StoreCompletion completion)
{
    // The create-incident body as the report gives it now, with the results it has just saved.
    QJsonObject body;
    const IncidentReportPtr report = IncidentReporter::currentReporter().currentReport();
    if (const auto payload = report ? report->createIncidentRequestPayload() : std::nullopt) {
        body = payload->toJSON();
        body.insert(QStringLiteral("calculatorResult"), CalculatorResults::createClaimCalculatorPayload(*report).toJSON());
    }
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    CalculatorRequests::archiveIncident(insuranceNumber, runningNumber, body,
                                        [self, completion](bool success, const std::optional<RequestError> &error) {
                                            if (!success) {
                                                completion(false, ChatEventStoreError::storeCompletionFailed(
                                                                      *self, archiveFailedReason(), underlying(error)));
                                                return;
                                            }
                                            completion(true, std::nullopt);
                                        });
}

} // namespace ck
