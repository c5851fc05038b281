#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

#include <functional>

namespace ck {

class IncidentReporter;

// The travel claim's expense step, after the claim has been created at the back end: it fetches the
// claim's calculators and asks, per calculator, whether the customer had such expenses; "Ja" opens
// the calculator's grid, whose done keeps a result table in the travel report (CalculatorResults).
// When the step runs out of questions it saves every result at the back end, locked, and then
// archives the claim with them, before the chat moves on; the step is complete only once the
// archive has answered.
//
// An archive that fails loses nothing: the claim (and its expenses, when there are any) is saved.
// The step then asks the customer to try again ("archive-failed"), and "Prøv igjen" archives once
// more, without saving again; once the archive succeeds the chat goes on to the claim details.
// When the retry fails too, the customer may also go on without it ("Gå videre"). A save that fails
// is the chat's error step, as before.
//
// The travel master store creates one as its fifth sub-store (after saving the claim, before the
// claim details). A fetch that fails, or answers with nothing readable, asks no expenses: the
// customer is told that they can send them later, and the claim is saved and archived without
// them before the chat goes on. Main thread only.
class ClaimCalculatorChatEventStore final : public DefaultChatEventStoreType {
public:
    explicit ClaimCalculatorChatEventStore(IncidentReporter &claim);

    void initialize(StoreCompletion completion) override;
    void onStoreCompleted(StoreCompletion completion) override;
    // Where the step has no further event, the results are saved and archived first.
    void fetchInitialEvent(EventCompletion completion) override;
    void fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion) override;
    void fetchContinuingEvent(const ChatEventPtr &event, EventCompletion completion) override;

    static QString calculatorsUnavailableEventId() { return QStringLiteral("calculators-unavailable"); }
    static QString archiveFailedEventId() { return QStringLiteral("archive-failed"); }
    static QString archiveFailedAgainEventId() { return QStringLiteral("archive-failed-again"); }
    static QString archiveRetryActionId() { return QStringLiteral("archive-retry"); }
    static QString archiveSkipActionId() { return QStringLiteral("archive-skip"); }

    static QString noRiscReason() { return QStringLiteral("No risc to work with"); }
    static QString noCreatedIncidentReason() { return QStringLiteral("No created incident response to work with"); }
    static QString noCalculatorsReason() { return QStringLiteral("No claim calculators to work with"); }
    static QString noTravelReportReason() { return QStringLiteral("Could not find a report of type TIGenericReport."); }
    static QString saveFailedReason() { return QStringLiteral("Could not save the claim calculator due to error from server"); }
    static QString archiveFailedReason() { return QStringLiteral("Could not archive the claim with its claim calculators"); }

private:
    // How saving and archiving ended: done, failed with an error, or saved but not archived.
    enum class Finish { Done, Failed, NotArchived };
    using FinishCompletion = std::function<void(Finish, std::optional<ChatEventStoreError>)>;

    // Saves the results (once) and archives the claim (until it succeeds).
    void finish(FinishCompletion completion);
    // The step's end as asked by the chat: `ended` (the default answer, "no further event") once
    // saved and archived; the retry question when the archive failed; the error when saving did.
    // The completion of a fetch of the default store that, on an error of the case `end` (the
    // calculators' events are all asked), finishes the step before it completes.
    EventCompletion endingOn(ChatEventStoreError::Case end, EventCompletion completion);
    void finishThen(ChatEventPtr ended, std::optional<ChatEventStoreError> endError, EventCompletion completion);
    void archive(const QString &insuranceNumber, const QString &runningNumber, FinishCompletion completion);
    ChatEventPtr archiveFailedEvent();
    ChatEventPtr calculatorsUnavailableEvent();
    // In demo mode, the calculators listed are those of the process guide of the customer's
    // sub-level choice in this step's claim, while the step lives.
    void installDemoProcessguideIdSource();

    IncidentReporter &m_claim;
    bool m_saved = false;
    bool m_archived = false;
    bool m_archiveSkipped = false; // the customer went on without it
    int m_failedArchives = 0;
};

} // namespace ck
