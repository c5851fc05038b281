#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The car chat's first segment: the greeting and what the car's cover includes.
class CIIntroChatEventStore : public DefaultChatEventStoreType {
public:
    CIIntroChatEventStore();
};

} // namespace ck
