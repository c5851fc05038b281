#pragma once

#include "ClaimKit/car/CallWorkshopCommand.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

// The glass-damage step's answers: calling the suggested ("q2-a1") or the chosen ("q3-a1")
// workshop, which leaves the customer where the call was offered, and leaving the chat
// ("q2-a3-fq1-a1").
class AR9000CommandProviderStore final : public ActionCommandProviderStore {
public:
    using CallWorkshopCommand = ck::CallWorkshopCommand;
    using LeaveChatCommand = ck::LeaveChatCommand;
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

} // namespace ck
