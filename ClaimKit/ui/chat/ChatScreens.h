#pragma once

namespace ck {

class ChatScreenRegistry;

// The chat's screens: the chat table's cells and the operator's message content views
// ("SMSContentView", "MMSContentView").
void installChatScreens(ChatScreenRegistry &registry);

} // namespace ck
