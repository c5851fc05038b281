#pragma once

namespace ck {

class ChatScreenRegistry;

// The process guides' modal screen: the grid ("Grid").
void installProcessguideScreens(ChatScreenRegistry &registry);

} // namespace ck
