#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

class IncidentReporter;

// The damaged-car photo step: the damaged area, the photo and the back end's message on it.
class OCCDamagedCarChatEventStore : public DefaultChatEventStoreType {
public:
    explicit OCCDamagedCarChatEventStore(IncidentReporter &claim);
};

} // namespace ck
