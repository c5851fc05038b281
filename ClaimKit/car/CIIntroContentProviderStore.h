#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The car chat's greeting: the customer's first name, the car, and what the car's cover includes.
class CIIntroContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "q1": "{firstName}", "{make}", "{regNr}".
    class MakeAndRegistrationProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q2": "{includedCoverage}", one bulleted line per included coverage.
    class IncludedCoverageProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };

    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

// The bulleted lines ("• " and the text, joined by line feeds) of the descriptions.
QString includedCoverageText(const QStringList &descriptions);

} // namespace ck
