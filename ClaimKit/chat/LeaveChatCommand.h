#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"

namespace ck {

// Leaves the chat: posts "popToInsurancelistNotification" (no sender, no user info), then completes
// with success. The chat screen returns to the insurance list.
class LeaveChatCommand : public ActionCommandProvider {
public:
    void execute(const ChatEventActionType &action, const QVariant &value, const ChatEventPtr &event,
                 Completion completion) override;
};

void postPopToInsuranceList();

// The closing steps' command look-up: "end-chat-action" (exact) leaves the chat, any other id has none.
ActionCommandProviderPtr endChatCommand(const QString &actionId);

} // namespace ck
