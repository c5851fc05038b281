/*
 * Runs the expense step from fetching the calculators to archiving the claim. initialize checks
 * the claim, fetches, and fills events and actions, which the base class then serves. The three
 * event fetches pass their completion through endingOn, so the error that means no further event
 * leads to finishThen and finish, which saves and then calls archive; onStoreCompleted enters
 * finish directly. The flags m_saved, m_archived and m_archiveSkipped let finish be entered
 * repeatedly without repeating what is done, and m_failedArchives picks the question asked after a
 * failure. The store must be owned by a shared_ptr, since its callbacks take shared_from_this.
 */
#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"

#include "ClaimKit/calculator/CalculatorRequests.h"
#include "ClaimKit/calculator/CalculatorResults.h"
#include "ClaimKit/calculator/ClaimCalculatorToChatEventStoreParser.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatEventPresentationType.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/TIRisc.h"

#include <algorithm>

namespace ck {

namespace {

// The chat screen shows an operator's text in the view of this name, as it does the calculators'
// questions.
QString textBubbleView()
{
    return QStringLiteral("SMSContentView");
}

OptionalError underlying(const std::optional<RequestError> &error)
{
    OptionalError wrapped;
    if (error)
        wrapped = *error;
    return wrapped;
}

} // namespace

// The demo calculators are those of the process guide the customer's incident was filed under.
// Read on the main thread: the demo fetch asks for it at once, from the step's initialisation. The
// source holds the step weakly: once the step is gone (and with it, maybe, its claim) it names none.
void ClaimCalculatorChatEventStore::installDemoProcessguideIdSource()
{
    const std::weak_ptr<ClaimCalculatorChatEventStore> step =
        std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    CalculatorRequests::setDemoProcessguideIdSource([step]() -> std::optional<QString> {
        const auto alive = step.lock();
        // The lock comes first because m_claim is a reference inside the store and may be followed
        // only while the store lives. Each later step passes an absence on, so no store, no
        // report, no sub-level choice and an empty id all end in nullopt.
        const IncidentReportPtr report = alive ? alive->m_claim.currentReport() : nullptr;
        const auto subLevel = report ? report->subLevelIncidentPickerData() : std::nullopt;
        if (!subLevel || subLevel->processGuideId.isEmpty())
            return std::nullopt;
        return subLevel->processGuideId;
    });
}

// The claim is kept by reference, so it must outlive the store's use of it, including the answers
// of requests still under way.
ClaimCalculatorChatEventStore::ClaimCalculatorChatEventStore(IncidentReporter &claim) : m_claim(claim) {}

// Without a prepared risc or a created incident the step fails before any request is sent, since
// the fetch needs the numbers of both. A failed fetch, by contrast, completes with true, so the
// chat goes through the step with one notice to show.
void ClaimCalculatorChatEventStore::initialize(StoreCompletion completion)
{
    const std::shared_ptr<Risc> risc = m_claim.preparedRisc();
    if (!risc) {
        completion(false, ChatEventStoreError::initializationFailed(*this, noRiscReason()));
        return;
    }
    const IncidentReportPtr report = m_claim.currentReport();
    if (!report || !report->createdIncidentResponse) {
        completion(false, ChatEventStoreError::initializationFailed(*this, noCreatedIncidentReason()));
        return;
    }
    installDemoProcessguideIdSource();
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    // The callback's self keeps the store alive until the answer arrives, however late.
    CalculatorRequests::fetchClaimCalculators(
        riscreading::insuranceNumber(*risc), riscreading::riscNumber(*risc), report->createdIncidentResponse->claimRunningNumber,
        [self, completion](std::vector<ClaimCalculator> calculators, const std::optional<RequestError> &error) {
            if (error) {
                // The claim exists at the back end all the same: it is saved and archived without
                // expenses, and the customer is told that they can send them later.
                const ChatEventStoreError failure =
                    ChatEventStoreError::initializationFailed(*self, noCalculatorsReason(), underlying(error));
                CK_LOG_DEBUG(QStringLiteral("Could not fetch claim calculators. Received error: ") + failure.description());
                self->events = {self->calculatorsUnavailableEvent()};
                self->actions.clear();
                completion(true, std::nullopt);
                return;
            }
            auto [events, actions] = ClaimCalculatorToChatEventStoreParser::eventsAndActions(self->m_claim, calculators);
            self->events = std::move(events);
            self->actions = std::move(actions);
            completion(true, std::nullopt);
        });
}

// A step that ended through one of the fetches has m_archived or m_archiveSkipped set by now, so
// finish answers at once without a request. No question can be asked through this completion, so
// NotArchived counts as false, like Failed, with its error passed on.
void ClaimCalculatorChatEventStore::onStoreCompleted(StoreCompletion completion)
{
    finish([completion](Finish outcome, std::optional<ChatEventStoreError> error) { completion(outcome == Finish::Done, error); });
}

void ClaimCalculatorChatEventStore::fetchInitialEvent(EventCompletion completion)
{
    // No calculator to ask about: the step ends before it began.
    DefaultChatEventStoreType::fetchInitialEvent(endingOn(ChatEventStoreError::Case::FetchingInitialEventFailed, completion));
}

void ClaimCalculatorChatEventStore::fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion)
{
    // The flag must be set before the default fetch below: the skip button has no trailing event,
    // so that fetch ends in finish, which then completes without another archive request. A retry
    // leaves the flag alone, and finish archives again.
    if (action && action->id == archiveSkipActionId()) {
        CK_LOG_DEBUG(QStringLiteral("The customer went on without the claim archived"));
        m_archiveSkipped = true;
    }
    DefaultChatEventStoreType::fetchTrailingEvent(action, endingOn(ChatEventStoreError::Case::NoTrailingEventForAction, completion));
}

