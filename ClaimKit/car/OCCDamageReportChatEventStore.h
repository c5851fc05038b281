#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The damage-report photo step after the workshop order, and the back end's message on it.
class OCCDamageReportChatEventStore : public DefaultChatEventStoreType {
public:
    OCCDamageReportChatEventStore();
};

} // namespace ck
