#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"

namespace ck {

// The car chat's incident steps: the date, the damaged-car photo, what happened. When the last
// completes, the reporter creates the claim's report.
class IncidentPickerCompoundChatEventStore : public CompoundChatEventStore {
public:
    IncidentPickerCompoundChatEventStore();
};

} // namespace ck
