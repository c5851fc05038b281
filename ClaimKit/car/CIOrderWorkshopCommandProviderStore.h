#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

// The workshop-order step's answers: whether the car can be driven, whether a rental car is
// needed, and leaving the chat. Each completes once, before it returns.
class CIOrderWorkshopCommandProviderStore final : public ClaimBound<ActionCommandProviderStore> {
public:
    using ClaimBound::ClaimBound;

    class RegisterCarDrivable final : public ClaimBound<ActionCommandProvider> {
    public:
        RegisterCarDrivable(IncidentReporter &claim, bool status) : ClaimBound(claim), status(status) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        const bool status;
    };
    class RegisterRentalCarNeeded final : public ClaimBound<ActionCommandProvider> {
    public:
        RegisterRentalCarNeeded(IncidentReporter &claim, bool status) : ClaimBound(claim), status(status) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        const bool status;
    };
    using LeaveChatCommand = ck::LeaveChatCommand;

    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

} // namespace ck
