#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The collision interview. No chat builds it: collisions take the workshop-order steps.
class AR1000ChatEventStore : public DefaultChatEventStoreType {
public:
    AR1000ChatEventStore();
};

} // namespace ck
