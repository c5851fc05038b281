#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

class IncidentReporter;

// The collision interview. No chat builds it: collisions take the workshop-order steps.
class AR1000ChatEventStore : public DefaultChatEventStoreType {
public:
    explicit AR1000ChatEventStore(IncidentReporter &claim);
};

} // namespace ck
