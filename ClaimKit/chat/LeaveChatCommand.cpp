/*
 * Leaves the chat by posting a notification and then completing with success, without asking for a
 * result from listeners. endChatCommand builds a new command for the one id it knows and returns
 * null otherwise.
 */
#include "ClaimKit/chat/LeaveChatCommand.h"

#include "ClaimKit/core/FrameworkConfig.h"

#include <platform/notifications/NotificationCenter.h>

namespace ck {

void postPopToInsuranceList()
{
    platform::NotificationCenter::defaultCenter().post(FrameworkConfig::Notifications::popToInsurancelistNotification());
}

void LeaveChatCommand::execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &,
                               Completion completion)
{
    postPopToInsuranceList();
    completion(true, std::nullopt);
}

ActionCommandProviderPtr endChatCommand(const QString &actionId)
{
    return actionId == QStringLiteral("end-chat-action") ? std::make_shared<LeaveChatCommand>() : nullptr;
}

} // namespace ck
