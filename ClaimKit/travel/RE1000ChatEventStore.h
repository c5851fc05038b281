#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"
#include "ClaimKit/travel/TravelInsuranceSummaryCardDataSource.h"

#include <QString>

namespace ck {

class IncidentReporter;

class RE1000ContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "q1": fetches the saved claim's details and hands the summary card its data. The report is
    // read on the main thread, where the reporter lives; the answer arrives there too.
    class FetchClaimDetails final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

class RE1000CommandProviderStore final : public ActionCommandProviderStore {
public:
    using LeaveChatCommand = ck::LeaveChatCommand;
    // Dials the emergency-assistance service through the host; never completes.
    class CallSOSCommand final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion) override;
    };
    // Dials the insurer's customer centre for calls from abroad through the host; never completes.
    class CallSolvarkinCommand final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion) override;
    };
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// The travel claim's last segment: the claim's details on a summary card, then calls for help or
// leaving the chat.
class RE1000ChatEventStore final : public DefaultChatEventStoreType {
public:
    explicit RE1000ChatEventStore(IncidentReporter &claim);
};

} // namespace ck
