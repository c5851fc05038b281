#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

class SummaryContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // The status card of the reported claim, as the card that the car flow installed makes it (the
    // next-step card, ClaimKit/car/NextStepStatusCard.h), on the main thread. Without one installed
    // it fails.
    class IncidentReportedStatusCardProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;

    // Makes the status card's content from the claim's current report; called on the main thread.
    using StatusCard = std::function<void(IncidentReporter &claim, EmbedableContentProvider::ContentCompletion completion)>;
    // Main thread, before the first chat.
    static void installStatusCard(StatusCard card);
};

class SummaryCommandProviderStore final : public ActionCommandProviderStore {
public:
    using LeaveChatCommand = ck::LeaveChatCommand;
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// The last segment of a car claim: the status card with the claim's next step.
class SummaryChatEventStore : public DefaultChatEventStoreType {
public:
    explicit SummaryChatEventStore(IncidentReporter &claim);
};

} // namespace ck
