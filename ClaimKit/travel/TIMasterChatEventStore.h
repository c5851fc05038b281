#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

#include <functional>

namespace ck {

class IncidentReporter;

// The travel chat: the intro with its emergency help, the post-SOS incident picking, the process
// guide, saving, the claim calculator and the claim's details, in that order. A new master store
// is made for every chat, on the chat's claim, and owns its segments. Main thread only.
class TIMasterChatEventStore final : public CompoundChatEventStore {
public:
    // The claim calculator's step store (ClaimCalculatorChatEventStore), joined to the travel chat
    // where the calculator is built: until a factory is set, the travel chat goes from saving
    // straight to the claim's details.
    using ClaimCalculatorStoreFactory = std::function<ChatEventStorePtr(IncidentReporter &claim)>;
    static void setClaimCalculatorStoreFactory(ClaimCalculatorStoreFactory factory);

    explicit TIMasterChatEventStore(IncidentReporter &claim);
};

} // namespace ck
