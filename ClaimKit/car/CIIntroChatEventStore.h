#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

class IncidentReporter;

// The car chat's first segment: the greeting and what the car's cover includes.
class CIIntroChatEventStore : public DefaultChatEventStoreType {
public:
    explicit CIIntroChatEventStore(IncidentReporter &claim);
};

} // namespace ck
