/*
 * Supplies the message shown after the damaged-car photo, and the text builder that the
 * damage-report step shares. The store makes a provider for "q5" and returns null for other
 * events.
 */
#include "ClaimKit/car/OCCDamagedCarContentProviderStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/MainThread.h"

namespace ck {

EmbedableContentPtr imageProcessingMessageContent(const std::optional<QString> &message)
{
    // Only a missing message becomes "Takk."; an empty string counts as present and is kept as it
    // is.
    return std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{message}"), message.value_or(QStringLiteral("Takk."))}},
                                         std::nullopt);
}

void OCCDamagedCarContentProviderStore::ImageProcessingMessage::prepareContent(ContentCompletion completion)
{
    // The reporter is written on the main thread (the camera screen); it is read there too.
    onMainThread([&claim = m_claim, completion] {
        completion(imageProcessingMessageContent(claim.occDamagedCarResponse()), std::nullopt);
    });
}

EmbedableContentProviderPtr OCCDamagedCarContentProviderStore::embedableContentProvider(const QString &eventId) const
{
    return eventId == QLatin1String("q5") ? std::make_shared<ImageProcessingMessage>(m_claim) : nullptr;
}

} // namespace ck
