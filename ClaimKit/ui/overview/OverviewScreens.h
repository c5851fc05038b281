#pragma once

namespace ck {

class ChatScreenRegistry;

// The overview's nibs: the insurance card and the claim-status row. The status cards' content
// views are the flows' own (installCarScreens, installTravelScreens); the registry is taken like
// every screen folder's install function takes it.
void installOverviewScreens(ChatScreenRegistry &registry);

} // namespace ck
