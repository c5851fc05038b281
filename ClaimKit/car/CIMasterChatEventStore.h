#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

namespace ck {

class IncidentReporter;

// The car chat: the intro, the incident steps, then the follow-up steps for the incident picked.
// The chat engine's store controller makes a new one for every chat on a car risk once the car
// flow is installed (installCarFlow).
class CIMasterChatEventStore : public CompoundChatEventStore {
public:
    explicit CIMasterChatEventStore(IncidentReporter &claim);
};

} // namespace ck
