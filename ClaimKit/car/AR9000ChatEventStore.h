#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

class IncidentReporter;

// The glass-damage step: glass workshops near the customer, one suggested, the list, a call. It submits no claim.
class AR9000ChatEventStore : public DefaultChatEventStoreType {
public:
    explicit AR9000ChatEventStore(IncidentReporter &claim);
};

} // namespace ck
