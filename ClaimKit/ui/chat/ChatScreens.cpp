/*
 * Makes the chat's cell types known to the nib registry and its two message content views known to
 * the screen registry, all in one call.
 */
#include "ClaimKit/ui/chat/ChatScreens.h"

#include "ClaimKit/ui/chat/ChatBotTableViewCell.h"
#include "ClaimKit/ui/chat/MMSContentView.h"
#include "ClaimKit/ui/chat/SMSContentView.h"
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ClaimKit/ui/chat/StatusCardTableViewCell.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/NibRegistry.h"

namespace ck {

void installChatScreens(ChatScreenRegistry &registry)
{
    platform::NibRegistry::registerType<UserChatBubbleTableViewCell>();
    platform::NibRegistry::registerType<ChatBotTableViewCell>();
    platform::NibRegistry::registerType<StatusCardTableViewCell>();
    // The strings are lookup keys: a content view is found only under exactly this name.
    registry.registerContentView(QStringLiteral("SMSContentView"), &SMSContentView::fromNib);
    registry.registerContentView(QStringLiteral("MMSContentView"), &MMSContentView::fromNib);
}

} // namespace ck