void ClaimCalculatorChatEventStore::fetchContinuingEvent(const ChatEventPtr &asked, EventCompletion completion)
{
    DefaultChatEventStoreType::fetchContinuingEvent(asked, endingOn(ChatEventStoreError::Case::NoContinuingEventForEvent, completion));
}

// Wraps the completion of one fetch. Only the error kind given as end means that the questions ran
// out, and each fetch has its own; an event, or an error of another kind, goes to the chat
// unchanged without saving or archiving anything.
EventCompletion ClaimCalculatorChatEventStore::endingOn(ChatEventStoreError::Case end, EventCompletion completion)
{
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    return [self, end, completion](ChatEventPtr event, std::optional<ChatEventStoreError> error) {
        if (error && error->kind() == end)
            self->finishThen(event, error, completion);
        else
            completion(event, error);
    };
}

// Turns the outcome of finish into an answer for the chat. Done hands back the held event and end
// error, so the chat sees the ordinary end of the step. NotArchived drops the error and answers
// with a question instead, which keeps the chat inside the step.
void ClaimCalculatorChatEventStore::finishThen(ChatEventPtr ended, std::optional<ChatEventStoreError> endError,
                                               EventCompletion completion)
{
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    finish([self, ended, endError, completion](Finish outcome, std::optional<ChatEventStoreError> error) {
        switch (outcome) {
        case Finish::Done:
            completion(ended, endError);
            return;
        case Finish::Failed:
            completion(nullptr, error);
            return;
        case Finish::NotArchived:
            completion(self->archiveFailedEvent(), std::nullopt);
            return;
        }
    });
}

// Worked path: the first call saves, sets m_saved and archives. If that archive fails,
// m_failedArchives is 1 and a retry enters here again, skips the save and archives; if that fails
// too, the count is 2 and a skip becomes possible. After a success or a skip, each further call
// completes with Done at the first check.
void ClaimCalculatorChatEventStore::finish(FinishCompletion completion)
{
    if (m_archived || m_archiveSkipped) {
        completion(Finish::Done, std::nullopt);
        return;
    }
    const std::shared_ptr<Risc> risc = m_claim.preparedRisc();
    // The cast gives null for an absent risc as well as for one of another kind, so this check
    // also covers the dereferences of risc below.
    if (!std::dynamic_pointer_cast<TIRisc>(risc)) {
        completion(Finish::Failed, ChatEventStoreError::storeCompletionFailed(*this, noRiscReason()));
        return;
    }
    const IncidentReportPtr report = m_claim.currentReport();
    if (!report || !report->createdIncidentResponse) {
        completion(Finish::Failed, ChatEventStoreError::storeCompletionFailed(*this, noCreatedIncidentReason()));
        return;
    }
    if (!report->travelReport()) {
        completion(Finish::Failed, ChatEventStoreError::storeCompletionFailed(*this, noTravelReportReason()));
        return;
    }
    const QString insuranceNumber = riscreading::insuranceNumber(*risc);
    const QString runningNumber = report->createdIncidentResponse->claimRunningNumber;
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    // Saved once: the results are saved locked, and a retry only archives again.
    if (m_saved) {
        archive(insuranceNumber, runningNumber, completion);
        return;
    }
    const QJsonObject saveBody = CalculatorResults::createClaimCalculatorPayload(*report).toJSON();
    CalculatorRequests::saveClaimCalculator(
        insuranceNumber, riscreading::riscNumber(*risc), runningNumber, saveBody,
        [self, insuranceNumber, runningNumber, completion](bool success, const std::optional<RequestError> &error) {
            if (!success) {
                completion(Finish::Failed, ChatEventStoreError::storeCompletionFailed(*self, saveFailedReason(), underlying(error)));
                return;
            }
            // Set before archiving, so that it already holds when a failed archive leads to a
            // retry.
            self->m_saved = true;
            self->archive(insuranceNumber, runningNumber, completion);
        });
}

