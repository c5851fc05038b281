#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The workshop-order step's content: the rescue-vehicle message, creating the workshop case, the
// suggested workshop, the whole list, the rental-car question and the confirmation. All read and
// write the current report on the main thread.
class CIOrderWorkshopContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "q1": the rescue-vehicle picture, "{prefixHelperText}" and the roadside terms.
    class CreateIncidentForIncidentInvolvingOnePartyOnlyAndImageProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q2": creates the workshop case.
    class CreatePSVCaseWithWorkshopsAndSuggestedWorkshopProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q3": the suggested workshop; skipped to "q4-no-workshop" when there is no choice to make.
    class ChooseWorkshopProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q3-a2-fq1": every workshop of the case, for the list screen.
    class CarServiceCentersProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q4": the rental-car question for the selected workshop; skipped to "q4-no-rental" without
    // rental terms.
    class ChosenWorkshopEventProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q4-no-workshop": the rental-car question without a workshop, skipped the same way.
    class NoChosenWorkshopEventProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q4-no-rental", "q4-a1-fq1", "q4-a2-fq1": confirms the order; the text offers the chosen
    // workshop's number to call, and leaves that out when no workshop was chosen.
    class ConfirmPSVWorkshopProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };

    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

} // namespace ck
