#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The collision interview's content (no chat builds that segment today): "q1" submits the
// report, "q3-a1-fq1" shows the other party's plate.
class AR1000ContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    class CreateIncidentForCollision final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "{licencePlate}" from the single-input answer "Motparts_reg_nr"; fails without one.
    class EnteredLicencePlateNumber final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

} // namespace ck
