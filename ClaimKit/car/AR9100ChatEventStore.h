#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

namespace ck {

// The roadside step: the roadside screen orders help and, with it, creates the claim.
class AR9100ChatEventStore : public DefaultChatEventStoreType {
public:
    AR9100ChatEventStore();
};

} // namespace ck
