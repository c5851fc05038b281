#pragma once

namespace ck {

class ChatScreenRegistry;

// The travel flow's modal screen (the emergency-service list) and its content view (the suggested
// emergency service on a map).
void installTravelScreens(ChatScreenRegistry &registry);

} // namespace ck
