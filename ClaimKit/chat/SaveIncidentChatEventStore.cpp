/*
 * Supplies the chat segment that submits the claim report. The constructor loads the script and
 * installs one store for embedded content and one for action commands. Asking for the content of
 * event "q2" gives a provider whose preparation starts the submission and turns its outcome into
 * content or an error.
 */
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"

namespace ck {

void SaveIncidentContentProviderStore::SaveIncident::prepareContent(ContentCompletion completion)
{
    // Content is prepared off the main thread; the reporter works on it.
    onMainThread([&claim = m_claim, completion] {
        // The closure refers to the reporter, not to this provider, so only the reporter must
        // still exist when it runs. Whatever error the reporter gives, the completion receives the
        // same fixed message.
        claim.reportIncidentForCurrentReport([completion](bool success, OptionalError) {
            if (success)
                completion(std::make_shared<TextContent>(PlaceholderMap{}, std::nullopt), std::nullopt);
            else
                completion(nullptr, EmbedableContentProviderError::failedToProvideContent(QStringLiteral("Unable to report incident")));
        });
    });
}

EmbedableContentProviderPtr SaveIncidentContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    return eventId == QStringLiteral("q2") ? std::make_shared<SaveIncident>(m_claim) : nullptr;
}

ActionCommandProviderPtr SaveIncidentCommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    return endChatCommand(actionId);
}

SaveIncidentChatEventStore::SaveIncidentChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("SaveIncidentChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<SaveIncidentContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<SaveIncidentCommandProviderStore>();
}

} // namespace ck
