#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The damage-report photo step's content: the back end's message on the photo at "q3".
class OCCDamageReportContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "{message}": the report's damage-report message, or "Takk."; fails without a report that
    // keeps one.
    class ImageProcessingMessage final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

// The damage-report photo step has no commands.
class OCCDamageReportCommandProviderStore final : public ActionCommandProviderStore {
public:
    ActionCommandProviderPtr actionCommandProvider(const QString &) const override { return nullptr; }
};

} // namespace ck
