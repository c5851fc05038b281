#pragma once

#include "ClaimKit/chat/LeaveChatCommand.h"

namespace ck {

// The roadside step's answers: "q1-a2" and "q3-a1" leave the chat.
class AR9100CommandProviderStore final : public ActionCommandProviderStore {
public:
    using LeaveChatCommand = ck::LeaveChatCommand;
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override
    {
        return actionId == QLatin1String("q1-a2") || actionId == QLatin1String("q3-a1") ? std::make_shared<LeaveChatCommand>()
                                                                                        : nullptr;
    }
};

} // namespace ck
