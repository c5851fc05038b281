#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"
#include "ClaimKit/chat/ReportKinds.h"

namespace ck {

// The data of the next-step status card.
class NextStepWorkshopFareStatusCardViewDataSource {
public:
    virtual ~NextStepWorkshopFareStatusCardViewDataSource() = default;
    virtual QString registrationNumber() const = 0;
    virtual QString productName() const = 0;
    virtual QString claimNumber() const = 0;
    virtual CIPSVWorkshop workshop() const = 0;
    virtual bool hasOrderedRental() const = 0;
};

class SummaryContentProviderStore final : public EmbedableContentProviderStore {
public:
    // The status card of the reported claim, as a CustomComponent holding a
    // shared_ptr<const NextStepWorkshopFareStatusCardViewDataSource>.
    class IncidentReportedStatusCardProvider final : public EmbedableContentProvider {
    public:
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

class SummaryCommandProviderStore final : public ActionCommandProviderStore {
public:
    using LeaveChatCommand = ck::LeaveChatCommand;
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// The last segment of a car claim: the status card with the claim's next step.
class SummaryChatEventStore : public DefaultChatEventStoreType {
public:
    SummaryChatEventStore();
};

} // namespace ck
