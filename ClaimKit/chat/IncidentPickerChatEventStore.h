#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerModel.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

#include <optional>

namespace ck {

class IncidentReporter;

// The commands of the incident-picker step.
class IncidentPickerActionCommandProviderStore final : public ActionCommandProviderStore {
public:
    // Records the top-level choice (the action's id).
    class TopLevelActionCommandProvider final : public ActionCommandProvider {
    public:
        explicit TopLevelActionCommandProvider(IncidentReporter &claim) : m_claim(claim) {}
        void execute(const ChatEventActionType &action, const QVariant &, const ChatEventPtr &, Completion completion) override;

    private:
        IncidentReporter &m_claim;
    };
    // Records the sub-level choice; fails without recording for any other kind of action or one
    // without process-guide id or accident group.
    class SubLevelActionCommandProvider final : public ActionCommandProvider {
    public:
        explicit SubLevelActionCommandProvider(IncidentReporter &claim) : m_claim(claim) {}
        void execute(const ChatEventActionType &action, const QVariant &, const ChatEventPtr &, Completion completion) override;

    private:
        IncidentReporter &m_claim;
    };
    // Dials customer service; never completes.
    class CallSolvarkinCommand final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion) override;
    };
    using LeaveChatCommand = ck::LeaveChatCommand;

    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// The segment in which the customer says what happened, with answer buttons from the back end's
// incident picker for the prepared risk and incident date.
class IncidentPickerChatEventStore : public DefaultChatEventStoreType {
public:
    explicit IncidentPickerChatEventStore(IncidentReporter &claim);

    const std::optional<IncidentPicker> &incidentPicker() const { return m_incidentPicker; }

    // Fetches the picker and offers its available top-level entries that have a sub-level entry
    // to pick. Fails as a failed fetch when the answer is no list of objects, a list none of whose
    // entries could be read, or one that leavesAWayOn refuses. An empty list is read, as one
    // whose entries are all unavailable: "q1" then offers only the script's way out.
    void initialize(StoreCompletion completion) override;
    void actionsFor(const ChatEventPtr &event, ActionsCompletion completion) override;
    // Has the reporter build the report from the registered choices.
    void onStoreCompleted(StoreCompletion completion) override;

protected:
    IncidentReporter &claim() const { return m_claim; }
    // Whether a picker that was read leaves the customer an answer that leads on. Here it always
    // does: "q1" has the script's way out whatever the picker offers.
    virtual bool leavesAWayOn(const IncidentPicker &) const { return true; }

private:
    std::vector<ChatEventActionPtr> insertSubLevelIncidentPickerChatEventActions();

    IncidentReporter &m_claim;
    std::optional<IncidentPicker> m_incidentPicker;
};

} // namespace ck
