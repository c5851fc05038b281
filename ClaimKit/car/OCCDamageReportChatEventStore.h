#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

class IncidentReporter;

// The damage-report photo step after the workshop order, and the back end's message on it.
class OCCDamageReportChatEventStore : public DefaultChatEventStoreType {
public:
    explicit OCCDamageReportChatEventStore(IncidentReporter &claim);
};

} // namespace ck