void ClaimCalculatorChatEventStore::archive(const QString &insuranceNumber, const QString &runningNumber,
                                            FinishCompletion completion)
{
    // The create-incident body as the report gives it now, with the results it has just saved.
    QJsonObject body;
    const IncidentReportPtr report = m_claim.currentReport();
    if (const auto payload = report ? report->createIncidentRequestPayload() : std::nullopt) {
        body = payload->toJSON();
        // insert replaces any value the payload already has under this key, so the results sent
        // are those read from the report now.
        body.insert(QStringLiteral("calculatorResult"), CalculatorResults::createClaimCalculatorPayload(*report).toJSON());
    }
    auto self = std::static_pointer_cast<ClaimCalculatorChatEventStore>(shared_from_this());
    CalculatorRequests::archiveIncident(insuranceNumber, runningNumber, body,
                                        [self, completion](bool success, const std::optional<RequestError> &error) {
                                            if (!success) {
                                                // Counted before completing, because the completion
                                                // can lead to archiveFailedEvent, which reads the
                                                // count to choose its question.
                                                ++self->m_failedArchives;
                                                const ChatEventStoreError failure = ChatEventStoreError::storeCompletionFailed(
                                                    *self, archiveFailedReason(), underlying(error));
                                                CK_LOG_ERROR(failure.description());
                                                completion(Finish::NotArchived, failure);
                                                return;
                                            }
                                            self->m_archived = true;
                                            completion(Finish::Done, std::nullopt);
                                        });
}

ChatEventPtr ClaimCalculatorChatEventStore::calculatorsUnavailableEvent()
{
    auto notice = std::make_shared<ChatEvent>();
    notice->id = calculatorsUnavailableEventId();
    notice->messageLines = {QStringLiteral("Skademeldingen din er registrert, men jeg fikk ikke hentet spørsmålene om utgifter nå. "
                                           "Har du hatt utgifter, kan du sende dem til oss senere.")};
    notice->presentation = ChatEventPresentationType::OperatorMessageBubble;
    notice->contentIdentifier = textBubbleView();
    return notice;
}

// Asks to try the archive again. The customer is told what is saved: the claim, and the expenses
// only when there are any. After a retry that failed too, they may also go on without it.
ChatEventPtr ClaimCalculatorChatEventStore::archiveFailedEvent()
{
    // The first failure makes the count 1, which gives the question with retry alone; the second
    // makes it 2, which adds going on.
    const bool again = m_failedArchives > 1;
    const QString id = again ? archiveFailedAgainEventId() : archiveFailedEventId();
    // From the third failure on the id is that of the second, so the question already made is
    // returned. This also means that the code below runs at most once per id, and adds each
    // question and the skip button only once.
    if (ChatEventPtr made = event(id))
        return made;
    const IncidentReportPtr report = m_claim.currentReport();
    const bool withExpenses = report && !CalculatorResults::of(*report).empty();
    const QString saved = withExpenses ? QStringLiteral("Skademeldingen og utgiftene dine er lagret, men jeg fikk ikke lagt utgiftene "
                                                        "ved skademeldingen.")
                                       : QStringLiteral("Skademeldingen din er lagret, men jeg fikk ikke lagt den i arkivet.");
    auto question = std::make_shared<ChatEvent>();
    question->id = id;
    question->presentation = ChatEventPresentationType::OperatorMessageBubble;
    question->contentIdentifier = textBubbleView();
    if (again) {
        question->messageLines = {QStringLiteral("Det gikk ikke denne gangen heller. ") + saved
                                  + QStringLiteral(" Du kan prøve igjen, eller gå videre.")};
        question->actionIds = QStringList{archiveRetryActionId(), archiveSkipActionId()};
    } else {
        question->messageLines = {saved + QStringLiteral(" Vil du prøve igjen?")};
        question->actionIds = QStringList{archiveRetryActionId()};
    }
    events.push_back(question);
    // No trailing events: answering ends the step again, which archives again, or goes on.
    const bool retryOffered = std::any_of(actions.begin(), actions.end(),
                                          [](const ChatEventActionPtr &offered) { return offered->id == archiveRetryActionId(); });
    // Both questions offer the retry button by id, so it is added with the first and found here
    // when the second is made.
    if (!retryOffered)
        actions.push_back(std::make_shared<ButtonInputAction>(archiveRetryActionId(), QStringLiteral("Prøv igjen"), std::nullopt,
                                                              false, nullptr, std::any(), true, QVariant(archiveRetryActionId())));
    if (again)
        actions.push_back(std::make_shared<ButtonInputAction>(archiveSkipActionId(), QStringLiteral("Gå videre"), std::nullopt, false,
                                                              nullptr, std::any(), true, QVariant(archiveSkipActionId())));
    // The chat gets a clone; the original stays in events, where a later failure looks it up by
    // id.
    return question->clone();
}

} // namespace ck
