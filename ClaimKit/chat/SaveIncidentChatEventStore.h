/*
 * Declares the segment that sends the report, with its content and command stores. The reporter
 * reference given to the segment's constructor goes on to the content store and from there to each
 * provider; none of them owns it, so it must outlive them.
 */
#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

// A forward declaration is enough, as the header only stores and passes references.
class IncidentReporter;

class SaveIncidentContentProviderStore final : public EmbedableContentProviderStore {
public:
    // Preparing the content of "q2" submits the current report.
    class SaveIncident final : public EmbedableContentProvider {
    public:
        explicit SaveIncident(IncidentReporter &claim) : m_claim(claim) {}
        void prepareContent(ContentCompletion completion) override;

    private:
        IncidentReporter &m_claim;
    };
    explicit SaveIncidentContentProviderStore(IncidentReporter &claim) : m_claim(claim) {}
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;

private:
    // Copied as a reference into each provider, which therefore does not depend on this store's
    // lifetime.
    IncidentReporter &m_claim;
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
    explicit SaveIncidentChatEventStore(IncidentReporter &claim);
};

} // namespace ck
