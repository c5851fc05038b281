#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

// The content providers of the incident-date step, by event id.
class IncidentPickerDateContentProviderStore final : public EmbedableContentProviderStore {
public:
    // Sends a customer whose product is deprecated (or who has no prepared risk) to "q1-depricated".
    class RedirectToWebIfDepricated final : public EmbedableContentProvider {
    public:
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;
    };
    // Fills "{incidentDate}" with the registered incident date.
    class ChosenIncidentDateProvider final : public EmbedableContentProvider {
    public:
        void prepareContent(ContentCompletion completion) override;
    };

    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

// The commands of the incident-date step, by action id.
class IncidentPickerDateActionCommandProviderStore final : public ActionCommandProviderStore {
public:
    class RegisterIncidentDateIsToday final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    // Continues on the insurer's web claim form and leaves the chat.
    class GoToSolvarkinWebSiteCommand final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    using LeaveChatCommand = ck::LeaveChatCommand;

    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// The segment that asks when the incident happened.
class IncidentPickerDateChatEventStore : public DefaultChatEventStoreType {
public:
    IncidentPickerDateChatEventStore();
};

} // namespace ck
