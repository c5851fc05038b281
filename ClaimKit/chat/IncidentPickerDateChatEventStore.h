#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

class IncidentReporter;

// The content providers of the incident-date step, by event id.
class IncidentPickerDateContentProviderStore final : public EmbedableContentProviderStore {
public:
    // Sends a customer whose product is deprecated (or who has no prepared risk) to "q1-depricated".
    class RedirectToWebIfDepricated final : public EmbedableContentProvider {
    public:
        explicit RedirectToWebIfDepricated(IncidentReporter &claim) : m_claim(claim) {}
        void redirectEventId(RedirectCompletion completion) override;
        void prepareContent(ContentCompletion completion) override;

    private:
        IncidentReporter &m_claim;
    };
    // Fills "{incidentDate}" with the registered incident date.
    class ChosenIncidentDateProvider final : public EmbedableContentProvider {
    public:
        explicit ChosenIncidentDateProvider(IncidentReporter &claim) : m_claim(claim) {}
        void prepareContent(ContentCompletion completion) override;

    private:
        IncidentReporter &m_claim;
    };

    explicit IncidentPickerDateContentProviderStore(IncidentReporter &claim) : m_claim(claim) {}
    EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;

private:
    IncidentReporter &m_claim;
};

// The commands of the incident-date step, by action id.
class IncidentPickerDateActionCommandProviderStore final : public ActionCommandProviderStore {
public:
    class RegisterIncidentDateIsToday final : public ActionCommandProvider {
    public:
        explicit RegisterIncidentDateIsToday(IncidentReporter &claim) : m_claim(claim) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;

    private:
        IncidentReporter &m_claim;
    };
    // Continues on the insurer's web claim form and leaves the chat.
    class GoToSolvarkinWebSiteCommand final : public ActionCommandProvider {
    public:
        explicit GoToSolvarkinWebSiteCommand(IncidentReporter &claim) : m_claim(claim) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;

    private:
        IncidentReporter &m_claim;
    };
    using LeaveChatCommand = ck::LeaveChatCommand;

    explicit IncidentPickerDateActionCommandProviderStore(IncidentReporter &claim) : m_claim(claim) {}
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;

private:
    IncidentReporter &m_claim;
};

// The segment that asks when the incident happened.
class IncidentPickerDateChatEventStore : public DefaultChatEventStoreType {
public:
    explicit IncidentPickerDateChatEventStore(IncidentReporter &claim);
};

} // namespace ck
