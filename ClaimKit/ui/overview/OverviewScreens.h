#pragma once

namespace ck {

class ChatScreenRegistry;

// The overview's screens: the insurance card and claim row nibs, and the status cards' content
// views (the workshop's next step, the travel claim's summary).
void installOverviewScreens(ChatScreenRegistry &registry);

} // namespace ck
