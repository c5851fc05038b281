#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"
#include "ClaimKit/travel/EmergencyProviderTypes.h"

#include <memory>

namespace ck {

// The content of the travel intro's events. The chat prepares content off the main thread; every
// provider here reads the report, the stored customer and the location on the main thread (where
// the reporter, the main database context and the location manager live) and completes there.
// Redirect hooks are called on the main thread.
class TIIntroContentProviderStore final : public ClaimBound<EmbedableContentProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // "q1": {"{firstName}": the stored customer's first name}.
    class GreetingProvider final : public EmbedableContentProvider {
    public:
        void prepareContent(ContentCompletion completion) override;
    };
    // "q4": before the kinds of help are offered, checks that the back end can list them; when it
    // cannot (or lists none), the chat goes to "q4-no-provider-types" instead of a question
    // without answers. The list it fetched is kept for the question's answers.
    class ProviderTypesCheck final : public EmbedableContentProvider {
    public:
        explicit ProviderTypesCheck(std::shared_ptr<EmergencyProviderTypes> types) : m_types(std::move(types)) {}
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;

    private:
        std::shared_ptr<EmergencyProviderTypes> m_types;
    };
    // "q4-fq1": {"{name}": the chosen kind, plural, lower case}.
    class SelectedSOSProviderType final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q5": searches the services of the chosen kind around the traveller before the event is
    // shown, then suggests the nearest and hands it to "q5-a1". Without a position it goes to
    // "no-location" (the location not allowed: the settings) or "no-position" (allowed, but no
    // position found: try again); with nothing found, to "no-emergency-providers".
    class SuggestedSOSProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        QString errorActionId = QStringLiteral("location-error");
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q5-a2-fq1": every service found, for the list screen.
    class AllEmergencyServicesProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        using ClaimBound::ClaimBound;
        void prepareContent(ContentCompletion completion) override;
    };
    // "q6": sends the chosen service to the customer's phone by SMS before the event is shown and
    // confirms it; when the back end could not send it, the chat goes to "q6-sms-failed", which
    // shows the same name and address without claiming an SMS. "q6-sms-failed" itself only fills
    // the texts ({"{name}", "{address}"}).
    class SelectedSOSProvider final : public ClaimBound<EmbedableContentProvider> {
    public:
        SelectedSOSProvider(IncidentReporter &claim, bool sendsConfirmation)
            : ClaimBound(claim), m_sendsConfirmation(sendsConfirmation)
        {
        }
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;

    private:
        bool m_sendsConfirmation;
    };

    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;

    // The kinds of help the last check before "q4" fetched, for the question's answers.
    const std::shared_ptr<EmergencyProviderTypes> &providerTypes() const { return m_providerTypes; }

private:
    std::shared_ptr<EmergencyProviderTypes> m_providerTypes = std::make_shared<EmergencyProviderTypes>();
};

} // namespace ck
