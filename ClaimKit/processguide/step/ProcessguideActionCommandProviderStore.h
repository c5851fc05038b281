#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/ActionCommandProvider.h"

namespace ck {

// The command store of the process-guide step: every action records its answer.
class ProcessguideActionCommandProviderStore final : public ClaimBound<ActionCommandProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // Records the chosen value as a choice of the event's question in the current report. An event
    // without a question code records nothing (the buttons that open a screen). Fails, storing
    // nothing, for an event that is no process-guide event, a value of the wrong type, an action of
    // an unknown kind, and when there is no current report. Completes before it returns.
    class RegisterProcessguideAnswer final : public ClaimBound<ActionCommandProvider> {
    public:
        using ClaimBound::ClaimBound;
        void execute(const ChatEventActionType &action, const QVariant &value, const ChatEventPtr &event,
                     Completion completion) override;
    };

    // A new RegisterProcessguideAnswer for every id.
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

} // namespace ck
