#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

class SaveIncidentContentProviderStore final : public EmbedableContentProviderStore {
public:
    // Preparing the content of "q2" submits the current report.
    class SaveIncident final : public EmbedableContentProvider {
    public:
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

class SaveIncidentCommandProviderStore final : public ActionCommandProviderStore {
public:
    using LeaveChatCommand = ck::LeaveChatCommand;
    // "end-chat-action" leaves the chat.
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// The segment that sends the collected report.
class SaveIncidentChatEventStore : public DefaultChatEventStoreType {
public:
    SaveIncidentChatEventStore();
};

} // namespace ck
