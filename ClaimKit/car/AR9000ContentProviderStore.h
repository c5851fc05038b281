#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The glass-damage step's content: the glass workshops near the customer, the suggested one, the
// whole list for the list screen and the chosen one. Each provider reads and writes the current
// report (an AR9000Report) on the main thread, where the chat and the list screen change it.
class AR9000ContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "q1": fetches by the phone's position, else by the customer's zip code, and keeps the list.
    class FetchGlassWorkshopsProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q2": the first workshop, its number handed to the call answer "q2-a1". An empty search
    // fails here, so that the chat's error step offers the customer a call.
    class SuggestedGlassWorkshopProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q2-a2-fq1": the whole list for the workshop screen.
    class AllGlassWorkshopsProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q3": the chosen workshop, its number handed to the call answers.
    class ChosenGlassWorkshopProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };

    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
};

} // namespace ck
