#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The workshop order after a saved car damage: drivable, the case, the workshop, a rental car, the confirmation.
class CIOrderWorkshopChatEventStore : public DefaultChatEventStoreType {
public:
    CIOrderWorkshopChatEventStore();
};

} // namespace ck
