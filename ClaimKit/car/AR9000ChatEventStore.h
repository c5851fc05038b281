#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The glass-damage step: glass workshops near the customer, one suggested, the list, a call. It submits no claim.
class AR9000ChatEventStore : public DefaultChatEventStoreType {
public:
    AR9000ChatEventStore();
};

} // namespace ck
