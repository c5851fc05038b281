#pragma once

namespace ck {

// Makes the travel chat the one a travel risk opens: installs TIMasterChatEventStore's factory
// in ChatEventStoreController, with the claim calculator as its calculator step. Called once when the framework starts, on the main thread.
void installTravelFlow();

} // namespace ck
