#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The damaged-car photo step's content: the back end's message on the photo at "q5".
class OCCDamagedCarContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "{message}": the upload's message, or "Takk." without one. Never fails.
    class ImageProcessingMessage final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

// The photo steps' message content: {"{message}": the text, or "Takk." when there is none}.
EmbedableContentPtr imageProcessingMessageContent(const std::optional<QString> &message);

} // namespace ck
