#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

namespace ck {

class IncidentReporter;

// The travel chat: the intro with its emergency help, the post-SOS incident picking, the process
// guide, saving, the claim calculator and the claim's details, in that order. A new master store
// is made for every chat, on the chat's claim, and owns its segments. Main thread only.
class TIMasterChatEventStore final : public CompoundChatEventStore {
public:
    explicit TIMasterChatEventStore(IncidentReporter &claim);
};

} // namespace ck
