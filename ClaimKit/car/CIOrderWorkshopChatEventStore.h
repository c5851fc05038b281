#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

class IncidentReporter;

// The workshop order after a saved car damage: drivable, the case, the workshop, a rental car, the confirmation.
class CIOrderWorkshopChatEventStore : public DefaultChatEventStoreType {
public:
    explicit CIOrderWorkshopChatEventStore(IncidentReporter &claim);
};

} // namespace ck
