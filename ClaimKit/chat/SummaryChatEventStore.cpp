/*
 * Supplies the chat segment that ends with a status card. The card comes from a function held once
 * for the process: installStatusCard stores it, and the provider for "end-of-chat-status-card"
 * looks it up and calls it on the main thread.
 */
#include "ClaimKit/chat/SummaryChatEventStore.h"

#include "ClaimKit/chat/MainThread.h"

namespace ck {

namespace {

SummaryContentProviderStore::StatusCard &installedStatusCard()
{
    // Built on first use, so the initialisation order of other statics does not matter. There is
    // no lock: installing and reading must both stay on the main thread.
    static SummaryContentProviderStore::StatusCard card;
    return card;
}

EmbedableContentProviderError failure(const char *reason)
{
    return EmbedableContentProviderError::failedToProvideContent(QString::fromUtf8(reason));
}

} // namespace

void SummaryContentProviderStore::installStatusCard(StatusCard card)
{
    installedStatusCard() = std::move(card);
}

void SummaryContentProviderStore::IncidentReportedStatusCardProvider::prepareContent(ContentCompletion completion)
{
    // Content is prepared off the main thread; the report is read on it.
    onMainThread([&claim = m_claim, completion] {
        // Looked up at preparation, not when the provider is made, so a card installed in between
        // is used.
        const StatusCard &card = installedStatusCard();
        // Calling an empty std::function throws std::bad_function_call, so its absence is reported
        // through the completion instead.
        if (!card) {
            completion(nullptr, failure("No status card installed"));
            return;
        }
        card(claim, completion);
    });
}

EmbedableContentProviderPtr SummaryContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    return eventId == QStringLiteral("end-of-chat-status-card") ? std::make_shared<IncidentReportedStatusCardProvider>(m_claim)
                                                                : nullptr;
}

ActionCommandProviderPtr SummaryCommandProviderStore::actionCommandProvider(const QString &actionId) const
{
    return endChatCommand(actionId);
}

SummaryChatEventStore::SummaryChatEventStore(IncidentReporter &claim)
{
    loadScript(QStringLiteral("SummaryChatEventStoreData"));
    embedableContentProviderStore = std::make_shared<SummaryContentProviderStore>(claim);
    actionCommandProviderStore = std::make_shared<SummaryCommandProviderStore>();
}

} // namespace ck
